// Drawing pointers and loci on small frames.
#include <gtest/gtest.h>

#include "pointer_canvas.h"
#include "pointer_locus.h"
#include "PointerRecord.h"

namespace {

using namespace pointer_canvas;

// A grey background, distinct from red and black, so any pixel a drawing touched can be told
// apart.
constexpr Colour kRed{255, 0, 0}, kBlack{0, 0, 0}, kGrey{9, 9, 9};

Bitmap frame(int w = 40, int h = 40) {
  Bitmap b(w, h);
  b.fill(kGrey);
  return b;
}

// Every shape is drawn with its hot spot at (20, 20) at size 16, and each case names one pixel it
// must fill.
TEST(PointerCanvas, EachShapeLiesAroundItsHotSpot) {
  struct {
    int shape;
    int insideX, insideY;  // a pixel the shape fills in the colour
  } cases[] = {{0, 21, 26}, {1, 24, 24}, {2, 20, 20}, {3, 25, 15}, {4, 20, 27}, {5, 20, 19}};
  for (const auto& c : cases) {
    Bitmap b = frame();
    drawShape(b.view(), c.shape, 20, 20, 16, kRed);
    EXPECT_EQ(b.pixel(c.insideX, c.insideY), kRed) << "shape " << c.shape;
    // Nothing beyond the shape's box.
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x)
        if (x < 10 || y < 10 || x > 37 || y > 37) {
          // Pixels left of x 10, above y 10, or beyond 37 on either axis must stay grey.
          EXPECT_EQ(b.pixel(x, y), kGrey) << c.shape << " at " << x << "," << y;
        }
  }
  // A filled shape has a black outline.
  Bitmap b = frame();
  drawShape(b.view(), 3, 20, 20, 16, kRed);
  // Shape 3 at size 16 has its left outline at x 12, with nothing at x 11.
  EXPECT_EQ(b.pixel(12, 20), kBlack);
  EXPECT_EQ(b.pixel(11, 20), kGrey);
}

TEST(PointerCanvas, ShapesAndBitmapsAreClippedAtTheEdges) {
  Bitmap b = frame(8, 8);
  for (int shape = 0; shape < 6; ++shape) {
    // Partly and far off-frame positions; these calls are only required to return.
    drawShape(b.view(), shape, -3, 7, 40, kRed);
    drawShape(b.view(), shape, 1 << 20, -(1 << 20), 128, kRed);
  }
  Bitmap shape(3, 2);
  shape.fill({1, 1, 1});  // the key colour
  shape.setPixel(2, 1, kRed);
  Bitmap target = frame(8, 8);
  // The 3×2 bitmap covers (5..7, 6..7); its red pixel at (2, 1) lands on (7, 7), and the
  // key-coloured pixels leave the frame grey.
  drawBitmap(target.view(), shape, 5, 6);
  EXPECT_EQ(target.pixel(7, 7), kRed);
  EXPECT_EQ(target.pixel(5, 6), kGrey);  // transparent
  // Shifted by (−2, −1), the red pixel lands on (0, 0) and the rest falls outside the frame.
  drawBitmap(target.view(), shape, -2, -1);
  EXPECT_EQ(target.pixel(0, 0), kRed);
}

TEST(PointerCanvas, LinesWithWidthDashesAndEdges) {
  Bitmap b = frame();
  int phase = 0;
  // Width 3 centred on y 10 fills rows 9 to 11 from x 2 to x 30.
  drawLine(b.view(), 2, 10, 30, 10, LineStyle{3, false, false}, kRed, phase);
  for (int x = 2; x <= 30; ++x)
    for (int y = 9; y <= 11; ++y) EXPECT_EQ(b.pixel(x, y), kRed) << x << "," << y;
  EXPECT_EQ(b.pixel(15, 8), kGrey);
  EXPECT_EQ(b.pixel(15, 12), kGrey);

  Bitmap dashed = frame();
  phase = 0;
  // From phase 0 the pattern is x 0..2 red, 3..4 grey, then red again from 5.
  drawLine(dashed.view(), 0, 20, 39, 20, LineStyle{1, true, false}, kRed, phase);
  EXPECT_EQ(dashed.pixel(0, 20), kRed);
  EXPECT_EQ(dashed.pixel(2, 20), kRed);
  EXPECT_EQ(dashed.pixel(3, 20), kGrey);  // dash of 3, gap of 2
  EXPECT_EQ(dashed.pixel(5, 20), kRed);

  Bitmap edged = frame();
  phase = 0;
  // The edge adds one black pixel above and below the width-1 line.
  drawLine(edged.view(), 5, 30, 35, 30, LineStyle{1, false, true}, kRed, phase);
  EXPECT_EQ(edged.pixel(20, 30), kRed);
  EXPECT_EQ(edged.pixel(20, 29), kBlack);
  EXPECT_EQ(edged.pixel(20, 31), kBlack);
  EXPECT_EQ(edged.pixel(20, 32), kGrey);
}

TEST(PointerLocus, DrawsWhileDrawingAndClearsOnErasing) {
  PointerRecord r;
  PointerLocus locus;
  const std::uint8_t red[3] = {255, 0, 0};
  r.setPointerColor(red);
  r.setNormalizedPosition(0.1f, 0.1f);
  // Neither drawing nor erasing keeps no point.
  locus.follow(r);  // neither drawing nor erasing
  EXPECT_EQ(locus.points(), 0u);
  r.setLocusOn(true);
  r.setDrawing(true);
  r.setLocusWidth(4);
  r.setBrokenLine(true);
  for (float x : {0.1f, 0.2f, 0.2f, 0.3f}) {
    r.setNormalizedPosition(x, 0.5f);
    locus.follow(r);
  }
  ASSERT_EQ(locus.strokes().size(), 1u);
  // Four samples with 0.2 repeated leave three points in one stroke, with the style and colour
  // taken from the record.
  EXPECT_EQ(locus.points(), 3u);  // the repeated point is not kept
  EXPECT_EQ(locus.strokes()[0].style.width, 4);
  EXPECT_TRUE(locus.strokes()[0].style.broken);
  EXPECT_EQ(locus.strokes()[0].colour, kRed);
  r.setDrawing(false);
  locus.follow(r);
  r.setDrawing(true);
  locus.follow(r);
  // Drawing turned off and then on starts a second stroke.
  EXPECT_EQ(locus.strokes().size(), 2u);  // a new stroke after a pause
  r.setErasing(true);
  locus.follow(r);
  EXPECT_EQ(locus.points(), 0u);
  EXPECT_TRUE(locus.strokes().empty());
}

TEST(PointerLocus, KeepsAtMostItsCapOfPoints) {
  PointerRecord r;
  PointerLocus locus;
  r.setDrawing(true);
  // kMaxPoints + 500 distinct positions; the count must stop at the cap while the newest point, x
  // = kMaxPoints + 499, is kept.
  for (std::size_t i = 0; i < PointerLocus::kMaxPoints + 500; ++i) {
    r.setNormalizedPosition(static_cast<float>(i), 0);
    locus.follow(r);
  }
  EXPECT_EQ(locus.points(), PointerLocus::kMaxPoints);
  EXPECT_EQ(locus.strokes().back().points.back().x, static_cast<float>(PointerLocus::kMaxPoints + 499));
}

}  // namespace
