// A remote panel's watch on its engine: a lost reply is not a gone engine;
// silence for kSilence asks the probe, whose unanswered call makes the
// engine gone until a call is answered; an engine that never answered is
// gone at once.
#include <gtest/gtest.h>

#include <chrono>

#include "answer_watch.h"

namespace {

using platform::gui::AnswerWatch;
using namespace std::chrono_literals;

TEST(AnswerWatch, GoneAfterSilenceAndAnUnansweredProbeUntilAnAnswer) {
  const AnswerWatch::Clock::time_point t0{};
  int probes = 0;
  bool probeAnswered = false;
  AnswerWatch watch([&] {
    ++probes;
    watch.note(probeAnswered, t0 + 5s);
  });
  // Each step: a call's outcome at a time (ms after t0), then whether the
  // engine is gone and the probes asked so far.
  const struct {
    int ms;
    bool answered;
    bool probeAnswers;
    bool gone;
    int probes;
  } steps[] = {
      {0, false, false, true, 0},      // never answered: gone, nothing to ask
      {100, true, false, false, 0},    // an answer ends it
      {1000, false, false, false, 0},  // a lost reply within the silence
      {1599, false, false, false, 0},
      {1600, false, true, false, 1},   // silent long enough: the probe answers
      {6000, false, false, false, 1},  // silence counts from the probe's answer
      {6500, false, false, true, 2},   // the probe unanswered too: gone
      {9000, false, false, true, 2},   // and stays so without asking again
      {9100, true, false, false, 2},
      {9200, false, false, false, 2},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.ms);
    probeAnswered = s.probeAnswers;
    const auto now = t0 + std::chrono::milliseconds(s.ms);
    watch.note(s.answered, now);
    EXPECT_EQ(watch.gone(now), s.gone);
    EXPECT_EQ(probes, s.probes);
  }
}

}  // namespace
