// The frame tally a test rig reads from outside a program: counts from every
// tally naming the file add up, and a count already in the file is kept.
#include "frame_tally.h"

#include <stdlib.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

namespace platform::devices {
namespace {

class FrameTallyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/vz-tally-XXXXXX";
    const int fd = ::mkstemp(name);
    ASSERT_GE(fd, 0);
    ::close(fd);
    path = name;
    ::unlink(path.c_str());  // the tally makes it
    ::setenv("VZ_TEST_TALLY", path.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("VZ_TEST_TALLY");
    ::unlink(path.c_str());
  }
  std::string path;
};

TEST_F(FrameTallyTest, TalliesOfOneFileAddUpAndKeepWhatItHeld) {
  EXPECT_FALSE(FrameTally::read(path)) << "no file yet";
  {
    FrameTally a("VZ_TEST_TALLY"), b("VZ_TEST_TALLY");
    ASSERT_TRUE(a.active());
    for (int i = 0; i < 3; ++i) a.add();
    b.add();
    EXPECT_EQ(FrameTally::read(path), 4u) << "read while the counters run";
  }
  FrameTally again("VZ_TEST_TALLY");  // a program started later on the same file
  again.add();
  EXPECT_EQ(FrameTally::read(path), 5u);
}

TEST_F(FrameTallyTest, WithoutTheVariableNothingIsCounted) {
  FrameTally none("VZ_TEST_TALLY_UNSET");
  EXPECT_FALSE(none.active());
  none.add();
  EXPECT_FALSE(FrameTally::read(path));
}

}  // namespace
}  // namespace platform::devices
