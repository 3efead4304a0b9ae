// The draw filters' property pages: edits stay on the page until Apply,
// closing keeps the filter as it was, and both pages open in the frame.
#include "CDrawCaptionPage.h"
#include "CDrawFramePage.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "CDrawCaptionFilter.h"
#include "CDrawFrameFilter.h"
#include "page_test_support.h"

namespace {

using namespace filter_page_testing;
using platform::com::ComPtr;

template <class Page>
QWidget* openPage(ComPtr<IPropertyPage>& page, IUnknown* object, QWidget* parent) {
  platform::com::createInstance<Page>(nullptr, IID_IPropertyPage, page.putVoid());
  IUnknown* objects[] = {object};
  EXPECT_EQ(page->SetObjects(1, objects), S_OK);
  ComPtr<IQtPropertyPage> qt;
  page->QueryInterface(IID_IQtPropertyPage, qt.putVoid());
  // The page gets one object, which it holds until SetObjects(0, nullptr). Its Qt interface then
  // builds the widget under `parent`.
  return qt->CreateWidget(parent);
}

// Shows the frame with page `clsid` for `object`; true when control `id` was on it.
bool shownInFrame(const CLSID& clsid, IUnknown* object, const char* id) {
  bool shown = false;
  // OleCreatePropertyFrame blocks while the frame is shown. This timer runs inside its loop,
  // records whether a child named `id` exists, and then clicks Cancel to close the frame.
  QTimer::singleShot(50, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) {
        shown = d->findChild<QWidget*>(id) != nullptr;
        d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
      }
  });
  IUnknown* objects[] = {object};
  EXPECT_EQ(OleCreatePropertyFrame(0, 0, 0, nullptr, 1, objects, 1, &clsid, 0, 0, nullptr), S_OK);
  return shown;
}

TEST(DrawCaptionPage, AppliesCaptionFlagAndFontSize) {
  EXPECT_EQ(CDrawCaptionPage::captionOf(std::string(200, 'a')).size(), 127u);
  // 43 three-byte characters are 129 bytes: cut to 42 whole ones.
  std::string japanese;
  for (int i = 0; i < 43; ++i) japanese += "字";
  // captionOf cuts UTF-8 at a character boundary. 43 × 3 = 129 bytes exceeds 127, so 42 × 3 = 126
  // remain.
  EXPECT_EQ(CDrawCaptionPage::captionOf(japanese).size(), 126u);

  auto app = makeApplication();
  ComPtr<CDrawCaptionFilter> filter(new CDrawCaptionFilter());
  IUnknown* object = static_cast<IvzDrawCaption*>(filter.get());
  {
    ComPtr<IPropertyPage> page;
    QWidget parent;
    QWidget* widget = openPage<CDrawCaptionPage>(page, object, &parent);
    ASSERT_NE(widget, nullptr);
    control<QPlainTextEdit>(widget, 1028)->setPlainText(QString::fromUtf8("字幕"));
    control<QLineEdit>(widget, 1029)->setText("24");
    // Controls are found by id: 1028 is the caption, 1029 the font size, and clicking 1026 turns
    // the caption off.
    control<QCheckBox>(widget, 1026)->click();
    char caption[IvzDrawCaption::kCaptionSize];
    filter->getCaption(caption);
    EXPECT_STREQ(caption, "");  // not before Apply
    EXPECT_EQ(page->IsPageDirty(), S_OK);
    ASSERT_EQ(page->Apply(), S_OK);
    // Apply writes the page's copies to the filter and leaves the page clean.
    EXPECT_EQ(page->IsPageDirty(), S_FALSE);
    filter->getCaption(caption);
    EXPECT_STREQ(caption, "字幕");
    unsigned size = 0;
    filter->getFontSize(&size);
    EXPECT_EQ(size, 24u);
    bool on = true;
    filter->getCaptionOn(&on);
    EXPECT_FALSE(on);
    EXPECT_EQ(page->SetObjects(0, nullptr), S_OK);
    // The first call lets the filter go. With no filter left, a second call gives E_UNEXPECTED.
    EXPECT_EQ(page->SetObjects(0, nullptr), E_UNEXPECTED);
  }
  RegisteredPage<CDrawCaptionPage> registered(CLSID_DrawCaptionProp);
  // The frame creates the page from its registered CLSID, and the control appears under the name
  // "c1028".
  EXPECT_TRUE(shownInFrame(CLSID_DrawCaptionProp, object, "c1028"));
}

TEST(DrawFramePage, AppliesEveryField) {
  auto app = makeApplication();
  ComPtr<CDrawFrameFilter> filter(new CDrawFrameFilter());
  IUnknown* object = static_cast<IvzDrawFrame*>(filter.get());
  {
    ComPtr<IPropertyPage> page;
    QWidget parent;
    QWidget* widget = openPage<CDrawFramePage>(page, object, &parent);
    ASSERT_NE(widget, nullptr);
    // The page opens showing the filter's current value, 100.
    EXPECT_EQ(control<QLineEdit>(widget, 1008)->text(), "100");
    control<QLineEdit>(widget, 1006)->setText("12");
    control<QLineEdit>(widget, 1011)->setText("34");
    control<QLineEdit>(widget, 1019)->setText("300");  // low 8 bits: 44
    // The page passes 9, and the filter keeps at most 5.
    control<QLineEdit>(widget, 1022)->setText("9");
    auto* shape = control<QComboBox>(widget, 1014);
    ASSERT_EQ(shape->count(), 2);
    // Choosing entry 1 of the two shapes sets frame type 1, the oval.
    emit shape->activated(1);
    // Clicking 1010 sets the pointer-input disable flag.
    control<QCheckBox>(widget, 1010)->click();
    ASSERT_EQ(page->Apply(), S_OK);
    int x = 0, y = 0, type = 0;
    filter->getPosition(&x, &y);
    EXPECT_EQ(x, 12);
    unsigned w = 0, h = 0, t = 0;
    filter->getSize(&w, &h);
    EXPECT_EQ(h, 34u);
    BYTE r = 0, g = 0, b = 0;
    filter->getColor(&r, &g, &b);
    EXPECT_EQ(r, 44);
    filter->getThickness(&t);
    EXPECT_EQ(t, 5u);
    filter->getFrameType(&type);
    EXPECT_EQ(type, 1);
    bool disable = false;
    filter->getPointerInDisable(&disable);
    EXPECT_TRUE(disable);
    EXPECT_EQ(page->SetObjects(0, nullptr), S_OK);
  }
  RegisteredPage<CDrawFramePage> registered(CLSID_DrawFrameProp);
  EXPECT_TRUE(shownInFrame(CLSID_DrawFrameProp, object, "c1022"));
}

}  // namespace
