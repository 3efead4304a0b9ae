/*
 * Checks where koNotify sends a posted line, how each line is framed as "[Level] : text" with a
 * newline, where a long line is cut, and that koByteSwap reverses bytes for each width. The output
 * choice is process-wide, so each test that changes it relies on the fixture to set it back.
 */
#include "koByteSwap.h"
#include "koNotify.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class koNotifyTest : public ::testing::Test {
 protected:
  // Puts the system log back as the output after each test, so a switch to standard error or to a
  // log file does not carry into the next test.
  void TearDown() override { koNotify::setOutput(koNotify::SystemLog); }
};

TEST_F(koNotifyTest, LinesOnStandardError) {
  koNotify::setOutput(koNotify::StandardError);
  const struct {
    int level;
    const char* expected;
  } cases[] = {
      {koNotify::Error, "[Error] : x=5\n"}, {koNotify::Debug, "[Debug] : x=5\n"}, {9, "[Unknown] : x=5\n"},
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStderr();
    // A level outside the known ones, such as 9, is still posted, framed as Unknown.
    koNotify::post(static_cast<koNotify::LevelEnum>(c.level), "x=%d", 5);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.expected);
  }
  ::testing::internal::CaptureStderr();
  // The formatted overload caps the whole line, frame and newline included, at 255 bytes, so 400
  // characters come out cut.
  koNotify::post(koNotify::Warn, "%s", std::string(400, 'w').c_str());
  EXPECT_EQ(::testing::internal::GetCapturedStderr().size(), 255u);
  ::testing::internal::CaptureStderr();
  // The koString overload is not cut: "[Info] : " is 9 bytes, then the 400 characters and the
  // newline make 410.
  koNotify::post(koNotify::Info, koString(std::string(400, 'i').c_str()));
  EXPECT_EQ(::testing::internal::GetCapturedStderr().size(), 9u + 400u + 1u);
  // An output value outside the enumeration sends the line nowhere.
  koNotify::setOutput(static_cast<koNotify::OutputEnum>(3));
  ::testing::internal::CaptureStderr();
  koNotify::post(koNotify::Error, "nothing");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(koNotifyTest, LogFileInTheCurrentDirectory) {
  koTempDir temp;
  const char* pattern = temp.path().c_str();
  std::string previous = fs::current_path();
  fs::current_path(pattern);
  koNotify::setOutput(koNotify::LogFile);
  koNotify::post(koNotify::Notice, "one");
  koNotify::post(koNotify::Notice, koString("two"));
  // A log file that cannot be opened: the line is dropped quietly.
  fs::create_directory("blocked");
  fs::current_path("blocked");
  // A directory named errorlog.txt here makes the log file impossible to open, so the next post
  // must not fail loudly.
  fs::create_directory("errorlog.txt");
  koNotify::post(koNotify::Notice, "dropped %d", 3);
  fs::current_path(previous);
  std::ostringstream logged;
  logged << std::ifstream(std::string(pattern) + "/errorlog.txt").rdbuf();
  EXPECT_EQ(logged.str(), "[Notice] : one\n[Notice] : two\n");
}

TEST(koByteSwapTest, ReversesBytes) {
  EXPECT_EQ(koByteSwap::swap(static_cast<unsigned short>(0x1234)), 0x3412);
  EXPECT_EQ(koByteSwap::swap(static_cast<short>(0x1280)), static_cast<short>(0x8012));
  EXPECT_EQ(koByteSwap::swap(0x11223344u), 0x44332211u);
  EXPECT_EQ(koByteSwap::swap(static_cast<int>(0x01020380)), static_cast<int>(0x80030201));
  EXPECT_EQ(koByteSwap::swap(0x0102030405060708ull), 0x0807060504030201ull);
  EXPECT_EQ(koByteSwap::swap(static_cast<int64_t>(0x0102030405060708)), static_cast<int64_t>(0x0807060504030201));
  // Doubles and floats are checked by swapping twice, since one swap gives bytes that need not
  // read back as a meaningful number.
  for (double value : {1.5, -0.0, 1e300}) EXPECT_EQ(koByteSwap::swap(koByteSwap::swap(value)), value);
  EXPECT_EQ(koByteSwap::swap(koByteSwap::swap(2.5f)), 2.5f);
  float one = 1.0f;  // 0x3F800000
  uint32_t bits = 0;
  float swapped = koByteSwap::swap(one);
  // The float's bits are copied out so they can be compared as an integer: 0x3F800000 reversed is
  // 0x0000803F.
  std::memcpy(&bits, &swapped, sizeof bits);
  EXPECT_EQ(bits, 0x0000803Fu);
}

}  // namespace
