/*
 * note() records each call's outcome into the shared counters and last-answer time. ask() repeats
 * a query while asksAgain() allows it. gone() probes, then judges from those counters.
 */
#include "answer_watch.h"

#include "signal_end.h"

namespace platform::gui {

void AnswerWatch::note(bool succeeded, const char* operation, Clock::time_point now) {
  // A one-way call was only sent.
  if (succeeded && (operation == nullptr || !_waitsForReply(operation))) return;
  // A new query outcome reopens gone()'s verdict, so its probes run again.
  _decided = false;
  if (!succeeded) {
    _answered = false;
    ++_unanswered;
    return;
  }
  _answered = true;
  _gone = false;
  _unanswered = 0;
  _lastAnswer = now;
}

bool AnswerWatch::asksAgain(Clock::time_point until) const {
  return !_answered && _lastAnswer && !_gone && Clock::now() < until && !SignalEnd::pending();
}

bool AnswerWatch::gone(Clock::time_point now) {
  if (_answered || SignalEnd::pending()) return false;
  // Never answered, or already gone: gone at once, with no probes.
  if (_gone || !_lastAnswer) return _gone = true;
  if (_decided) return false;
  for (int probes = 0; probes < kTries && _unanswered < kUnanswered && !SignalEnd::pending(); ++probes) {
    _probe();
    if (_answered) return false;
  }
  _decided = true;  // until the next query: its probes are asked
  // Both must hold. For example, twelve unanswered queries only one second after the last answer
  // are not gone yet.
  return _gone = _unanswered >= kUnanswered && now - *_lastAnswer >= kSilence;
}

}  // namespace platform::gui
