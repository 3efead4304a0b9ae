#include "zesystemtime.h"

#include <time.h>

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

// Counter and wall clock the test moves by hand (100 ns units).
int64_t g_counter = 0;
int64_t g_wall = 0;
int g_wallReads = 0;
int64_t counter() { return g_counter; }
int64_t wall() {
  ++g_wallReads;
  return g_wall;
}

class ZeSystemTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_counter = 5'000'000;
    g_wall = 16'000'000'000'000'000;
    g_wallReads = 0;
    zeSystemTime::setSources(&counter, &wall);
  }
  void TearDown() override { zeSystemTime::setSources(nullptr, nullptr); }
};

TEST_F(ZeSystemTimeTest, BasedOnceAndAdvancedByTheCounter) {
  zeSystemTime a;
  EXPECT_EQ(a.get(), g_wall);
  zeSystemTime b;  // shares the base: no second wall-clock read
  EXPECT_EQ(g_wallReads, 1);
  g_counter += 10'000;  // 1 ms
  g_wall += 999'999;    // ignored while the counter moves forward
  b.update();
  EXPECT_EQ(b.get(), 16'000'000'000'010'000);
}

// A backward step (here a counter glitch) re-bases on the wall clock; when the wall
// clock was set back by an hour, the clock keeps its value instead of spinning until
// the wall clock catches up, and runs on once the counter has made up the hour.
TEST_F(ZeSystemTimeTest, WallClockSetBackKeepsValueWithoutSpinning) {
  zeSystemTime a;
  const int64_t start = a.get();
  g_counter += 1'000;
  a.update();
  EXPECT_EQ(a.get(), start + 1'000);

  const int64_t hour = 36'000'000'000;
  g_wall -= hour;
  g_counter -= 500;
  const int readsBefore = g_wallReads;
  a.update();
  EXPECT_EQ(a.get(), start + 1'000);
  EXPECT_EQ(g_wallReads - readsBefore, 1);

  zeSystemTime b;  // follows the new base
  EXPECT_LT(b.get(), start);
  for (int i = 0; i < 100; ++i) {
    g_counter += 100;
    g_wall += 100;
    a.update();
    ASSERT_EQ(a.get(), start + 1'000);
  }
  g_counter += hour;
  g_wall += hour;
  a.update();
  EXPECT_GT(a.get(), start + 1'000);
}

TEST(ZeSystemTime, RealClockIsNearTheWallClockAndNeverDecreases) {
  zeSystemTime::setSources(nullptr, nullptr);
  zeSystemTime t;
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  const int64_t now = int64_t{ts.tv_sec} * 10'000'000 + ts.tv_nsec / 100;
  EXPECT_LT(std::llabs(t.get() - now), 10'000'000);  // within a second
  int64_t last = t.get();
  for (int i = 0; i < 10000; ++i) {
    t.update();
    ASSERT_GE(t.get(), last);
    last = t.get();
  }
}

}  // namespace
