// The still picture's page: edits reach the filter; a file that cannot be
// shown is reported on the page.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "page_run.h"
#include "still_picture_filter.h"
#include "still_picture_page.h"

namespace {

using platform::com::ComPtr;

TEST(StillPicturePage, EditsReachTheFilterAndAnUnreadableFileIsShown) {
  // A Qt application object must exist before the page's widgets are built.
  auto app = filter_page_testing::makeApplication();
  HRESULT hr = S_OK;
  ComPtr<CStillPictureFilter> filter(new CStillPictureFilter(&hr));
  QWidget parent;
  ownvideo_testing::OpenPage<CStillPicturePage, IvzStillPicture> open(filter.get(), &parent);
  ASSERT_NE(open.widget, nullptr);
  // The combo box's index is taken as the mode value, and this edit and the click reach the filter
  // at once, before any Apply.
  open.control<QComboBox>("outputMode")->setCurrentIndex(StillPictureFill);
  open.control<QCheckBox>("noise")->click();
  int mode = 0;
  bool noise = false;
  filter->getOutputMode(&mode);
  filter->getNoiseOn(&noise);
  EXPECT_EQ(mode, StillPictureFill);
  EXPECT_TRUE(noise);
  auto* file = open.control<QLineEdit>("filename");
  file->setText("/nonexistent/stillpicture.bmp");
  // Emitting editingFinished is what makes the page take the typed name; it then reports the
  // unreadable file in its status label, yet the name is still stored on the filter.
  emit file->editingFinished();
  EXPECT_FALSE(open.control<QLabel>("status")->text().isEmpty());
  char name[IvzStillPicture::kFilenameBufferSize];
  filter->getFilename(name);
  EXPECT_STREQ(name, "/nonexistent/stillpicture.bmp");
  ASSERT_EQ(open.page->Apply(), S_OK);
  ASSERT_EQ(open.page->SetObjects(0, nullptr), S_OK);  // applied: kept
  // Reading the mode after SetObjects detached the page shows the applied Fill was not undone.
  filter->getOutputMode(&mode);
  EXPECT_EQ(mode, StillPictureFill);
}

}  // namespace
