// The format transformer's property page on a filter, and in the frame.
#include "CReshaperPage.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>

#include "page_test_support.h"
#include "CReshaperFilter.h"

namespace {

using namespace filter_page_testing;
using platform::com::ComPtr;

TEST(ReshaperPage, ChangesGoAtOnceDefaultsResetAndCancelRestores) {
  auto app = makeApplication();
  // The filter outlives the inner block, so the page is released before the framed run.
  ComPtr<CReshaperFilter> filter(new CReshaperFilter());
  {
    ComPtr<IPropertyPage> page;
    platform::com::createInstance<CReshaperPage>(nullptr, IID_IPropertyPage, page.putVoid());
    // The page gets the filter through its IvzReshaper interface.
    IUnknown* objects[] = {static_cast<IvzReshaper*>(filter.get())};
    ASSERT_EQ(page->SetObjects(1, objects), S_OK);
    ComPtr<IQtPropertyPage> qt;
    page->QueryInterface(IID_IQtPropertyPage, qt.putVoid());
    QWidget parent;
    QWidget* widget = qt->CreateWidget(&parent);
    // Controls are found by id. Each size combo lists codes 0..16 in order, 17 items.
    auto* inSize = control<QComboBox>(widget, 1003);
    auto* colour = control<QComboBox>(widget, 1005);
    auto* outSize = control<QComboBox>(widget, 1004);
    ASSERT_TRUE(inSize && colour && outSize);
    EXPECT_EQ(inSize->count(), 17);
    // The combos start at the filter's defaults: input 16, colour 4, output 0.
    EXPECT_EQ(inSize->currentIndex(), 16);
    EXPECT_EQ(colour->currentIndex(), 4);
    EXPECT_EQ(outSize->currentIndex(), 0);
    EXPECT_EQ(outSize->itemText(16), QString::fromUtf8("スルー"));
    // A combo change reaches the filter at once; HDTV 1080i is code 13.
    outSize->setCurrentIndex(outSize->findText("HDTV 1080i"));
    colour->setCurrentIndex(1);
    int code = 0;
    filter->getOutputVideoResolution(&code);
    EXPECT_EQ(code, 13);
    EXPECT_EQ(page->IsPageDirty(), S_OK);
    EXPECT_EQ(page->Apply(), S_OK);
    // Button 1002 resets the output to code 0, also reaching the filter at once.
    control<QPushButton>(widget, 1002)->click();  // output Default
    EXPECT_EQ(outSize->currentIndex(), 0);
    filter->getOutputVideoResolution(&code);
    EXPECT_EQ(code, 0);
    // Detaching restores the values last applied (output 13, colour 1), undoing the unapplied
    // reset.
    ASSERT_EQ(page->SetObjects(0, nullptr), S_OK);  // closed: the applied values come back
    filter->getOutputVideoResolution(&code);
    EXPECT_EQ(code, 13);
    filter->getInputVideoColor(&code);
    EXPECT_EQ(code, 1);
  }
  // The page is registered by class id so that a standard property frame can create it.
  RegisteredPage<CReshaperPage> registered(CLSID_ReshaperProp);
  bool shown = false;
  // The frame is modal. The timer runs inside its loop, checks that the colour combo (object name
  // c1005) exists, and presses Cancel to end it.
  QTimer::singleShot(50, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) {
        shown = d->findChild<QComboBox*>("c1005") != nullptr;
        d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
      }
  });
  IUnknown* objects[] = {static_cast<IvzReshaper*>(filter.get())};
  // The frame returns S_OK after Cancel; shown proves the page was built inside it.
  EXPECT_EQ(OleCreatePropertyFrame(0, 0, 0, nullptr, 1, objects, 1, &CLSID_ReshaperProp, 0, 0, nullptr), S_OK);
  EXPECT_TRUE(shown);
}

}  // namespace
