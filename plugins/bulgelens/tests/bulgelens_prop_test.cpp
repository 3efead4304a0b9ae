// The zoom's property page on a filter.
#include "bulgelens_prop.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "CBulgelensFilter.h"
#include "page_test_support.h"

namespace {

using namespace filter_page_testing;
using platform::com::ComPtr;

TEST(BulgelensPage, SizesMaskAndFrame) {
  // The widgets and the property frame need a Qt application for the whole test.
  auto app = makeApplication();
  ComPtr<CBulgelensFilter> filter(new CBulgelensFilter());
  {
    ComPtr<IPropertyPage> page;
    platform::com::createInstance<CBulgelensProp>(nullptr, IID_IPropertyPage, page.putVoid());
    // The page reaches the filter through its IvzBulgelens interface.
    IUnknown* objects[] = {static_cast<IvzBulgelens*>(filter.get())};
    ASSERT_EQ(page->SetObjects(1, objects), S_OK);
    ComPtr<IQtPropertyPage> qt;
    page->QueryInterface(IID_IQtPropertyPage, qt.putVoid());
    QWidget parent;
    QWidget* widget = qt->CreateWidget(&parent);
    auto* sizes = control<QComboBox>(widget, 1004);
    // One entry for each output size code.
    ASSERT_EQ(sizes->count(), 16);
    sizes->setCurrentIndex(sizes->findText("SDTV 480i"));
    int code = 0;
    filter->getOutputVideoResolution(&code);
    // Picking an entry writes its code to the filter at once: "SDTV 480i" is code 15.
    EXPECT_EQ(code, 15);
    // A mask width typed as 0 is ignored by the filter.
    control<QLineEdit>(widget, 1010)->setText("0");
    int w = 0, h = 0;
    filter->getMaskSize(&w, &h);
    EXPECT_EQ(w, 128);
    control<QLineEdit>(widget, 1010)->setText("64");
    filter->getMaskSize(&w, &h);
    EXPECT_EQ(w, 64);
    // Closing the page without Apply puts back the values the filter held when the page opened:
    // code 0 and width 128.
    ASSERT_EQ(page->SetObjects(0, nullptr), S_OK);  // closed without Apply
    filter->getOutputVideoResolution(&code);
    EXPECT_EQ(code, 0);
    filter->getMaskSize(&w, &h);
    EXPECT_EQ(w, 128);
  }
  // Registers the page's class, so OleCreatePropertyFrame can create it by CLSID.
  RegisteredPage<CBulgelensProp> registered(CLSID_BulgelensProp);
  bool shown = false;
  // The frame is modal, so the check runs from a timer inside its loop. The timer confirms the
  // open dialog holds the size combo box "c1004" and then clicks Cancel so the call returns.
  QTimer::singleShot(50, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) {
        shown = d->findChild<QComboBox*>("c1004") != nullptr;
        d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
      }
  });
  IUnknown* objects[] = {static_cast<IvzBulgelens*>(filter.get())};
  // One object and one page, with no parent window.
  EXPECT_EQ(OleCreatePropertyFrame(0, 0, 0, nullptr, 1, objects, 1, &CLSID_BulgelensProp, 0, 0, nullptr), S_OK);
  EXPECT_TRUE(shown);
}

}  // namespace
