/*
 * Tests the mask set, which builds six run tables for a frame of a given width, height and bytes
 * per pixel. Each table alternates a length in bytes with a value from 0 (transparent) to 255
 * (opaque), row after row in buffer order. The helper expands a table back to one value per pixel
 * so that shapes can be checked at single pixels. build takes the checker grid, and
 * rebuildCheckers changes only the tables that depend on it.
 */
#include "OverlayMaskSet.h"

#include <gtest/gtest.h>

#include <vector>

namespace layerblend {
namespace {

// A run table expanded back to one value per pixel, rows in buffer order.
std::vector<std::vector<int>> expand(std::span<const std::int32_t> runs, unsigned w, unsigned p) {
  // Starts with one empty row so that the first run has a row to fill.
  std::vector<std::vector<int>> rows(1);
  // Entries come in pairs, length then value; a trailing single entry is ignored.
  for (std::size_t i = 0; i + 1 < runs.size(); i += 2) {
    // A length must be a whole number of pixels, p bytes each.
    EXPECT_EQ(runs[i] % static_cast<int>(p), 0);
    for (int n = 0; n < runs[i] / static_cast<int>(p); ++n) {
      // A new row starts only once the current one holds w pixels, so the final row count shows
      // whether the lengths add up to whole rows.
      if (rows.back().size() == w) rows.emplace_back();
      rows.back().push_back(runs[i + 1]);
    }
    EXPECT_LE(rows.back().size(), w) << "a run crosses a row end";
  }
  return rows;
}

class MaskSet160x120 : public ::testing::Test {
 protected:
  // A 6 by 6 grid over 160 by 120 gives checker cells 26 pixels wide and 20 rows high.
  void SetUp() override { set.build(6, 6); }
  std::vector<std::vector<int>> mask(unsigned index) { return expand(set.runs(index), 160, 3); }
  OverlayMaskSet set{160, 120, 3};
};

TEST_F(MaskSet160x120, Full_IsOneOpaqueRunPerRow) {
  const auto runs = set.runs(0);
  // 120 rows of one pair each give 240 entries, and each length is 160 pixels × 3 bytes = 480.
  ASSERT_EQ(runs.size(), 240u);
  for (std::size_t i = 0; i < runs.size(); i += 2) {
    EXPECT_EQ(runs[i], 480);
    EXPECT_EQ(runs[i + 1], 255);
  }
}

TEST_F(MaskSet160x120, SoftRectangle_RampsByTenths) {
  const auto runs = set.runs(3);
  EXPECT_EQ(runs[0], 480);  // row 0: one transparent run
  EXPECT_EQ(runs[1], 0);
  const auto m = mask(3);
  ASSERT_EQ(m.size(), 120u);
  // The ramps rise in tenths. In the middle row, x = 3 gives 255 × 3 / 10 = 76. Row 1 lies in the
  // first vertical tenth, so its plateau is 25 and x = 3 gives 25 × 3 / 10 = 7. The left edge
  // starts at 0, and the right edge ends at 25.
  const std::vector<int> row1Left{0, 2, 5, 7, 10, 12, 15, 17, 20, 22};
  const std::vector<int> row1Right{22, 20, 17, 15, 12, 10, 7, 5, 2};
  const std::vector<int> midLeft{0, 25, 51, 76, 102, 127, 153, 178, 204, 229};
  const std::vector<int> midRight{229, 204, 178, 153, 127, 102, 76, 51, 25};
  for (unsigned x = 0; x < 10; ++x) {
    EXPECT_EQ(m[1][x], row1Left[x]) << x;
    EXPECT_EQ(m[60][x], midLeft[x]) << x;
  }
  for (unsigned x = 10; x <= 150; ++x) {
    EXPECT_EQ(m[1][x], 25) << x;
    EXPECT_EQ(m[60][x], 255) << x;
  }
  for (unsigned x = 151; x < 160; ++x) {
    EXPECT_EQ(m[1][x], row1Right[x - 151]) << x;
    EXPECT_EQ(m[60][x], midRight[x - 151]) << x;
  }
}

TEST_F(MaskSet160x120, HardCheckers_CellsOfGrid) {
  const auto runs = set.runs(2);
  EXPECT_EQ(runs[0], 26 * 3);
  EXPECT_EQ(runs[1], 255);
  const auto m = mask(2);
  // 26-pixel cells with a seventh, 4-pixel column; rows of cells 20 high.
  for (unsigned x = 0; x < 160; ++x) {
    // 160 / 6 = 26, so x = 156..159 fall in a seventh cell, which is even and therefore opaque in
    // row 0.
    const unsigned cell = x / 26;
    EXPECT_EQ(m[0][x], cell % 2 == 0 ? 255 : 0) << x;
    EXPECT_EQ(m[20][x], cell % 2 == 0 ? 0 : 255) << x;
  }
  // Rows 0 to 19 lie in the same row of cells.
  EXPECT_EQ(m[19], m[0]);
}

TEST_F(MaskSet160x120, Ovals_WidestInTheMiddle) {
  const auto hard = mask(1);
  const auto soft = mask(4);
  // The hard oval spans the full width in the middle row and leaves row 0 fully transparent.
  for (unsigned x = 0; x < 160; ++x) EXPECT_EQ(hard[60][x], 255) << x;
  for (unsigned x = 0; x < 160; ++x) EXPECT_EQ(hard[0][x], 0) << x;
  // Ten rings of 25 each; the inside of the tenth is opaque.
  const std::vector<int> softMid{25, 50, 75, 100, 125, 150, 175, 200, 225, 255};
  for (unsigned x = 0; x < 10; ++x) EXPECT_EQ(soft[60][x], softMid[x]) << x;
  EXPECT_EQ(soft[60][80], 255);
  // The hard oval is symmetric top to bottom.
  for (unsigned y = 0; y < 120; ++y) EXPECT_EQ(hard[y], hard[119 - y]) << y;
}

TEST_F(MaskSet160x120, RebuildCheckers_TouchesOnlyCheckerMasks) {
  std::vector<std::vector<std::int32_t>> before;
  for (unsigned i = 0; i < 6; ++i) before.emplace_back(set.runs(i).begin(), set.runs(i).end());
  // A 4 by 3 grid gives cells 160 / 4 = 40 pixels wide, so the first run becomes 120 bytes.
  set.rebuildCheckers(4, 3);
  // Tables 0, 1, 3 and 4 do not depend on the grid and must come out byte for byte the same.
  for (unsigned i : {0u, 1u, 3u, 4u})
    EXPECT_TRUE(std::equal(before[i].begin(), before[i].end(), set.runs(i).begin(), set.runs(i).end())) << i;
  for (unsigned i : {2u, 5u})
    EXPECT_FALSE(std::equal(before[i].begin(), before[i].end(), set.runs(i).begin(), set.runs(i).end())) << i;
  EXPECT_EQ(set.runs(2)[0], 40 * 3);  // 160 / 4
}

// At 40 by 9 pixels, the soft oval comes out fully transparent and the soft rectangle fully
// opaque.
TEST(OverlayMaskSet, NineRowsHigh_SoftShapesFallBack) {
  OverlayMaskSet set(40, 9, 2);
  set.build(6, 6);
  for (const auto& row : expand(set.runs(4), 40, 2))
    for (int v : row) EXPECT_EQ(v, 0);
  for (const auto& row : expand(set.runs(3), 40, 2))
    for (int v : row) EXPECT_EQ(v, 255);
}

// Tiny frames and odd grids (a grid of 0 or above the frame) build without a
// division by zero and every table covers exactly the frame (ASan watches the
// rasters).
TEST(OverlayMaskSet, SmallFrames_CoverExactlyTheFrame) {
  // Every size from 1 to 24 is tried in each direction, with grids of 0, of 1 and larger than the
  // frame, and every table must expand to exactly h rows of w pixels.
  for (unsigned w = 1; w <= 24; ++w)
    for (unsigned h = 1; h <= 24; ++h)
      for (int grid : {0, 1, 2, 6, 20, 30}) {
        OverlayMaskSet set(w, h, 3);
        set.build(grid, grid);
        for (unsigned i = 0; i < 6; ++i) {
          const auto rows = expand(set.runs(i), w, 3);
          ASSERT_EQ(rows.size(), h) << w << "x" << h << " mask " << i;
          for (const auto& row : rows) ASSERT_EQ(row.size(), w) << w << "x" << h << " mask " << i;
        }
      }
  // There are six tables, so index 6 gives an empty span.
  EXPECT_TRUE(OverlayMaskSet(4, 4, 3).runs(6).empty());
}

}  // namespace
}  // namespace layerblend
