// What became of a command a remote panel gives as a one-way call (a setter,
// an add or a removal on an engine's list): nothing answers it, and its
// datagram may be lost. The panel learns it by reading the engine again, and
// gives the command again while the engine answers that it did not act.
//
//   const Outcome outcome = confirmCommand([] { EngineSelect(i); return true; },
//                                          []() -> std::optional<bool> {
//                                            const int now = ask(EngineSelected);
//                                            if (unanswered()) return std::nullopt;
//                                            return now == i;
//                                          });
//
// GUI thread only.
#pragma once

#include <chrono>
#include <optional>
#include <thread>

#include "signal_end.h"

namespace platform::gui {

enum class Outcome {
  Acted,       // the engine shows the command done
  NotActed,    // the engine answered, at its last reading, that it was not done
  Unanswered,  // the last reading went unanswered: done or not, nobody can tell
  Stopped,     // `send` refused to give it (again), having said why
};

struct ConfirmPlan {
  int sends = 3;  // the command given at most this often
  int looks = 3;  // the engine read at most this often after the first send
  // Before the first reading, doubled before each later one: an engine that
  // carries a command out on a work thread shows it only once done there.
  std::chrono::milliseconds firstPause{0};
};

// Gives the command (`send`: false when it did not go, having said why) and
// reads the engine (`acted`: whether it shows the command done, nothing when
// unanswered) until it shows it done; an answer that it is not done gives the
// command again, an unanswered reading does not (the command may be on its
// way). A pending end stops the readings.
template <class Send, class Acted>
Outcome confirmCommand(Send send, Acted acted, ConfirmPlan plan = {}) {
  if (!send()) return Outcome::Stopped;
  int sent = 1;
  auto pause = plan.firstPause;
  for (int look = 1;; ++look, pause *= 2) {
    if (pause.count() > 0) std::this_thread::sleep_for(pause);
    if (SignalEnd::pending()) return Outcome::Unanswered;
    const std::optional<bool> shows = acted();
    if (shows && *shows) return Outcome::Acted;
    if (look >= plan.looks) return shows ? Outcome::NotActed : Outcome::Unanswered;
    if (shows && sent < plan.sends) {
      if (!send()) return Outcome::Stopped;
      ++sent;
    }
  }
}

}  // namespace platform::gui
