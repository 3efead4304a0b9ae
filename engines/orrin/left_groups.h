// LeftGroups: the groups a sender moved away from lately. Each is told, a few
// times a second for a while, where the sender stands now, so that a receiver
// following the sender that missed the one announcement of the move (a lost
// datagram) still learns it there.
//
// Threading: none of its own; the owner guards it.
#pragma once

#include <chrono>
#include <vector>

#include "koString.h"

namespace orrin {

class LeftGroups {
 public:
  using Clock = std::chrono::steady_clock;
  // How long a group left is told, how often, and how many are told at most
  // (the groups left longest ago give way).
  static constexpr std::chrono::milliseconds kSpan{10000};
  static constexpr std::chrono::milliseconds kInterval{250};
  static constexpr unsigned kMaxGroups = 8;

  // The sender moved from `from` to `to` at `now`: `from` is told from the
  // next round on for kSpan (anew when it was told already), `to`, where the
  // sender stands again, no longer. Nothing for a move to the same group.
  void moved(const koString& from, const koString& to, Clock::time_point now);
  bool empty() const { return _groups.empty(); }
  // When the next round is due; meaningful while not empty.
  Clock::time_point nextRound() const { return _nextRound; }
  // The groups to tell at `now`, once the round is due (none before), those
  // whose span ended dropped; the next round comes kInterval later.
  std::vector<koString> round(Clock::time_point now);
  void clear() { _groups.clear(); }

 private:
  struct Left {
    koString group;
    Clock::time_point until;
  };
  void forget(const koString& group);

  std::vector<Left> _groups;  // oldest first
  Clock::time_point _nextRound{};
};

}  // namespace orrin
