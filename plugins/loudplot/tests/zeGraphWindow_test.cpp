// The graph window on an X display: what redraw puts into the image, the
// series indexes it ignores, and a window whose parent went away. Leaves a
// screenshot, graph_window.png, in the build folder.
#include "zeGraphWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <memory>
#include <set>

#include "gui_app.h"

namespace {

// Each test gets its own application, a 400 x 400 parent and a 320 x 160 graph with range
// -3000..0.
class GraphWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    _app = vz_gui_test::makeApplication();
    _parent = std::make_unique<QWidget>();
    _parent->resize(400, 400);
    _graph = std::make_unique<zeGraphWindow>(_parent.get());
    _graph->setSize(320, 160);
    _graph->setRange(-3000, 0);
  }
  void TearDown() override {
    // The graph goes first so its destructor deletes a canvas that is still alive; the application
    // goes last, after every widget.
    _graph.reset();
    _parent.reset();
    _app.reset();
  }

  // The colours found in one row of the image.
  std::set<QRgb> coloursInRow(int y) const {
    std::set<QRgb> out;
    const QImage& image = _graph->image();
    for (int x = 0; x < image.width(); ++x) out.insert(image.pixel(x, y) & 0xFFFFFF);
    return out;
  }
  QRgb at(int x, int y) const { return _graph->image().pixel(x, y) & 0xFFFFFF; }

  std::unique_ptr<QApplication> _app;
  std::unique_ptr<QWidget> _parent;
  std::unique_ptr<zeGraphWindow> _graph;
};

// These match drawGrid's pens, (0, 100, 0) and (0, 70, 0).
constexpr QRgb kBright = 0x006400;
constexpr QRgb kDim = 0x004600;
constexpr QRgb kBlack = 0x000000;

TEST_F(GraphWindowTest, SeriesWithoutPointsDrawsOnlyTheGrid) {
  _graph->setNumSeries(1);
  _graph->redraw();
  int w = 0, h = 0;
  _graph->getSize(&w, &h);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 160);
  // Vertical lines every 16 pixels, horizontal every 16, every second one brighter.
  EXPECT_EQ(at(0, 5), kBright);
  EXPECT_EQ(at(16, 5), kDim);
  EXPECT_EQ(at(32, 5), kBright);
  EXPECT_EQ(at(5, 16), kDim);
  EXPECT_EQ(at(8, 8), kBlack);
  // Row 8 lies between horizontal lines, so it crosses only the vertical ones and the black
  // between them.
  EXPECT_EQ(coloursInRow(8), (std::set<QRgb>{kBright, kDim, kBlack}));
}

TEST_F(GraphWindowTest, PointsAreDrawnInTheirColourAndBadIndexesIgnored) {
  _graph->setNumSeries(3);
  const uint8_t red[3] = {255, 0, 0};
  _graph->setSeriesColor(1, red);
  // Indexes -1 and 5 lie outside 0..2 and are ignored, so only series 1 turns red.
  _graph->setSeriesColor(-1, red);
  _graph->setSeriesColor(5, red);
  for (int i = 0; i < 50; ++i) {
    _graph->addPoint(1, -1500);
    _graph->addPoint(5, -100);
    _graph->addPoint(-1, -100);
  }
  _graph->redraw();
  // -1500 of -3000..0 lies on row 80.
  EXPECT_TRUE(coloursInRow(80).count(0xFF0000));
  for (int y = 0; y < 160; ++y) {
    if (y == 80) continue;
    EXPECT_FALSE(coloursInRow(y).count(0xFF0000)) << y;
    // Series 0 and 2 get no points, so their default green is never drawn.
    EXPECT_FALSE(coloursInRow(y).count(0x00FF00)) << y;
  }
}

TEST_F(GraphWindowTest, KeptSeriesKeepTheirValuesWhenTheCountGrows) {
  _graph->setNumSeries(1);
  for (int i = 0; i < 20; ++i) _graph->addPoint(0, -1500);
  // Growing from 1 to 4 keeps series 0's points, so its green still shows on row 80.
  _graph->setNumSeries(4);
  _graph->redraw();
  EXPECT_TRUE(coloursInRow(80).count(0x00FF00));
  _graph->clearAll();
  _graph->redraw();
  EXPECT_FALSE(coloursInRow(80).count(0x00FF00));
}

TEST_F(GraphWindowTest, WindowDestroyedByItsParentIsForgotten) {
  // Destroying the parent destroys the canvas and nulls the QPointer; redraw must then return
  // early, and addPoint is ignored because no series exist.
  _parent.reset();
  EXPECT_EQ(_graph->widget(), nullptr);
  _graph->redraw();
  _graph->addPoint(0, 1);
}

TEST_F(GraphWindowTest, Screenshot) {
  const uint8_t colours[3][3] = {{127, 127, 255}, {127, 255, 127}, {255, 127, 127}};
  _graph->setNumSeries(3);
  for (int s = 0; s < 3; ++s) {
    _graph->setSeriesColor(s, colours[s]);
    for (int i = 0; i < 120; ++i) _graph->addPoint(s, -600 * (s + 1) - (i * 37 * (s + 1)) % 700);
  }
  _graph->setStep(100);
  _graph->redraw();
  // Shows the parent and lets it paint, so the grab holds the painted canvas.
  _parent->show();
  QApplication::processEvents();
  const QString file = QString(VZ_TEST_OUTPUT_DIR) + "/graph_window.png";
  ASSERT_TRUE(_graph->widget()->grab().save(file));
}

}  // namespace
