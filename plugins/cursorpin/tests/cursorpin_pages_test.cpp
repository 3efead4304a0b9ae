// The three property pages on a sampler: what they read, what typing and
// clicking store, what Apply writes, and the frame showing them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <memory>
#include <string>

#include "com_ptr.h"
#include "CCursorpinBasicPage.h"
#include "CCursorpinExtPage.h"
#include "cursorpin_sampler.h"
#include "CCursorpinUserDataPage.h"
#include "fake_mice.h"
#include "runtime.h"

namespace {

using platform::com::ComPtr;

// A sampler with a reference count, as the filter would be.
class CountedSampler final : public CursorpinSampler {
 public:
  // Both IUnknown and IID_IvzCursorpin hand out the same IvzCursorpin pointer, and success adds a
  // reference that the caller then owns; any other id leaves *ppv null and answers E_NOINTERFACE.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IUnknown || riid == IID_IvzCursorpin) *ppv = static_cast<IvzCursorpin*>(this);
    if (*ppv == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++_refs; }
  // The count starts at 0, so the sampler lives only while someone holds a reference taken through
  // AddRef; the Release that brings it to 0 deletes it.
  ULONG Release() override {
    const ULONG n = --_refs;
    if (n == 0) delete this;
    return n;
  }
  HRESULT GetClassID(CLSID* clsid) override {
    *clsid = CLSID_Cursorpin;
    return S_OK;
  }

 private:
  std::atomic<ULONG> _refs{0};
};

// Stands in for the frame a page reports to, counting how often a page says it has become dirty so
// the tests can see edits reach the site.
class CountingSite final : public platform::com::ComObject<IPropertyPageSite> {
 public:
  HRESULT OnStatusChange(DWORD flags) override {
    // Only the dirty flag is counted; any other status flag is accepted and ignored.
    if (flags & PROPPAGESTATUS_DIRTY) ++dirty;
    return S_OK;
  }
  HRESULT GetLocaleID(LCID* locale) override {
    *locale = 0;
    return S_OK;
  }
  HRESULT GetPageContainer(IUnknown**) override { return E_NOTIMPL; }
  int dirty = 0;
};

// QApplication keeps referring to argc and argv for as long as it lives, so both are static rather
// than locals that would vanish when this function returns.
std::unique_ptr<QApplication> makeApplication() {
  static int argc = 1;
  static char name[] = "cursorpin_pages_test";
  static char* argv[] = {name, nullptr};
  auto app = std::make_unique<QApplication>(argc, argv);
  platform::gui::installPropertyFrame();
  return app;
}

class PagesTest : public ::testing::Test {
 protected:
  // The sampler is created with a count of 0, so the explicit AddRef supplies the one reference
  // the ComPtr gives up later; the same holds for the site.
  void SetUp() override {
    _app = makeApplication();
    filter.attach(new CountedSampler);
    filter->AddRef();
    site.attach(new CountingSite);
    site->AddRef();
  }
  // The page is closed before the members go, so it drops its hold on the filter and the site
  // while both still exist.
  void TearDown() override { closePage(); }

  // Connects a new page of type P and shows its widget.
  template <class P>
  void openPage() {
    // Closing first lets a test reopen a page mid-test. The site is set before the objects so that
    // dirty reports made while the controls are filled reach the CountingSite, and the widget is
    // parented to a fresh host so that closePage deletes it.
    closePage();
    page.attach(new P);
    page->AddRef();
    page->SetPageSite(site.get());
    // Pages are given the object as IvzCursorpin; PagesRefuseObjectsWithoutTheInterface shows that
    // an object without that interface is refused.
    IUnknown* objects[] = {static_cast<IvzCursorpin*>(filter.get())};
    ASSERT_EQ(page->SetObjects(1, objects), S_OK);
    _host = std::make_unique<QWidget>();
    _widget = page->CreateWidget(_host.get());
    ASSERT_NE(_widget, nullptr);
    _host->show();
  }
  // Undoes openPage in reverse: deactivate, drop the objects, drop the site, then release the page
  // and destroy the host along with the widget it owns.
  void closePage() {
    if (!page) return;
    page->Deactivate();
    page->SetObjects(0, nullptr);
    page->SetPageSite(nullptr);
    page.reset();
    _host.reset();
  }
  template <class T>
  T* control(int id) {
    // Controls are found by an object name equal to their decimal id; a miss records a test
    // failure and still returns null.
    T* c = _widget->findChild<T*>(QString::number(id));
    EXPECT_NE(c, nullptr) << "control " << id;
    return c;
  }
  void type(int id, const QString& text) {
    QLineEdit* edit = control<QLineEdit>(id);
    // Selecting everything first makes the typed keys replace the old text, and they pass through
    // the edit's validator as a user's keys would.
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }

  // Constructed before SetUp runs, so the sampler created there lists zero mice.
  FakeMice mice{0};
  ComPtr<CountedSampler> filter;
  ComPtr<CountingSite> site;
  ComPtr<CursorpinPage> page;
  std::unique_ptr<QApplication> _app;
  std::unique_ptr<QWidget> _host;
  QWidget* _widget = nullptr;
};

TEST_F(PagesTest, BasicPage_ShapesColoursAndFractions) {
  filter->setPointerShape(7);
  openPage<CCursorpinBasicPage>();
  // Filling the controls from the filter leaves the page clean.
  EXPECT_EQ(page->IsPageDirty(), S_FALSE);  // filling the controls changes nothing
  auto* shape = control<QComboBox>(1001);
  EXPECT_EQ(shape->currentText(), "No. 7");
  // The first keys are appended to "No. 7"; the select-all and retype that follow leave just "9",
  // which Apply stores as shape 9.
  QTest::keyClicks(shape->lineEdit(), "9");
  shape->lineEdit()->selectAll();
  QTest::keyClicks(shape->lineEdit(), "9");
  // 300 is stored as 44, which is 300 - 256.
  type(1041, "300");                    // r: low 8 bits
  type(1006, "0.12345");                // origin x
  type(1038, "5x0");                    // digits only
  EXPECT_EQ(control<QLineEdit>(1038)->text(), "50");
  EXPECT_EQ(page->IsPageDirty(), S_OK);
  EXPECT_GT(site->dirty, 0);
  // Apply writes the edits and clears the dirty state.
  ASSERT_EQ(page->Apply(), S_OK);
  EXPECT_EQ(page->IsPageDirty(), S_FALSE);
  std::int16_t s = 0;
  std::uint8_t rgb[3] = {};
  float ox = 0, oy = 0;
  std::uint32_t period = 0;
  filter->getPointerShape(&s);
  filter->getPointerColor(rgb);
  filter->getNormalizedOrigin(&ox, &oy);
  filter->getOutputMinimumPeriod(&period);
  EXPECT_EQ(s, 9);
  EXPECT_EQ(rgb[0], 44);
  // The origin returns exactly as typed (0.12345f), not rounded to the three decimals the control
  // shows.
  EXPECT_EQ(ox, 0.12345f);
  EXPECT_EQ(period, 50u);

  // Reopened: shown with three decimals; applying without edits keeps the value.
  openPage<CCursorpinBasicPage>();
  EXPECT_EQ(control<QLineEdit>(1006)->text(), "0.123");
  ASSERT_EQ(page->Apply(), S_OK);
  filter->getNormalizedOrigin(&ox, &oy);
  EXPECT_EQ(ox, 0.12345f);
}

// With no mouse attached, the monitor labels show sixteen zeros and a zero fraction.
TEST_F(PagesTest, BasicPage_MonitorShowsTheRecord) {
  openPage<CCursorpinBasicPage>();
  EXPECT_EQ(control<QLabel>(1020)->text(), QString(16, '0'));
  EXPECT_EQ(control<QLabel>(1033)->text(), "0.000");
}

TEST_F(PagesTest, ExtPage_EnablingFollowsTheChecksAndTheList) {
  openPage<CCursorpinExtPage>();
  // Edit 1046 and list 1049 follow check 1077.
  EXPECT_FALSE(control<QLineEdit>(1046)->isEnabled());
  control<QCheckBox>(1077)->click();
  EXPECT_TRUE(control<QLineEdit>(1046)->isEnabled());
  EXPECT_TRUE(control<QComboBox>(1049)->isEnabled());

  // With check 1076 on, button 1079 is available, but 1078 and edit 1061 stay disabled until the
  // list holds an entry, which clicking 1079 creates.
  control<QCheckBox>(1076)->click();
  EXPECT_TRUE(control<QPushButton>(1079)->isEnabled());
  EXPECT_FALSE(control<QPushButton>(1078)->isEnabled());
  EXPECT_FALSE(control<QLineEdit>(1061)->isEnabled());
  control<QPushButton>(1079)->click();
  EXPECT_TRUE(control<QLineEdit>(1061)->isEnabled());
  auto* list = control<QComboBox>(1060);
  EXPECT_EQ(list->currentText(), QString::fromUtf8("フレーズ:1"));

  // Label 1036 is updated while typing, before any Apply.
  type(1046, "5");
  EXPECT_EQ(control<QLabel>(1036)->text(), "1010000000000000");
}

TEST_F(PagesTest, ExtPage_RemovingKeepsTheCurrentPhraseInsideTheList) {
  filter->setNumPhrases(3);
  for (std::uint32_t i = 0; i < 3; ++i) filter->setPhrase(i, std::to_string(i + 1).c_str());
  filter->setShowPhraseOn(true);
  openPage<CCursorpinExtPage>();
  auto* list = control<QComboBox>(1060);
  ASSERT_EQ(list->count(), 3);
  // setCurrentIndex does not emit activated, so the test emits it as a user's pick would.
  list->setCurrentIndex(2);
  emit list->activated(2);
  control<QPushButton>(1078)->click();
  // Removing the last of three entries (index 2) makes index 1, the new last entry, current, and
  // its text "2" fills edit 1061.
  EXPECT_EQ(list->currentIndex(), 1);  // the second became current
  EXPECT_EQ(control<QLineEdit>(1061)->text(), "2");
  control<QPushButton>(1078)->click();
  control<QPushButton>(1078)->click();
  EXPECT_EQ(list->count(), 0);
  control<QPushButton>(1078)->click();  // nothing left: nothing happens
  // Keys sent to the disabled edit are dropped, so "ignored" reaches no phrase.
  type(1061, "ignored");                // no phrase to store it in
  EXPECT_FALSE(control<QLineEdit>(1061)->isEnabled());
  // A new phrase is added to the now empty list; after Apply the filter holds just that one, with
  // its text and button mask 3.
  control<QPushButton>(1079)->click();
  type(1061, "fresh");
  type(1063, "3");
  ASSERT_EQ(page->Apply(), S_OK);
  std::uint32_t n = 0;
  filter->getNumPhrases(&n);
  ASSERT_EQ(n, 1u);
  char text[128];
  std::uint16_t buttons = 0;
  filter->getPhrase(0, text);
  filter->getPhraseShowButton(0, &buttons);
  EXPECT_STREQ(text, "fresh");
  EXPECT_EQ(buttons, 3);
}

// Stored bytes 'h', 'i', 0, 'x' show as "hi", since the text ends at the first zero byte; 300
// characters are applied as 256 bytes with no room for a terminator, and "ab" as 3 bytes.
TEST_F(PagesTest, UserDataPage_LongTextsKeep256BytesWithoutTerminator) {
  const std::uint8_t hello[6] = {'h', 'i', 0, 'x', 0, 0};
  filter->setUserData(hello, 6);
  openPage<CCursorpinUserDataPage>();
  auto* edit = control<QPlainTextEdit>(1046);
  EXPECT_EQ(edit->toPlainText(), "hi");
  edit->setPlainText(QString(300, 'u'));
  ASSERT_EQ(page->Apply(), S_OK);
  std::uint8_t data[256];
  std::uint32_t length = 0;
  filter->getUserData(data, &length);
  EXPECT_EQ(length, 256u);
  EXPECT_EQ(data[255], 'u');
  edit->setPlainText("ab");
  ASSERT_EQ(page->Apply(), S_OK);
  filter->getUserData(data, &length);
  EXPECT_EQ(length, 3u);  // with the zero byte
}

// The site lacks IvzCursorpin, so the page refuses it, and a page left without objects answers
// E_UNEXPECTED when asked to clear them.
TEST_F(PagesTest, PagesRefuseObjectsWithoutTheInterface) {
  ComPtr<CCursorpinUserDataPage> alone;
  alone.attach(new CCursorpinUserDataPage);
  alone->AddRef();
  IUnknown* objects[] = {site.get()};
  EXPECT_EQ(alone->SetObjects(1, objects), E_NOINTERFACE);
  EXPECT_EQ(alone->SetObjects(0, nullptr), E_UNEXPECTED);
}

// The frame opens the filter's three pages as tabs.
template <class P>
class PageFactory final : public platform::com::ComObject<IClassFactory> {
 public:
  // Creation, aggregation included, goes straight to createInstance for page type P; LockServer
  // has nothing to do and answers S_OK.
  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    return platform::com::createInstance<P>(outer, riid, ppv);
  }
  HRESULT LockServer(BOOL) override { return S_OK; }
};

template <class P>
DWORD registerPage(const CLSID& clsid) {
  ComPtr<IClassFactory> factory;
  // The returned cookie is what revokeLocalClass takes to undo the registration.
  platform::com::newObject<PageFactory<P>>(IID_IClassFactory, factory.putVoid());
  return platform::com::registerLocalClass(clsid, factory.get());
}

TEST_F(PagesTest, TheFrameShowsThreeTabs) {
  const DWORD cookies[] = {registerPage<CCursorpinBasicPage>(CLSID_CursorpinProp),
                           registerPage<CCursorpinExtPage>(CLSID_CursorpinExtProp),
                           registerPage<CCursorpinUserDataPage>(CLSID_CursorpinUserDataProp)};
  const CLSID pages[] = {CLSID_CursorpinProp, CLSID_CursorpinExtProp, CLSID_CursorpinUserDataProp};
  QStringList titles;
  // OleCreatePropertyFrame shows a modal dialog and returns only once it closes, so the checks run
  // from a zero-delay timer inside that dialog's event loop: they read the tab titles of each
  // visible dialog and press OK so the call can return.
  QTimer::singleShot(0, [&titles] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* d = qobject_cast<QDialog*>(w);
      if (d == nullptr || !d->isVisible()) continue;
      auto* tabs = d->findChild<QTabWidget*>();
      for (int i = 0; tabs && i < tabs->count(); ++i) titles << tabs->tabText(i);
      d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    }
  });
  IUnknown* objects[] = {static_cast<IvzCursorpin*>(filter.get())};
  EXPECT_EQ(OleCreatePropertyFrame(0, 0, 0, nullptr, 1, objects, 3, pages, 0, 0, nullptr), S_OK);
  // Registrations are revoked after the frame has returned.
  for (DWORD c : cookies) platform::com::revokeLocalClass(c);
  // The tabs appear in the order of the pages array.
  EXPECT_EQ(titles, (QStringList{QString::fromUtf8("基本設定"), QString::fromUtf8("拡張設定"),
                                 QString::fromUtf8("ユーザデータ")}));
}

}  // namespace
