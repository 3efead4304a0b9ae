// The graph series: where its values land in a window, how many are drawn,
// and the settings that would divide by zero.
#include "GraphSeries.h"

#include <gtest/gtest.h>

namespace {

GraphSeries withValues(std::initializer_list<int32_t> values) {
  GraphSeries s;
  for (int32_t v : values) s.push(v);
  return s;
}

TEST(GraphSeries, NewestAtTheRightEdgeOlderStepLeft) {
  const GraphSeries s = withValues({10, 20, 30});
  // step 100 across 320 pixels: 3.2 pixels apart, truncated.
  const std::vector<GraphPoint> points = s.polyline(320, 100, 100, 0, 100);
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[0], (GraphPoint{320, 70}));
  EXPECT_EQ(points[1], (GraphPoint{316, 80}));
  EXPECT_EQ(points[2], (GraphPoint{313, 90}));
}

struct RangeCase {
  const char* what;
  int32_t value;
  int y;
};

TEST(GraphSeries, RangeMapsTopAndBottom) {
  // setRange(-3000, 0) on a 160-pixel-high window.
  const RangeCase cases[] = {
      {"0 at the top edge", 0, 0},
      {"-3000 at the bottom edge", -3000, 160},
      {"-1500 in the middle", -1500, 80},
      {"-10000 below the window", -10000, 533},
      {"above the range", 3000, -160},
  };
  for (const RangeCase& c : cases) {
    const std::vector<GraphPoint> points = withValues({c.value}).polyline(320, 160, 100, -3000, 0);
    ASSERT_EQ(points.size(), 1u) << c.what;
    EXPECT_EQ(points[0].y, c.y) << c.what;
  }
}

TEST(GraphSeries, RingKeeps2048AndLinesStopAtTheLeftEdge) {
  GraphSeries s;
  for (int i = 0; i < GraphSeries::kSlots + 1; ++i) s.push(i);
  // One pixel per value across 4096 pixels: every slot is drawn, the first value is gone.
  const std::vector<GraphPoint> all = s.polyline(4096, 10, 4096, 0, 10);
  ASSERT_EQ(all.size(), 2048u);
  EXPECT_EQ(all.front().y, -2038);  // the newest, 2048
  EXPECT_EQ(all.back().y, 9);       // the oldest kept, 1
  // Across 100 pixels in steps of 10: x = 100, 90, ..., 10.
  EXPECT_EQ(s.polyline(100, 10, 10, 0, 10).size(), 10u);
}

TEST(GraphSeries, EmptySlotEndsTheLine) {
  GraphSeries s = withValues({1, 2});
  EXPECT_EQ(s.polyline(100, 100, 10, 0, 100).size(), 2u);
  s.clear();
  EXPECT_TRUE(s.polyline(100, 100, 10, 0, 100).empty());
}

TEST(GraphSeries, DegenerateSettingsDrawNothing) {
  const GraphSeries s = withValues({1, 2, 3});
  EXPECT_TRUE(s.polyline(320, 160, 0, -3000, 0).empty()) << "step 0";
  EXPECT_TRUE(s.polyline(320, 160, -5, -3000, 0).empty()) << "negative step";
  EXPECT_TRUE(s.polyline(320, 160, 100, 7, 7).empty()) << "equal range ends";
  EXPECT_TRUE(s.polyline(0, 160, 100, -3000, 0).empty()) << "no width";
  // Extreme values stay within what a painter takes.
  const GraphSeries far = withValues({INT32_MIN, INT32_MAX - 1});
  const std::vector<GraphPoint> points = far.polyline(320, 160, 100, 0, 1);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_LT(points[0].y, 0);
  EXPECT_GT(points[1].y, 160);
}

}  // namespace
