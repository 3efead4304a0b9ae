// Whether a remote panel's engine answers, from the outcome its proxy
// reports of every call ("InvokeSucceeded", "InvokeFailed"). An unanswered
// call is a lost reply: what it would have set keeps its last value. The
// engine is gone once no call was answered for kSilence and a query asked
// once more then (the probe) goes unanswered too: the panel then shows what
// an unanswered engine gives, and keeps that until a call is answered. An
// engine that never answered counts as gone at once: nothing it showed can
// be old.
//
//   platform::gui::AnswerWatch answers{[] { EngineGetValid(); }};
//   // The UI callback: answers.note(event == "InvokeSucceeded");
//   const int count = EngineGetCount();
//   if (!answers.answered()) {
//     if (answers.gone()) showNothing();  // else what shows stays
//     return;
//   }
//
// One thread (the one that makes the calls and gets their outcome).
#pragma once

#include <chrono>
#include <functional>
#include <optional>

namespace platform::gui {

class AnswerWatch {
 public:
  using Clock = std::chrono::steady_clock;
  // Longer than a status tick (a second) and its reply wait, so that a lost
  // reply alone never makes an engine gone; short enough that a gone one
  // shows as such within about two status ticks.
  static constexpr std::chrono::milliseconds kSilence{1500};

  // `probe` asks the engine one query; its outcome comes back through note().
  explicit AnswerWatch(std::function<void()> probe) : _probe(std::move(probe)) {}

  // A call's outcome, as the proxy reports it.
  void note(bool answered, Clock::time_point now = Clock::now());
  // Whether the last call was answered.
  bool answered() const { return _answered; }
  // After an unanswered call: whether the engine is gone. Asks the probe
  // when no call was answered for kSilence (not while an end is pending:
  // a walk then stops within one more call).
  bool gone(Clock::time_point now = Clock::now());

 private:
  std::function<void()> _probe;
  bool _answered = true;  // the last call
  bool _gone = false;     // until a call is answered
  std::optional<Clock::time_point> _lastAnswer;  // none before the first
};

}  // namespace platform::gui
