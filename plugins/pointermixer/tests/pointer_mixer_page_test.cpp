// The pointer mixer's page: window and sizes reach the filter; the shapes
// are listed.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>

#include "page_run.h"
#include "pointer_mixer_filter.h"
#include "pointer_mixer_page.h"

namespace {

using platform::com::ComPtr;

// Each edit reaches the filter as it happens, with no Apply: once the three texts are set, the
// getters already answer 640, 480.5 and 32, and the half pixel shows that the height is read as a
// float and not rounded. Detaching the page without Apply then brings the width back to 0.
TEST(PointerMixerPage, WindowAndSizesReachTheFilter) {
  auto app = filter_page_testing::makeApplication();
  ComPtr<CPointerMixerFilter> filter(new CPointerMixerFilter());
  filter->setPointerShapeOrigin(2, 3, 4);
  QWidget parent;
  ownvideo_testing::OpenPage<CPointerMixerPage, IvzPointerMixer> open(filter.get(), &parent);
  ASSERT_NE(open.widget, nullptr);
  auto* shapes = open.control<QListWidget>("shapes");
  ASSERT_EQ(shapes->count(), 6);
  // The origin (3, 4) set on shape 2 before the page opens appears in that shape's list entry,
  // written as "index: name (x, y)".
  EXPECT_EQ(shapes->item(2)->text(), "2: Circle (3, 4)");
  open.control<QLineEdit>("windowWidth")->setText("640");
  open.control<QLineEdit>("windowHeight")->setText("480.5");
  open.control<QLineEdit>("shapeSize")->setText("32");
  float w = 0, h = 0;
  filter->getWindowSize(&w, &h);
  EXPECT_EQ(w, 640.0f);
  EXPECT_EQ(h, 480.5f);
  int size = 0;
  filter->getShapeSize(&size);
  EXPECT_EQ(size, 32);
  // SetObjects(0, nullptr) detaches the page, and the filter returns to the window size it held
  // before the page edited it.
  ASSERT_EQ(open.page->SetObjects(0, nullptr), S_OK);  // closed without Apply
  filter->getWindowSize(&w, &h);
  EXPECT_EQ(w, 0.0f);
}

}  // namespace
