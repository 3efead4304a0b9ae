/*
 * Tests the logging helper's output as a LogCapture sees it: lines named by level, exceptions
 * caught at an entry logged once per entry and kind, and where lines go by destination when no
 * LogCapture is in scope.
 */
#include "log.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "log_capture.h"

namespace {

using Lines = std::vector<std::string>;

// Each level goes through post (printf-style) and write (text as is), which must give the same
// line; levels with no name, 9 and -1, print "[Unknown]".
TEST(Log, LinesCarryTheLevelName) {
  LogCapture capture;
  const struct {
    int level;
    const char* line;
  } cases[] = {
      {platform::log::Error, "[Error] : x=5"}, {platform::log::Warn, "[Warn] : x=5"},
      {platform::log::Notice, "[Notice] : x=5"}, {platform::log::Info, "[Info] : x=5"},
      {platform::log::Fatal, "[Fatal] : x=5"}, {platform::log::Debug, "[Debug] : x=5"},
      {9, "[Unknown] : x=5"}, {-1, "[Unknown] : x=5"},
  };
  for (const auto& c : cases) {
    platform::log::post(c.level, "x=%d", 5);
    platform::log::write(c.level, "x=5");
    // lines() empties what was taken, so each turn sees only its own two lines.
    EXPECT_EQ(capture.lines(), Lines(2, c.line)) << c.level;
  }
  // No length limit of its own.
  const std::string long_text(1000, 'w');
  platform::log::post(platform::log::Info, "%s", long_text.c_str());
  EXPECT_EQ(capture.lines(), Lines{"[Info] : " + long_text});
}

// What an entry catches is logged once per entry and exception type.
void failIn(const char* entry, void (*thrower)()) {
  // caught runs inside the catch block, where the exception thrown is still the current one.
  try {
    thrower();
  } catch (...) {
    platform::log::caught(entry);
  }
}

// The LogCapture forgets what was caught before, so every entry starts unlogged. The second
// runtime_error at LogTestFirst logs nothing, logic_error there is a new kind, and LogTestSecond
// logs runtime_error again because the pair is per entry.
TEST(Log, CaughtOncePerEntryAndKind) {
  LogCapture capture;
  const auto runtime = [] { throw std::runtime_error("peer sent nonsense"); };
  const auto logic = [] { throw std::logic_error("out of order"); };
  const auto number = [] { throw 7; };
  const struct {
    const char* entry;
    void (*thrower)();
    Lines lines;
  } cases[] = {
      {"LogTestFirst", runtime, {"[Error] : LogTestFirst: peer sent nonsense"}},
      {"LogTestFirst", runtime, {}},
      {"LogTestFirst", logic, {"[Error] : LogTestFirst: out of order"}},
      {"LogTestFirst", number, {"[Error] : LogTestFirst: unknown exception"}},
      {"LogTestFirst", number, {}},
      {"LogTestSecond", runtime, {"[Error] : LogTestSecond: peer sent nonsense"}},
      {"LogTestSecond", logic, {"[Error] : LogTestSecond: out of order"}},
      {"LogTestFirst", logic, {}},
  };
  for (const auto& c : cases) {
    failIn(c.entry, c.thrower);
    EXPECT_EQ(capture.lines(), c.lines) << c.entry;
  }
  // Outside a catch block there is nothing to log.
  platform::log::caught("LogTestNone");
  EXPECT_EQ(capture.lines(), Lines{});
}

TEST(Log, DestinationWithoutSink) {
  platform::log::setDestination(platform::log::StandardError);
  ::testing::internal::CaptureStderr();
  platform::log::write(platform::log::Notice, "one");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[Notice] : one\n");
  // A destination outside those named here is expected to print nothing on standard error.
  platform::log::setDestination(static_cast<platform::log::Destination>(3));
  ::testing::internal::CaptureStderr();
  platform::log::write(platform::log::Notice, "none");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  // Ends on SystemLog, since the destination is process-wide and stays set for the tests that
  // follow.
  platform::log::setDestination(platform::log::SystemLog);
}

}  // namespace
