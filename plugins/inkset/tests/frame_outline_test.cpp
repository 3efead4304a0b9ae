// The frame draw filter's outlines against small expected images, their
// clipping, and outlines far larger than the picture.
#include "frame_outline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using inkset::FrameColour;
using inkset::FrameView;
using inkset::OutlineBox;

// A black bottom-up frame and its picture as text, top row first ('#' coloured).
struct Picture {
  // Starts all black, three bytes per pixel, with rows packed and no padding between them.
  Picture(int w, int h) : width(w), height(h), bytes(static_cast<std::size_t>(w * h * 3), 0) {}
  FrameView view() { return {bytes.data(), width, height}; }
  std::vector<std::string> rows() const {
    std::vector<std::string> out;
    for (int y = 0; y < height; ++y) {
      std::string row;
      // The buffer is bottom-up, so text row y reads buffer row height-1-y. In a 6-row picture,
      // text row 0 starts at byte (5*width+x)*3. Only a pixel's first byte is tested: any nonzero
      // first byte shows as '#'.
      for (int x = 0; x < width; ++x) row += bytes[static_cast<std::size_t>(((height - 1 - y) * width + x) * 3)] ? '#' : '.';
      out.push_back(row);
    }
    return out;
  }
  int width, height;
  std::vector<std::uint8_t> bytes;
};

// One drawing checked against text rows, top row first. box is given to the draw call as is.
struct OutlineCase {
  const char* what;
  bool oval;
  int w, h;
  OutlineBox box;
  unsigned thickness;
  std::vector<std::string> expected;
};

TEST(FrameOutline, MatchesTheExpectedPictures) {
  // The boxes read as left, top, width, height, with top counted from the first text row. In the
  // first case {1,1,5,4} covers columns 1 to 5 and rows 1 to 4. The clipped case {-2,-1,5,4} spans
  // columns -2 to 2 and rows -1 to 2, so only its right side (column 2) and bottom row (row 2)
  // fall inside.
  const OutlineCase cases[] = {
      {"rectangle, 1 pixel", false, 8, 6, {1, 1, 5, 4}, 1,
       {"........", ".#####..", ".#...#..", ".#...#..", ".#####..", "........"}},
      {"rectangle, 2 pixels, bands inside the box", false, 8, 6, {0, 0, 6, 5}, 2,
       {"######..", "######..", "##..##..", "######..", "######..", "........"}},
      {"rectangle clipped at the top-left", false, 6, 4, {-2, -1, 5, 4}, 1,
       {"..#...", "..#...", "###...", "......"}},
      {"a 1-pixel-wide box: side bands only", false, 5, 4, {2, 0, 1, 3}, 1,
       {"..#..", "..#..", "..#..", "....."}},
      {"thickness 0 draws nothing", false, 4, 3, {0, 0, 4, 3}, 0, {"....", "....", "...."}},
      {"oval 7 x 5: steep parts stay connected", true, 9, 7, {0, 0, 7, 5}, 1,
       {"#######..", "#.....#..", "#.....#..", "#######..", "...#.....", ".........", "........."}},
      {"oval of one row: its two ends", true, 6, 3, {1, 1, 4, 1}, 1, {"......", ".#..#.", "......"}},
  };
  // Each case gets a fresh all-black picture, so no case sees another's pixels.
  for (const OutlineCase& c : cases) {
    Picture p(c.w, c.h);
    if (c.oval)
      inkset::drawOvalOutline(p.view(), c.box, c.thickness, {});
    else
      inkset::drawRectangleOutline(p.view(), c.box, c.thickness, {});
    // The case's description labels a failure.
    EXPECT_EQ(p.rows(), c.expected) << c.what;
  }
}

// Rows padded to 4 bytes, as a DIB's of a width that is no multiple of 4:
// each row drawn from its own start, the padding left alone.
TEST(FrameOutline, PaddedRowsKeepTheirPlace) {
  // A width of 5 gives 15 pixel bytes per row, one short of the 16-byte stride.
  constexpr int W = 5, H = 4;
  constexpr std::size_t kStride = 16;  // 15 bytes of pixels, 1 of padding
  for (const bool oval : {false, true}) {
    Picture packed(W, H);
    // 0x5A marks the whole buffer, so a write into any row's padding shows up.
    std::vector<std::uint8_t> padded(kStride * H, 0x5A);
    // Only the 15 pixel bytes of each row are cleared. The padding byte keeps 0x5A.
    for (std::size_t r = 0; r < H; ++r)
      std::fill_n(padded.begin() + static_cast<std::ptrdiff_t>(r * kStride), W * 3, 0);
    const OutlineBox box{0, 0, 5, 4};
    // The stride is given explicitly here. The packed picture's view carries no stride.
    const FrameView view{padded.data(), W, H, kStride};
    // The same box and thickness go to both buffers: the packed one is the reference.
    if (oval) {
      inkset::drawOvalOutline(packed.view(), box, 1, {});
      inkset::drawOvalOutline(view, box, 1, {});
    } else {
      inkset::drawRectangleOutline(packed.view(), box, 1, {});
      inkset::drawRectangleOutline(view, box, 1, {});
    }
    // Row r of the packed buffer starts at r*15, and row r of the padded one at r*16.
    for (std::size_t r = 0; r < H; ++r) {
      EXPECT_TRUE(std::equal(packed.bytes.begin() + static_cast<std::ptrdiff_t>(r * W * 3),
                             packed.bytes.begin() + static_cast<std::ptrdiff_t>((r + 1) * W * 3),
                             padded.begin() + static_cast<std::ptrdiff_t>(r * kStride)))
          << (oval ? "oval" : "rectangle") << ", row " << r;
      // Byte 15 of each padded row must still hold the marker.
      EXPECT_EQ(padded[r * kStride + W * 3], 0x5A) << "padding of row " << r;
    }
  }
}

TEST(FrameOutline, WritesTheColourInFrameByteOrder) {
  Picture p(3, 3);
  // Byte 0 starts pixel (0,0) of the bottom-up buffer, which lies on the outline.
  inkset::drawRectangleOutline(p.view(), {0, 0, 3, 3}, 1, FrameColour{1, 2, 3});
  // The three colour members land in the frame bytes in their own order, with none swapped.
  EXPECT_EQ(p.bytes[0], 1);
  EXPECT_EQ(p.bytes[1], 2);
  EXPECT_EQ(p.bytes[2], 3);
  // Byte 12 begins pixel 4 of the 3 x 3 picture, its centre, which a 1-pixel outline never
  // reaches.
  EXPECT_EQ(p.bytes[4 * 3], 0);  // the middle pixel
}

// Thickness 2 must equal two 1-pixel ovals: the box itself, and the box shrunk by one pixel on
// each side ({11,11,98,98}).
TEST(FrameOutline, ThickOvalIsConcentricRingsEachOnePixelInside) {
  Picture thick(120, 120), rings(120, 120);
  inkset::drawOvalOutline(thick.view(), {10, 10, 100, 100}, 2, {});
  inkset::drawOvalOutline(rings.view(), {10, 10, 100, 100}, 1, {});
  inkset::drawOvalOutline(rings.view(), {11, 11, 98, 98}, 1, {});
  EXPECT_EQ(thick.rows(), rings.rows());
}

TEST(FrameOutline, HugeBoxesAndThicknessesStayInsideThePictureAndEndQuickly) {
  // Extents near 2^32, corners near -2^31 with a 4-billion span, a box 1000000 wide but 3 high,
  // and a box wholly past the 64 x 48 picture.
  const OutlineBox boxes[] = {{0, 0, 0xFFFFFFFFLL, 0xFFFFFFFFLL},
                              {-2000000000LL, -2000000000LL, 4000000000LL, 4000000000LL},
                              {30, 20, 1000000, 3},
                              {100000, 100000, 50, 50}};
  for (const OutlineBox& box : boxes) {
    Picture p(64, 48);
    // The largest unsigned thickness. These calls pass by returning without a fault. No pixels are
    // compared.
    inkset::drawRectangleOutline(p.view(), box, 0xFFFFFFFFu, {});
    inkset::drawOvalOutline(p.view(), box, 0xFFFFFFFFu, {});
  }
  // A box wholly outside draws nothing.
  Picture p(8, 8);
  inkset::drawRectangleOutline(p.view(), {100, 100, 5, 5}, 3, {});
  inkset::drawOvalOutline(p.view(), {-50, 2, 10, 10}, 3, {});
  // A fresh 8 x 8 picture gives the all-black rows to compare with.
  EXPECT_EQ(p.rows(), Picture(8, 8).rows());
}

}  // namespace
