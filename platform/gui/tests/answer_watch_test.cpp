// A remote panel's watch on its engine: only a query's reply is an answer
// (a one-way call is reported as succeeded once sent); a lost reply is not a
// gone engine, and is asked again, then the probe; silence for kSilence
// with kUnanswered queries unanswered makes the engine gone until a query
// is answered; an engine that never answered is gone at once.
#include <gtest/gtest.h>

#include <chrono>
#include <string_view>
#include <vector>

#include "answer_watch.h"

namespace {

using platform::gui::AnswerWatch;
using namespace std::chrono_literals;

constexpr const char* kQuery = "getValid";
constexpr const char* kOneWay = "setVolumeEvaluationTime";

bool waitsForReply(std::string_view operation) { return operation == kQuery; }

enum class Call { Answered, Lost, Sent };

void note(AnswerWatch& watch, Call call, AnswerWatch::Clock::time_point now) {
  watch.note(call != Call::Lost, call == Call::Sent ? kOneWay : kQuery, now);
}

TEST(AnswerWatch, GoneAfterSilenceAndEnoughUnansweredQueriesUntilAnAnswer) {
  static_assert(AnswerWatch::kTries == 3 && AnswerWatch::kUnanswered == 12, "the steps count on these");
  const AnswerWatch::Clock::time_point t0{};
  AnswerWatch::Clock::time_point now = t0;
  int probes = 0;
  bool probeAnswers = false;
  AnswerWatch watch(
      [&] {
        ++probes;
        note(watch, probeAnswers ? Call::Answered : Call::Lost, now);
      },
      &waitsForReply);
  // Each step: a call's outcome at a time (ms after t0), then whether the
  // engine is gone and the probes asked so far.
  const struct {
    int ms;
    Call call;
    bool probeAnswers;
    bool gone;
    int probes;
  } steps[] = {
      {0, Call::Lost, false, true, 0},          // never answered: gone, nothing to ask
      {100, Call::Answered, false, false, 0},   // an answer ends it
      {200, Call::Sent, false, false, 0},
      {1000, Call::Lost, true, false, 1},       // a lost reply: the probe asked, which answers
      {1300, Call::Lost, false, false, 4},      // lost, and three probes: 4 unanswered
      {1400, Call::Sent, false, false, 4},      // a one-way call sent is no answer, asks nothing
      {2400, Call::Lost, false, false, 7},      // 8 unanswered over 1.4 s
      {2600, Call::Lost, false, true, 10},      // 12 unanswered over 1.6 s: gone
      {9000, Call::Lost, false, true, 10},      // and stays so without asking again
      {9100, Call::Sent, false, true, 10},      // a one-way call does not end it
      {9200, Call::Answered, false, false, 10},
      {9300, Call::Lost, false, false, 13},     // 4 unanswered
      {11000, Call::Lost, false, false, 16},    // 8 over 1.8 s
      {11100, Call::Lost, false, true, 19},     // 12: gone
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.ms);
    probeAnswers = s.probeAnswers;
    now = t0 + std::chrono::milliseconds(s.ms);
    note(watch, s.call, now);
    EXPECT_EQ(watch.gone(now), s.gone);
    EXPECT_EQ(probes, s.probes);
    EXPECT_EQ(watch.gone(now), s.gone) << "asked again after the same call";
    EXPECT_EQ(probes, s.probes);
  }
}

// How often ask() makes a query whose replies come or not, by what the
// watch knows of the engine before.
TEST(AnswerWatch, AsksALostReplyAgainWhileTheEngineAnswers) {
  const AnswerWatch::Clock::time_point t0{};
  const struct {
    const char* what;
    bool answeredBefore;
    bool goneBefore;
    bool timeLeft;              // before the tick's time is up
    std::vector<bool> replies;  // of each call in turn
    int calls;
  } cases[] = {
      {"answered at once", true, false, true, {true}, 1},
      {"answered at the second call", true, false, true, {false, true}, 2},
      {"three calls at most", true, false, true, {false, false, false, true}, 3},
      {"an engine that never answered: once", false, false, true, {false, true}, 1},
      {"a gone engine: once", true, true, true, {false, true}, 1},
      {"the tick's time up: once", true, false, false, {false, true}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AnswerWatch watch([] {}, &waitsForReply);
    if (c.answeredBefore) note(watch, Call::Answered, t0);
    if (c.goneBefore) {
      for (int k = 0; k < AnswerWatch::kUnanswered; ++k) note(watch, Call::Lost, t0 + 2s);
      ASSERT_TRUE(watch.gone(t0 + 2s));
    }
    int calls = 0;
    const auto now = AnswerWatch::Clock::now();
    const int value = watch.ask(
        [&] {
          const bool answered = c.replies.at(static_cast<std::size_t>(calls++));
          note(watch, answered ? Call::Answered : Call::Lost, t0 + 3s);
          return calls;
        },
        c.timeLeft ? now + 1h : now);
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(value, c.calls) << "what the last call gave";
  }
}

}  // namespace
