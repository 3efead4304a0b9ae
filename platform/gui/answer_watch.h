// Whether a remote panel's engine answers, from the outcome its proxy
// reports of every call ("InvokeSucceeded", "InvokeFailed", with the
// operation's name). Only the reply to a query is an answer: a one-way call
// is reported as succeeded once it is sent, whatever became of it.
//
// An unanswered query is a lost reply: what it would have set keeps its
// last value, and the panel asks it again (ask) while the engine is not
// taken for gone, then asks the probe (gone). The engine is gone once no
// query was answered for kSilence and kUnanswered queries went unanswered
// since the last answer: the panel then shows what an unanswered engine
// gives, and keeps that until a query is answered. An engine that never
// answered counts as gone at once: nothing it showed can be old.
//
//   platform::gui::AnswerWatch answers{[] { EngineGetValid(); }, &engine_flat::waitsForReply};
//   // The UI callback: answers.note(event == "InvokeSucceeded", operation);
//   const int count = answers.ask([] { return EngineGetCount(); });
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
#include <string_view>
#include <type_traits>

namespace platform::gui {

class AnswerWatch {
 public:
  using Clock = std::chrono::steady_clock;
  // Whether the operation of a name (as a proxy reports it) waits for a reply.
  using WaitsForReply = bool (*)(std::string_view operation);

  // Longer than a status tick (a second) and its reply waits, so that an
  // engine is asked in two ticks before it is gone; short enough that a
  // gone one shows as such within about two status ticks.
  static constexpr std::chrono::milliseconds kSilence{1500};
  // How often a query (or the probe) is asked while its replies are lost,
  // each ask a reply wait (a tenth of a second) after the last. A call and
  // its reply each cross the link: at 10 % datagram loss about one query in
  // five goes unanswered, one in a hundred three times in a row.
  static constexpr int kTries = 3;
  // Unanswered queries since the last answer that make a silent engine
  // gone: a silent engine's two status ticks and the probe's asks after
  // each. At 30 % datagram loss more than half the queries go unanswered,
  // twelve in a row one time in 700.
  static constexpr int kUnanswered = 4 * kTries;

  // `probe` asks the engine one query; its outcome comes back through note().
  AnswerWatch(std::function<void()> probe, WaitsForReply waitsForReply)
      : _probe(std::move(probe)), _waitsForReply(waitsForReply) {}

  // A call's outcome as the proxy reports it: whether it succeeded, and the
  // operation's name (null: none).
  void note(bool succeeded, const char* operation, Clock::time_point now = Clock::now());
  // Whether the last query was answered.
  bool answered() const { return _answered; }
  // Makes `query` (a call of one query) and asks it again while its reply
  // is lost, kTries times at most and not after `until` (a tick's time): not
  // once the engine is gone, has never answered, or the program is ending
  // (a signal came). What the last call gave.
  template <typename Query>
  std::invoke_result_t<Query&> ask(Query query, Clock::time_point until = Clock::time_point::max());
  // After an unanswered query: whether the engine is gone. Asks the probe
  // until it is answered or kUnanswered queries went unanswered, kTries
  // times at most after a query however often asked (not while an end is
  // pending: a walk then stops within one more call).
  bool gone(Clock::time_point now = Clock::now());

 private:
  // After a call of ask: whether to make it again.
  bool asksAgain(Clock::time_point until) const;

  std::function<void()> _probe;
  WaitsForReply _waitsForReply;
  bool _answered = true;  // the last query
  bool _gone = false;     // until a query is answered
  int _unanswered = 0;    // queries unanswered since the last answer
  bool _decided = false;  // gone() asked its probes since the last query
  std::optional<Clock::time_point> _lastAnswer;  // none before the first
};

template <typename Query>
std::invoke_result_t<Query&> AnswerWatch::ask(Query query, Clock::time_point until) {
  if constexpr (std::is_void_v<std::invoke_result_t<Query&>>) {
    query();
    for (int tries = 1; tries < kTries && asksAgain(until); ++tries) query();
  } else {
    auto value = query();
    for (int tries = 1; tries < kTries && asksAgain(until); ++tries) value = query();
    return value;
  }
}

}  // namespace platform::gui
