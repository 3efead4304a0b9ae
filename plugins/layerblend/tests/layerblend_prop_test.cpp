// The overlay mixer's property page on a filter: every change reaches the
// filter at once, closing without Apply puts the filter back, and the page
// opens in the property frame.
#include "layerblend_prop.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include "CLayerblendFilter.h"
#include "page_test_support.h"

namespace {

using namespace filter_page_testing;
using platform::com::ComPtr;

class LayerblendPage : public ::testing::Test {
 protected:
  void SetUp() override {
    // The application exists before any widget is made, and TearDown destroys it last.
    app = makeApplication();
    filter = ComPtr<CLayerblendFilter>(new CLayerblendFilter());
    platform::com::createInstance<CLayerblendProp>(nullptr, IID_IPropertyPage, page.putVoid());
    ASSERT_TRUE(page);
    // The filter is passed as IvzLayerblend; the page refuses an object that lacks that interface.
    IUnknown* objects[] = {static_cast<IvzLayerblend*>(filter.get())};
    ASSERT_EQ(page->SetObjects(1, objects), S_OK);
    ComPtr<IQtPropertyPage> qt;
    page->QueryInterface(IID_IQtPropertyPage, qt.putVoid());
    parent = std::make_unique<QWidget>();
    // The widget belongs to the parent, so resetting the parent in TearDown destroys it before the
    // page and the filter.
    widget = qt->CreateWidget(parent.get());
    ASSERT_NE(widget, nullptr);
  }
  void TearDown() override {
    parent.reset();
    page.reset();
    filter.reset();
    app.reset();
  }
  int mask() {
    // Starting at -1 makes a getter that leaves the value untouched show up.
    int m = -1;
    filter->getMask(&m);
    return m;
  }

  std::unique_ptr<QApplication> app;
  ComPtr<CLayerblendFilter> filter;
  ComPtr<IPropertyPage> page;
  std::unique_ptr<QWidget> parent;
  QWidget* widget = nullptr;
};

TEST_F(LayerblendPage, TypingTheFrameRate_SetsEachValue) {
  // Controls are found by their numeric IDs; 1018 is the frame rate field.
  auto* rate = control<QLineEdit>(widget, 1018);
  ASSERT_NE(rate, nullptr);
  EXPECT_EQ(rate->text(), "30");
  rate->clear();
  // Each keystroke reaches the filter: "2" sets 2, and the following "5" sets 25.
  QTest::keyClicks(rate, "2");
  int r = 0;
  filter->getFrameRate(&r);
  EXPECT_EQ(r, 2);
  QTest::keyClicks(rate, "5");
  filter->getFrameRate(&r);
  EXPECT_EQ(r, 25);
  EXPECT_EQ(page->IsPageDirty(), S_OK);
}

TEST_F(LayerblendPage, Checkers_EnableTheGrid) {
  auto* maskBox = control<QComboBox>(widget, 1005);
  auto* gridX = control<QLineEdit>(widget, 1010);
  EXPECT_EQ(maskBox->count(), 3);
  EXPECT_FALSE(gridX->isEnabled());
  // Of the three mask entries, only index 2 enables the grid field and its label; index 1 disables
  // them again.
  maskBox->setCurrentIndex(2);
  EXPECT_TRUE(gridX->isEnabled());
  EXPECT_TRUE(control<QLabel>(widget, 1012)->isEnabled());
  maskBox->setCurrentIndex(1);
  EXPECT_FALSE(gridX->isEnabled());
  // Own time stamps enable the zero and offset controls.
  EXPECT_FALSE(control<QLineEdit>(widget, 1016)->isEnabled());
  // Index 2 of combo 1008 enables the offset field 1016 and the check box 1015.
  control<QComboBox>(widget, 1008)->setCurrentIndex(2);
  EXPECT_TRUE(control<QLineEdit>(widget, 1016)->isEnabled());
  EXPECT_TRUE(control<QCheckBox>(widget, 1015)->isEnabled());
}

TEST_F(LayerblendPage, CloseWithoutApply_RestoresTheFilter) {
  control<QComboBox>(widget, 1005)->setCurrentIndex(2);
  EXPECT_EQ(mask(), 2);
  // Closing means detaching with no objects; without Apply, the mask goes back to 0, the value it
  // had when the page was attached.
  ASSERT_EQ(page->SetObjects(0, nullptr), S_OK);
  EXPECT_EQ(mask(), 0);
  // Once nothing is attached, a second close is refused.
  EXPECT_EQ(page->SetObjects(0, nullptr), E_UNEXPECTED);
}

TEST_F(LayerblendPage, ApplyThenClose_KeepsTheChange) {
  control<QComboBox>(widget, 1005)->setCurrentIndex(1);
  // Apply clears the dirty state, and the close that follows keeps the applied mask 1.
  ASSERT_EQ(page->Apply(), S_OK);
  EXPECT_EQ(page->IsPageDirty(), S_FALSE);
  ASSERT_EQ(page->SetObjects(0, nullptr), S_OK);
  EXPECT_EQ(mask(), 1);
}

TEST_F(LayerblendPage, ObjectWithoutTheInterface_Refused) {
  ComPtr<IPropertyPage> other;
  platform::com::createInstance<CLayerblendProp>(nullptr, IID_IPropertyPage, other.putVoid());
  ComPtr<IUnknown> stream;
  // The object offered is a page object, which lacks IvzLayerblend, so SetObjects gives
  // E_NOINTERFACE.
  platform::com::newObject<CLayerblendProp>(IID_IUnknown, stream.putVoid());
  IUnknown* objects[] = {stream.get()};
  EXPECT_EQ(other->SetObjects(1, objects), E_NOINTERFACE);
}

TEST_F(LayerblendPage, OpensInThePropertyFrame) {
  // The page class is registered for the lifetime of this object, so the property frame can create
  // the page from its class ID.
  RegisteredPage<CLayerblendProp> registered(CLSID_LayerblendProp);
  bool shown = false;
  // The timer fires inside the frame's modal loop. It looks for the visible dialog, checks for the
  // frame rate field by its object name, and presses Cancel so that OleCreatePropertyFrame
  // returns.
  QTimer::singleShot(50, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) {
        shown = d->findChild<QLineEdit*>("c1018") != nullptr;
        d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
      }
  });
  CAUUID pages{};
  ASSERT_EQ(filter->GetPages(&pages), S_OK);
  IUnknown* objects[] = {static_cast<IvzLayerblend*>(filter.get())};
  EXPECT_EQ(OleCreatePropertyFrame(0, 0, 0, nullptr, 1, objects, pages.cElems, pages.pElems, 0, 0, nullptr), S_OK);
  // The caller owns the class ID array from GetPages and frees it with CoTaskMemFree.
  CoTaskMemFree(pages.pElems);
  EXPECT_TRUE(shown);
}

}  // namespace
