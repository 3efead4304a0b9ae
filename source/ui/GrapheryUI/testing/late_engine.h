// A remote panel's engine as its tests play it over the recording fake:
// one that answers every call late, one over a link that loses replies, one
// that has been silent long enough to count as gone, and a signal that comes while a call waits for its reply,
// with what a walk of calls then does.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "answer_watch.h"
#include "flat_fake.h"
#include "signal_end.h"

namespace vz_gui_test {

// Every later call reported answered as a proxy reports it, after `late`
// (within the proxy's reply wait). A slower machine only makes it later.
inline void answerEveryCallLate(std::chrono::milliseconds late) {
  flat_fake::setOnCall([late](const std::string& entry) {
    std::this_thread::sleep_for(late);
    flat_fake::reportAsProxy(entry, true);
  });
}

// Every later call reported as a proxy reports it over a link that loses
// replies: of every `period` calls all but the last go unanswered.
inline void answerOneCallIn(int period) {
  flat_fake::setOnCall([calls = std::make_shared<int>(0), period](const std::string& entry) {
    flat_fake::reportAsProxy(entry, ++*calls % period == 0);
  });
}

// Every later call reported answered, but for the next `losses` calls of
// `entry`, whose replies are lost.
inline void loseRepliesOf(std::string entry, int losses) {
  flat_fake::setOnCall([left = std::make_shared<int>(losses), entry = std::move(entry)](const std::string& called) {
    flat_fake::reportAsProxy(called, called != entry || (*left)-- <= 0);
  });
}

// Runs `tickAndCheck` (a panel's ticks, then what they should show) every
// 200 ms for twice the silence after which an engine that answers nothing
// is gone, at least four times, until a check fails fatally.
inline void tickThroughTwiceTheSilence(const std::function<void(int tick)>& tickAndCheck) {
  const auto end = std::chrono::steady_clock::now() + 2 * platform::gui::AnswerWatch::kSilence;
  for (int tick = 0; tick < 4 || std::chrono::steady_clock::now() < end; ++tick) {
    SCOPED_TRACE(tick);
    tickAndCheck(tick);
    if (::testing::Test::HasFatalFailure()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
}

// Lets the time pass after which a panel whose calls go unanswered counts
// its engine as gone (once enough of them did).
inline void outlastSilence() { std::this_thread::sleep_for(platform::gui::AnswerWatch::kSilence); }

// Runs `tick` (one of a panel's ticks) twice, the silence apart, as a panel
// meets an engine that answers nothing from now on: by the second, twelve
// queries went unanswered (each tick's call asked three times, then the
// probe three times), so the engine is gone.
inline void tickUntilGone(const std::function<void()>& tick) {
  flat_fake::reportCallsAsProxy({}, true);
  tick();
  outlastSilence();
  tick();
}

// SIGTERM while the `nth` call of `entry` waits for its reply (every call
// reported answered), with the program's SignalEnd installed meanwhile
// (its end does not run: no event loop turns). Then the calls made after
// the one the signal came in.
class SignalInCall {
 public:
  SignalInCall(std::string entry, int nth) : _state(std::make_shared<State>()) {
    flat_fake::setOnCall([state = _state, entry = std::move(entry), nth](const std::string& called) {
      flat_fake::reportAsProxy(called, true);
      if (called != entry || ++state->seen != nth) return;
      state->callsThen = flat_fake::calls().size();
      ::raise(SIGTERM);
    });
  }
  ~SignalInCall() { flat_fake::setOnCall(nullptr); }
  SignalInCall(const SignalInCall&) = delete;
  SignalInCall& operator=(const SignalInCall&) = delete;

  bool came() const { return _state->callsThen > 0; }
  std::size_t callsAfter() const { return flat_fake::calls().size() - _state->callsThen; }

 private:
  struct State {
    int seen = 0;
    std::size_t callsThen = 0;  // calls recorded when it came, its own among them
  };
  platform::gui::SignalEnd _end{[] {}};
  std::shared_ptr<State> _state;
};

// A walk of remote calls, and the call SIGTERM comes in: the `nth` of `entry`.
struct WalkUnderSignal {
  const char* entry;
  int nth;
  std::function<void()> walk;
};

// Each walk, SIGTERM coming in its call, makes at most one call after it.
inline void expectEachStopsWithinOneCall(const std::vector<WalkUnderSignal>& walks) {
  for (const WalkUnderSignal& w : walks) {
    SCOPED_TRACE(w.entry);
    flat_fake::clearCalls();
    SignalInCall signal(w.entry, w.nth);
    w.walk();
    ASSERT_TRUE(signal.came());
    EXPECT_LE(signal.callsAfter(), 1u) << ::testing::PrintToString(flat_fake::entries());
  }
}

}  // namespace vz_gui_test
