// Rows of panels that wrap at the scroll box's width, and the scroll box
// they live in: its range follows the panels, a scrolled box keeps them in
// their places, and a narrower box reflows them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>

#include <memory>
#include <vector>

#include "gui_app.h"
#include "video_panels.h"
#include "vzFlowLayout.h"

namespace {

struct Placement {
  const char* what;
  int width;                   // the box's outer width
  std::vector<QSize> panels;   // in order
  std::vector<QPoint> places;  // expected
  QSize extent;
};

class FlowLayout : public vz_gui_test::AppTest {};

TEST_F(FlowLayout, PlacesPanelsInRowsThatWrap) {
  const Placement cases[] = {
      {"three 100 x 100 in 300: the third wraps (235 + 100 + 15 > 300)",
       300,
       {{100, 100}, {100, 100}, {100, 100}},
       {{15, 15}, {125, 15}, {15, 125}},
       {225, 225}},
      {"exactly fitting: 15 + 100 + 10 + 100 + 15 = 240", 240, {{100, 100}, {100, 100}}, {{15, 15}, {125, 15}}, {225, 115}},
      {"one pixel short wraps", 239, {{100, 100}, {100, 100}}, {{15, 15}, {15, 125}}, {115, 225}},
      {"a panel wider than the box stays first in its row", 200, {{400, 50}}, {{15, 15}}, {415, 65}},
      {"a wide panel after another starts its own row", 200, {{50, 50}, {400, 50}, {50, 50}},
       {{15, 15}, {15, 75}, {15, 135}}, {415, 185}},
      {"the next row starts 10 below the row's tallest",
       300,
       {{100, 60}, {100, 146}, {100, 100}},
       {{15, 15}, {125, 15}, {15, 171}},
       {225, 271}},
      {"no panels", 300, {}, {}, {0, 0}},
  };
  const vzFlowLayout layout;
  for (const Placement& c : cases) {
    std::vector<std::unique_ptr<QWidget>> owned;
    std::vector<QWidget*> panels;
    for (QSize size : c.panels) {
      owned.push_back(std::make_unique<QWidget>());
      owned.back()->resize(size);
      panels.push_back(owned.back().get());
    }
    EXPECT_EQ(layout.place(panels, c.width), c.extent) << c.what;
    for (std::size_t i = 0; i < panels.size(); ++i) EXPECT_EQ(panels[i]->pos(), c.places[i]) << c.what << ", " << i;
  }
}

class ScrollBox : public vz_gui_test::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    box = std::make_unique<VideoScrollBox>(nullptr);
    box->setOnResize([this] { layout.layout(*box); });
    box->resize(300, 200);
    box->show();
    for (int i = 0; i < 6; ++i) {
      auto* panel = new VideoPanel("239.1.1." + QString::number(i), box->contents());
      box->append(panel);
    }
    layout.layout(*box);
    QApplication::processEvents();
  }
  void TearDown() override {
    box.reset();
    AppTest::TearDown();
  }
  // Where panel i shows in the box's visible area.
  QPoint shown(int i) const { return box->panel(i)->mapTo(box->viewport(), QPoint(0, 0)); }

  vzFlowLayout layout;
  std::unique_ptr<VideoScrollBox> box;
};

TEST_F(ScrollBox, TheRangeFollowsThePanelsAndAScrolledBoxKeepsThemInPlace) {
  // Two 100 x 100 panels a row, three rows: 15 + 3 x 100 + 2 x 10 + 15 high.
  EXPECT_EQ(box->contents()->height(), 350);
  EXPECT_EQ(shown(0), QPoint(15, 15));
  EXPECT_EQ(shown(5), QPoint(125, 235));
  box->verticalScrollBar()->setValue(40);
  QApplication::processEvents();
  EXPECT_EQ(shown(0), QPoint(15, -25));  // the first row, 40 pixels up
  layout.layout(*box);                   // a layout while scrolled changes nothing
  EXPECT_EQ(shown(0), QPoint(15, -25));
  EXPECT_EQ(shown(2), QPoint(15, 85));
}

TEST_F(ScrollBox, RowsReflowWhenTheBoxIsResized) {
  box->resize(600, 200);  // five a row
  QApplication::processEvents();
  EXPECT_EQ(shown(4), QPoint(455, 15));
  EXPECT_EQ(shown(5), QPoint(15, 125));
  box->resize(130, 200);  // one a row
  QApplication::processEvents();
  for (int i = 0; i < 6; ++i) EXPECT_EQ(box->panel(i)->pos(), QPoint(15, 15 + 110 * i)) << i;
}

TEST_F(ScrollBox, RemovingAPanelMovesTheLaterOnesDown) {
  VideoPanel* third = box->panel(2);
  ASSERT_TRUE(box->remove(1));
  EXPECT_EQ(box->panels().size(), 5u);
  EXPECT_EQ(box->panel(1), third);
  EXPECT_EQ(box->indexOf(third), 1);
  EXPECT_FALSE(box->remove(5));
  EXPECT_FALSE(box->remove(-1));
  EXPECT_EQ(box->panel(5), nullptr);
}

}  // namespace
