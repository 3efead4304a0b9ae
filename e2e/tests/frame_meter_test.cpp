// What a receiver window showed, counted: new frames once, skipped frame
// numbers as missed, latency from the stamp.
#include <gtest/gtest.h>

#include "frame_meter.h"

namespace {

stamp::Stamp frameAt(std::uint16_t frame, std::uint32_t micros) { return {frame, micros}; }

TEST(FrameMeter, CountsNewFramesOnceAndSkippedOnesAsMissed) {
  watch::FrameMeter m;
  m.observe(frameAt(10, 1000), 21000);  // 20 ms old
  m.observe(frameAt(10, 1000), 25000);  // the same frame seen again
  m.observe(std::nullopt, 26000);       // nothing readable
  m.observe(frameAt(11, 2000), 32000);  // 30 ms
  m.observe(frameAt(14, 5000), 45000);  // 40 ms, 12 and 13 missed
  m.observe(frameAt(13, 4000), 46000);  // older: ignored
  const watch::MeterFigures f = m.figures();
  EXPECT_EQ(f.shown, 3);
  EXPECT_EQ(f.missed, 2);
  EXPECT_DOUBLE_EQ(f.p50Ms, 30.0);
  EXPECT_DOUBLE_EQ(f.p99Ms, 40.0);
  EXPECT_DOUBLE_EQ(f.maxMs, 40.0);
}

TEST(FrameMeter, RestartForgetsTheWarmUpButFollowsOn) {
  watch::FrameMeter m;
  m.observe(frameAt(65534, 0), 500000);  // a slow first frame
  m.restart();
  m.observe(frameAt(1, 100), 10100);  // across the wrap: 65535 and 0 missed
  const watch::MeterFigures f = m.figures();
  EXPECT_EQ(f.shown, 1);
  EXPECT_EQ(f.missed, 2);
  EXPECT_DOUBLE_EQ(f.maxMs, 10.0);
}

TEST(FrameMeter, PercentileByNearestRank) {
  EXPECT_EQ(watch::percentile({}, 0.5), 0);
  EXPECT_EQ(watch::percentile({5}, 0.99), 5);
  std::vector<std::uint32_t> hundred;
  for (std::uint32_t i = 1; i <= 100; ++i) hundred.push_back(101 - i);
  EXPECT_EQ(watch::percentile(hundred, 0.5), 50);
  EXPECT_EQ(watch::percentile(hundred, 0.99), 99);
  EXPECT_EQ(watch::percentile(hundred, 1.0), 100);
}

}  // namespace
