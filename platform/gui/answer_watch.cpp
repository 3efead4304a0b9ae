#include "answer_watch.h"

#include "signal_end.h"

namespace platform::gui {

void AnswerWatch::note(bool answered, Clock::time_point now) {
  _answered = answered;
  if (!answered) return;
  _gone = false;
  _lastAnswer = now;
}

bool AnswerWatch::gone(Clock::time_point now) {
  if (_answered || SignalEnd::pending()) return false;
  if (_gone || !_lastAnswer) return _gone = true;
  if (now - *_lastAnswer < kSilence) return false;
  _probe();
  return _gone = !_answered;
}

}  // namespace platform::gui
