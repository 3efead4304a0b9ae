// A periodic tick's walk over a list whose entries each take remote calls
// on the GUI thread (a remote panel's, where every call may wait up to its
// reply wait). A turn asks entries only while it is within its time, so an
// engine that answers every call late holds the windows up for about that
// long, however long the list; the next turn goes on from the first entry
// not asked, so every entry comes round. At least one entry is asked per
// turn, however slow the calls; entries not asked keep what they showed.
//
//   platform::gui::TickWalk _rows;  // a member: where the next turn starts
//   const auto begun = platform::gui::TickWalk::Clock::now();
//   const int count = ...;  // calls every turn makes count too
//   _rows.turn(count, begun, [&](int i) { askRow(i); return !unanswered(); });
//
// One thread at a time (the one that asks the engine).
#pragma once

#include <chrono>

namespace platform::gui {

class TickWalk {
 public:
  using Clock = std::chrono::steady_clock;
  // A remote panel's turn. A desk asked all 64 streams' rows (4 calls each)
  // in 0.4 s on a quiet machine and in 0.7 to 1.5 s beside two busy
  // processes per core: its grid fills in 2 to 5 turns. An engine that
  // answers every call late (up to the reply wait, a tenth of a second)
  // holds a turn up for this and one entry's calls at the most.
  static constexpr std::chrono::milliseconds kPanelBudget{300};
  // No limit: every entry every turn (a desk's tick off the GUI thread).
  static constexpr Clock::duration kWhole = Clock::duration::max();

  explicit TickWalk(Clock::duration budget = kPanelBudget) : _budget(budget) {}

  // Asks ask(i) for entries of a list of `count` from where the last turn
  // stopped, each at most once, wrapping round: the first always, each
  // further one while less than the budget has passed since `begun`. An
  // ask that answers false ends the turn at its entry (an unanswered call),
  // which the next turn asks first.
  template <typename Ask>
  void turn(int count, Clock::time_point begun, Ask ask) {
    if (count <= 0) return;
    int i = _next % count;  // the list may have become shorter
    for (int n = 0; n < count; ++n, i = (i + 1) % count) {
      _next = i;
      if (n > 0 && Clock::now() - begun >= _budget) return;
      if (!ask(i)) return;
    }
    _next = i;  // all asked: the next turn starts where this one did
  }

 private:
  Clock::duration _budget;
  int _next = 0;  // the entry the next turn asks first
};

}  // namespace platform::gui
