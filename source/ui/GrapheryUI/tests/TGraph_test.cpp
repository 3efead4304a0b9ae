// The level graph: its ring of points, where a graph's line lands, the
// grid of the drawing area, and the panel's index rules.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>

#include "TGraphWindow.h"
#include "gui_app.h"
#include "screenshot.h"

namespace {

// GetPoint counts back from the newest point, which is index 0. An index past the stored points or
// below 0 gives kEmpty.
TEST(Graph, RingKeepsThe2048NewestPoints) {
  TGraph g;
  EXPECT_EQ(g.GetPoint(0), TGraph::kEmpty);
  // 2050 points in a ring of 2048 overwrite the two oldest.
  for (int v = 1; v <= 2050; ++v) g.Point(v);
  EXPECT_EQ(g.GetPoint(0), 2050);
  EXPECT_EQ(g.GetPoint(1), 2049);
  EXPECT_EQ(g.GetPoint(2047), 3);  // 1 and 2 were overwritten
  EXPECT_EQ(g.GetPoint(2048), TGraph::kEmpty);
  EXPECT_EQ(g.GetPoint(-1), TGraph::kEmpty);
  // After Clear even index 0 is empty.
  g.Clear();
  EXPECT_EQ(g.GetPoint(0), TGraph::kEmpty);
}

// The graph drawn white into a black 100 x 31 picture, 30 high, range -30..0.
QImage drawn(const TGraph& g, int step, int rangeMin = -30, int rangeMax = 0) {
  // 31 rows, so the bottom edge of the 30-high area, y = 30, is inside the picture.
  QImage image(100, 31, QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter p(&image);
  // In these tests the points are width / step apart: 100 / 10 = 10 and 100 / 2 = 50.
  g.Draw(p, 100, 30, step, rangeMin, rangeMax);
  return image;
}
// Any pixel that is not black counts as drawn.
bool lit(const QImage& image, int x, int y) { return image.pixelColor(x, y) != QColor(Qt::black); }
int litCount(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += lit(image, x, y);
  return n;
}

TEST(Graph, LineRunsFromTheRightEdgeAsFarAsItsPoints) {
  TGraph g;
  g.SetColor(Qt::white);
  // -15 sits halfway through -30..0, so on the 30-high area it is drawn at y = 15.
  for (int i = 0; i < 4; ++i) g.Point(-15);  // 4 points, 10 pixels apart: x = 100, 90, 80, 70
  const QImage image = drawn(g, 10);
  EXPECT_TRUE(lit(image, 99, 15));
  EXPECT_TRUE(lit(image, 70, 15));
  // Nothing is drawn left of the oldest point at x = 70.
  EXPECT_FALSE(lit(image, 69, 15));
  // The flat line is one pixel thick: the rows just above and below it stay dark.
  EXPECT_FALSE(lit(image, 80, 14));
  EXPECT_FALSE(lit(image, 80, 16));
}

TEST(Graph, RangeMaxAtTheTopAndRangeMinAtTheBottom) {
  TGraph g;
  g.SetColor(Qt::white);
  g.Point(0);    // older: top edge
  g.Point(-30);  // newest: bottom edge
  const QImage image = drawn(g, 2);  // 50 pixels apart: (100, 30) to (50, 0)
  // Either of two neighbouring pixels is accepted at each end, since the exact pixels drawn at a
  // line's end can vary.
  EXPECT_TRUE(lit(image, 99, 30) || lit(image, 98, 29));
  EXPECT_TRUE(lit(image, 50, 0) || lit(image, 51, 0) || lit(image, 51, 1));
  // (75, 15) is the middle of the diagonal; (75, 5) lies off it.
  EXPECT_TRUE(lit(image, 75, 15));
  EXPECT_FALSE(lit(image, 75, 5));
}

TEST(Graph, DrawsNothingWhereNothingCanBeDrawn) {
  TGraph g;
  g.SetColor(Qt::white);
  EXPECT_EQ(litCount(drawn(g, 10)), 0) << "empty graph";
  g.Point(-15);
  EXPECT_EQ(litCount(drawn(g, 10)), 0) << "one point is no line";
  g.Point(-15);
  EXPECT_GT(litCount(drawn(g, 10)), 0);
  // A step of 0 or below, or a range with equal ends, draws nothing even with points present.
  EXPECT_EQ(litCount(drawn(g, 0)), 0) << "step 0";
  EXPECT_EQ(litCount(drawn(g, -3)), 0) << "negative step";
  EXPECT_EQ(litCount(drawn(g, 10, 5, 5)), 0) << "empty range";
  TGraph silence;
  silence.SetColor(Qt::white);
  for (int i = 0; i < 3; ++i) silence.Point(-100);  // -100 dB lies below the area
  EXPECT_EQ(litCount(drawn(silence, 10)), 0);
  TGraph extreme;
  extreme.SetColor(Qt::white);
  // The extreme values and the full int range test only that Draw runs. The range alone spans more
  // than an int holds.
  extreme.Point(INT_MIN);
  extreme.Point(INT_MAX - 1);
  drawn(extreme, 1, INT_MIN, INT_MAX);  // no overflow (UBSan watches)
}

using GraphWindow = vz_gui_test::AppTest;

// A new panel starts with step 100 and range 0..100. The two SetNumGraph calls leave three graphs.
TEST_F(GraphWindow, IgnoresGraphIndexesOutsideItsList) {
  TGraphWindow w;
  EXPECT_EQ(w.GetStep(), 100);
  EXPECT_EQ(w.GetRangeMin(), 0);
  EXPECT_EQ(w.GetRangeMax(), 100);
  w.SetNumGraph(2);
  w.SetNumGraph(1);
  EXPECT_EQ(w.GetNumGraph(), 3);
  EXPECT_EQ(w.GetGraphColor(0), QColor(0, 255, 0));
  w.SetGraphColor(1, Qt::red);
  // Index 3 is past the list, so setting its color does nothing and reading it gives black.
  w.SetGraphColor(3, Qt::blue);
  EXPECT_EQ(w.GetGraphColor(1), QColor(Qt::red));
  EXPECT_EQ(w.GetGraphColor(3), QColor(0, 0, 0));
  w.PointGraph(0, 5);
  // Out-of-range indexes are ignored by PointGraph and ClearGraph as well.
  w.PointGraph(3, 5);
  w.PointGraph(-1, 5);
  EXPECT_EQ(w.GetGraph(0)->GetPoint(0), 5);
  w.ClearGraph(9);
  w.ClearGraph(0);
  EXPECT_EQ(w.GetGraph(0)->GetPoint(0), TGraph::kEmpty);
}

TEST_F(GraphWindow, DrawsTheGridAndFillsThePanel) {
  TGraphWindow w;
  w.resize(320, 240);
  w.show();
  // The drawing control fills the whole panel.
  EXPECT_EQ(w.GetControl()->geometry(), QRect(0, 0, 320, 240));
  const QImage image = w.grab().toImage();
  const QColor even(0, 0x80, 0), odd(0, 0x46, 0);
  EXPECT_EQ(image.pixelColor(0, 5), even);   // column 0
  // 20 grid columns on 320 pixels are 16 pixels wide. The 10 rows on 240 pixels are 24 high.
  // Columns and rows alternate between two greens, with black between the lines.
  EXPECT_EQ(image.pixelColor(16, 5), odd);   // column 1 (320 / 20)
  EXPECT_EQ(image.pixelColor(32, 5), even);
  EXPECT_EQ(image.pixelColor(5, 24), odd);   // row 1 (240 / 10)
  EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::black));
  // After a resize, the control follows once events are processed.
  w.resize(200, 100);
  QCoreApplication::processEvents();
  EXPECT_EQ(w.GetControl()->size(), QSize(200, 100));
}

TEST_F(GraphWindow, Screenshot) {
  TGraphWindow w;
  w.resize(368, 224);
  w.SetRangeMin(-30);
  w.SetRangeMax(0);
  // Sixty points at this step span less than the full width.
  w.SetStep(81);
  w.SetNumGraph(2);
  w.SetGraphColor(0, Qt::white);
  w.SetGraphColor(1, QColor(255, 127, 127));
  for (int i = 0; i < 60; ++i) {  // fewer points than the width holds
    w.PointGraph(0, static_cast<int>(-15 + 10 * std::sin(i / 6.0)));
    w.PointGraph(1, static_cast<int>(-20 + 6 * std::cos(i / 4.0)));
  }
  w.show();
  saveScreenshot(&w, "level_graph");
}

}  // namespace
