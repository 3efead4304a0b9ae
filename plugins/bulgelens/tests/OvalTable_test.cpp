/*
 * Checks OvalTable entries at chosen offsets, checks that offsets beyond a small grid give the
 * entries a larger grid holds, and checks fits and a mask of one pixel.
 */
#include "OvalTable.h"

#include <gtest/gtest.h>

namespace bulgelens {
namespace {

struct EntryCase {
  int dx, dy;
  int inside, gx, gy;
};

TEST(OvalTable, Mask160x120_ListedEntries) {
  OvalTable table;
  // Mask 160 x 120 on a 320 x 240 output. The inside column ends at dx 79, and offsets from 80 out
  // get gx 80.
  table.build(160, 120, 320, 240);
  const EntryCase cases[] = {
      {0, 0, 1, 0, 0},       // the centre
      {79, 0, 1, 80, 0},     // last column inside
      {80, 0, 0, 80, 0},     // first column outside
      {100, 0, 0, 80, 0},
      {0, -100, 0, 0, -60},  // straight down
      {60, 45, 0, 57, 42},   // a diagonal outside
  };
  for (const auto& c : cases) {
    const OvalEntry e = table.entry(c.dx, c.dy);
    EXPECT_EQ(e.inside, c.inside) << c.dx << "," << c.dy;
    EXPECT_EQ(e.gx, c.gx) << c.dx << "," << c.dy;
    EXPECT_EQ(e.gy, c.gy) << c.dx << "," << c.dy;
  }
  EXPECT_EQ(table.halfWidth(), 720);
  EXPECT_EQ(table.halfHeight(), 480);
}

// Offsets outside the grid are computed with the same rule as inside it.
TEST(OvalTable, BeyondTheGrid_SameEntriesAsAGridThatCoversThem) {
  OvalTable small, large;
  // Both tables share a mask. Only the large one's output of 1920 x 1080 reaches every offset
  // sampled below.
  small.build(1500, 1000, 720, 480);
  large.build(1500, 1000, 1920, 1080);
  EXPECT_EQ(large.halfWidth(), 1920);
  for (int dx = -1900; dx < 1900; dx += 37)
    for (int dy = -1070; dy < 1070; dy += 29) {
      const OvalEntry a = small.entry(dx, dy), b = large.entry(dx, dy);
      ASSERT_EQ(a.inside, b.inside) << dx << "," << dy;
      ASSERT_EQ(a.gx, b.gx) << dx << "," << dy;
      ASSERT_EQ(a.gy, b.gy) << dx << "," << dy;
    }
  // fits needs the table's mask and its grid for that output: a smaller grid or a mask one row off
  // both fail.
  EXPECT_TRUE(large.fits(1500, 1000, 1920, 1080));
  EXPECT_FALSE(small.fits(1500, 1000, 1920, 1080));
  EXPECT_FALSE(large.fits(1500, 999, 1920, 1080));
}

TEST(OvalTable, OneRowMask_NothingInside) {
  OvalTable table;
  // A 1 x 1 mask leaves even its centre outside.
  table.build(1, 1, 10, 10);
  EXPECT_EQ(table.entry(0, 0).inside, 0);
}

}  // namespace
}  // namespace bulgelens
