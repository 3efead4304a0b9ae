// The digital clock's page: edits reach the filter at once; closing without
// Apply puts the saved values back.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include "digital_clock_filter.h"
#include "digital_clock_page.h"
#include "page_run.h"

namespace {

using platform::com::ComPtr;

TEST(DigitalClockPage, EditsReachTheFilterAndCancelRestoresThem) {
  auto app = filter_page_testing::makeApplication();
  HRESULT hr = S_OK;
  ComPtr<CDigitalClockFilter> filter(new CDigitalClockFilter(&hr));
  // The header is set before the page opens, so the field showing it proves the page read from the
  // filter.
  filter->setHeaderString("Kestova");
  QWidget parent;
  ownvideo_testing::OpenPage<CDigitalClockPage, IvzDigitalClock> open(filter.get(), &parent);
  ASSERT_NE(open.widget, nullptr);
  auto* header = open.control<QLineEdit>("header");
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->text(), "Kestova");
  header->setText(QString::fromUtf8("ヘッダ"));
  open.control<QLineEdit>("frameRate")->setText("25");
  // Index 6 in the combo must arrive as resolution code 6.
  open.control<QComboBox>("resolution")->setCurrentIndex(6);
  char text[IvzDigitalClock::kTextBufferSize];
  filter->getHeaderString(text);
  EXPECT_STREQ(text, "ヘッダ");
  int value = 0;
  filter->getFrameRate(&value);
  EXPECT_EQ(value, 25);
  filter->getOutputVideoResolution(&value);
  EXPECT_EQ(value, 6);
  // The frame rate was never changed before the page opened, so restoring it gives back
  // kDefaultFrameRate.
  ASSERT_EQ(open.page->SetObjects(0, nullptr), S_OK);  // closed without Apply
  filter->getHeaderString(text);
  EXPECT_STREQ(text, "Kestova");
  filter->getFrameRate(&value);
  EXPECT_EQ(value, CDigitalClockFilter::kDefaultFrameRate);
}

}  // namespace
