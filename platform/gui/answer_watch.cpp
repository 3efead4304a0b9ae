#include "answer_watch.h"

#include "signal_end.h"

namespace platform::gui {

void AnswerWatch::note(bool succeeded, const char* operation, Clock::time_point now) {
  _decided = false;
  if (!succeeded) {
    _answered = false;
    ++_unanswered;
    return;
  }
  // A one-way call was only sent.
  if (operation == nullptr || !_waitsForReply(operation)) return;
  _answered = true;
  _gone = false;
  _unanswered = 0;
  _lastAnswer = now;
}

bool AnswerWatch::asksAgain() const { return !_answered && _lastAnswer && !_gone && !SignalEnd::pending(); }

bool AnswerWatch::gone(Clock::time_point now) {
  if (_answered || SignalEnd::pending()) return false;
  if (_gone || !_lastAnswer) return _gone = true;
  if (_decided || now - *_lastAnswer < kSilence) return false;
  for (int probes = 0; probes < kTries && _unanswered < kUnanswered && !SignalEnd::pending(); ++probes) {
    _probe();
    if (_answered) return false;
  }
  _decided = true;  // until the next call: its probes are asked
  return _gone = _unanswered >= kUnanswered;
}

}  // namespace platform::gui
