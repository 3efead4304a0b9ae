// The video extract filter's page sets the region's size.
#include <gtest/gtest.h>

#include <QComboBox>

#include "page_run.h"
#include "video_extract_filter.h"
#include "video_extract_page.h"

namespace {

using platform::com::ComPtr;

TEST(VideoExtractPage, ChoosesTheRegionSize) {
  auto app = filter_page_testing::makeApplication();
  ComPtr<CVideoExtractFilter> filter(new CVideoExtractFilter());
  QWidget parent;
  ownvideo_testing::OpenPage<CVideoExtractPage, IvzVideoExtract> open(filter.get(), &parent);
  ASSERT_NE(open.widget, nullptr);
  auto* size = open.control<QComboBox>("resolution");
  // Seventeen entries, and the index of an entry is the code the filter receives, as the default
  // and Through show.
  EXPECT_EQ(size->count(), 17);
  EXPECT_EQ(size->currentIndex(), CVideoExtractFilter::kDefaultResolution);
  // Through is found by its text, and choosing it stores code 16 on the filter without any Apply.
  size->setCurrentIndex(size->findText("Through"));
  int code = 0;
  filter->getOutputVideoResolution(&code);
  EXPECT_EQ(code, 16);
}

}  // namespace
