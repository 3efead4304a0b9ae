// A one-way command confirmed by reading the engine again: given again only
// while the engine answers that it was not done, never after a reading that
// went unanswered, and its outcome told by the last reading.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "command_outcome.h"

namespace {

using platform::gui::ConfirmPlan;
using platform::gui::confirmCommand;
using platform::gui::Outcome;

TEST(CommandOutcome, GivenAgainOnlyWhileTheEngineAnswersItWasNotDone) {
  const struct {
    const char* name;
    std::vector<bool> arrives;   // each send: whether the engine got it
    std::vector<bool> answered;  // each reading: whether its reply came
    bool refusesAgain;           // the second send refuses (its check failed)
    Outcome outcome;
    int sends;
    int readings;
  } cases[] = {
      {"answered", {true}, {true}, false, Outcome::Acted, 1, 1},
      {"request lost once", {false, true}, {true, true}, false, Outcome::Acted, 2, 2},
      {"every request lost", {false, false, false}, {true, true, true}, false, Outcome::NotActed, 3, 3},
      {"reply lost after acting", {true}, {false, true}, false, Outcome::Acted, 1, 2},
      {"every reply lost after acting", {true}, {false, false, false}, false, Outcome::Unanswered, 1, 3},
      {"request lost, then gone", {false, false}, {true, false, false}, false, Outcome::Unanswered, 2, 3},
      {"check refuses the next send", {false}, {true}, true, Outcome::Stopped, 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int sends = 0, readings = 0;
    bool done = false;
    const Outcome outcome = confirmCommand(
        [&] {
          if (c.refusesAgain && sends == 1) {
            ++sends;
            return false;
          }
          done |= c.arrives.at(static_cast<std::size_t>(sends++));
          return true;
        },
        [&]() -> std::optional<bool> {
          if (!c.answered.at(static_cast<std::size_t>(readings++))) return std::nullopt;
          return done;
        });
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(sends, c.sends);
    EXPECT_EQ(readings, c.readings);
  }
}

TEST(CommandOutcome, NothingGoesWhenTheFirstSendRefuses) {
  int readings = 0;
  EXPECT_EQ(confirmCommand([] { return false; },
                           [&]() -> std::optional<bool> {
                             ++readings;
                             return true;
                           }),
            Outcome::Stopped);
  EXPECT_EQ(readings, 0);
}

// An engine that carries the command out on a work thread shows it some
// time after it was given: the readings wait longer each time.
TEST(CommandOutcome, ReadingsWaitForAnEngineThatCarriesItOutLater) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point given = Clock::now();
  int sends = 0;
  const Outcome outcome = confirmCommand(
      [&] {
        ++sends;
        return true;
      },
      [&]() -> std::optional<bool> { return Clock::now() - given >= std::chrono::milliseconds(50); },
      ConfirmPlan{3, 6, std::chrono::milliseconds(20)});
  EXPECT_EQ(outcome, Outcome::Acted);
  EXPECT_LE(sends, 3);
}

}  // namespace
