// The property frame with test pages: what Apply, OK and Cancel do to the
// pages, the order of the page calls, and the frame without an application.
#include <gtest/gtest.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <cstring>
#include <string>
#include <vector>

#include "com_object.h"
#include "com_ptr.h"
#include "gui_app.h"
#include "property_frame.h"
#include "runtime.h"

namespace {

using namespace platform::com;
using vz_gui_test::whenShown;

// SetUp registers only the first two class ids, so kMissingPage never has a factory and creating
// it fails.
constexpr CLSID kQtPage = guid("{D129388D-DBCC-41AF-8F5C-55E7174C9C96}");
constexpr CLSID kNativePage = guid("{21C0B3C2-87A5-4F4F-BF63-03C94C4DA532}");
constexpr CLSID kMissingPage = guid("{857528CA-511F-49A9-B864-6CD19B5061C1}");

// What the pages saw, in order, for the current test.
std::vector<std::string> calls;
// Apply calls across all pages, and the parent handle last given to Activate. SetUp resets both
// for each test.
int applies = 0;
HWND activatedIn = 0;

// A bare object that the frame hands to each page through SetObjects.
class TestObject final : public ComObject<IUnknown> {};

// A page with a line edit; editing it marks the page dirty.
template <bool Qt>
class TestPage : public ComObject<IPropertyPage, IQtPropertyPage> {
 public:
  // A null site is the frame letting go of the page, logged as "site(null)". The site is kept so
  // that the line edit can report the page dirty.
  HRESULT SetPageSite(IPropertyPageSite* site) override {
    calls.push_back(site ? "site" : "site(null)");
    _site = ComPtr<IPropertyPageSite>(site);
    return S_OK;
  }
  // The Qt page's call order has no "activate" entry, so only the page that refuses
  // IQtPropertyPage is expected to reach here. Its parent is compared with the native tab's window
  // id.
  HRESULT Activate(HWND parent, const RECT*, BOOL) override {
    calls.push_back("activate");
    activatedIn = parent;
    return S_OK;
  }
  HRESULT Deactivate() override {
    calls.push_back("deactivate");
    return S_OK;
  }
  // The title is copied with its terminator into CoTaskMemAlloc memory, as PROPPAGEINFO's caller
  // frees it. The Qt page's title becomes the tab text, and the dialog title when no caption is
  // given.
  HRESULT GetPageInfo(PROPPAGEINFO* info) override {
    calls.push_back("info");
    const std::u16string title = Qt ? u"設定" : u"Native";
    info->pszTitle = static_cast<LPOLESTR>(CoTaskMemAlloc((title.size() + 1) * sizeof(WCHAR)));
    std::memcpy(info->pszTitle, title.c_str(), (title.size() + 1) * sizeof(WCHAR));
    info->size = {320, 120};
    return S_OK;
  }
  // The frame ends by passing 0 objects, which drops the held object so that TearDown's object
  // count can reach zero.
  HRESULT SetObjects(ULONG count, IUnknown** objects) override {
    calls.push_back(count ? "objects(" + std::to_string(count) + ")" : "objects(0)");
    _object = ComPtr<IUnknown>(count ? objects[0] : nullptr);
    return S_OK;
  }
  HRESULT Show(UINT) override { return S_OK; }
  HRESULT Move(const RECT*) override { return S_OK; }
  // S_OK means dirty and S_FALSE means clean, following the page's flag.
  HRESULT IsPageDirty() override { return _dirty ? S_OK : S_FALSE; }
  // Clearing the flag makes a later Apply or OK find the page clean, so "ApplyTwice" counts only
  // one apply.
  HRESULT Apply() override {
    ++applies;
    _dirty = false;
    return S_OK;
  }

  // The edit is named "value" so that edit() can find it. Each text change marks the page dirty
  // and tells the site, which is how the frame comes to enable Apply.
  QWidget* CreateWidget(QWidget* parent) override {
    calls.push_back("widget");
    auto* edit = new QLineEdit(parent);
    edit->setObjectName("value");
    QObject::connect(edit, &QLineEdit::textChanged, [this] {
      _dirty = true;
      _site->OnStatusChange(PROPPAGESTATUS_DIRTY);
    });
    return edit;
  }

 protected:
  bool _dirty = false;
  ComPtr<IPropertyPageSite> _site;
  ComPtr<IUnknown> _object;
};

// The native page does not answer IQtPropertyPage.
class NativePage final : public TestPage<false> {
 public:
  // Refusing IQtPropertyPage makes the frame treat this page as native and activate it in a tab of
  // its own.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IQtPropertyPage) {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    return TestPage<false>::QueryInterface(riid, ppv);
  }
};

template <class T>
class Factory final : public ComObject<IClassFactory> {
 public:
  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    return createInstance<T>(outer, riid, ppv);
  }
  HRESULT LockServer(BOOL) override { return S_OK; }
};

// Returns the registration cookie that revokeLocalClass needs.
template <class T>
DWORD registerPage(const CLSID& clsid) {
  ComPtr<IClassFactory> factory;
  newObject<Factory<T>>(IID_IClassFactory, factory.putVoid());
  return registerLocalClass(clsid, factory.get());
}

class PropertyFrameTest : public ::testing::Test {
 protected:
  // The globals are reset first, because the pages write to them during show.
  void SetUp() override {
    calls.clear();
    applies = 0;
    activatedIn = 0;
    _app = vz_gui_test::makeApplication();
    _cookies = {registerPage<TestPage<true>>(kQtPage), registerPage<NativePage>(kNativePage)};
    newObject<TestObject>(IID_IUnknown, _object.putVoid());
  }
  // The classes are revoked and the object and application released before the check, so any page,
  // site or object still counted was leaked by the frame.
  void TearDown() override {
    for (DWORD c : _cookies) revokeLocalClass(c);
    _object.reset();
    _app.reset();
    EXPECT_EQ(moduleObjectCount(), 0) << "a page, site or object was not released";
  }

  // Passes the one test object, at 30,30. The whenShown callbacks close the dialog, after which
  // this returns the frame's result.
  HRESULT show(std::vector<CLSID> pages, const char16_t* caption = nullptr) {
    IUnknown* objects[] = {_object.get()};
    return OleCreatePropertyFrame(0, 30, 30, caption, 1, objects, static_cast<ULONG>(pages.size()),
                                  pages.data(), 0, 0, nullptr);
  }

  static QPushButton* button(QDialog* d, QDialogButtonBox::StandardButton which) {
    return d->findChild<QDialogButtonBox*>()->button(which);
  }
  static void edit(QDialog* d, int page = 0) {
    d->findChild<QTabWidget*>()->widget(page)->findChild<QLineEdit*>("value")->setText("changed");
  }

  std::unique_ptr<QApplication> _app;
  std::vector<DWORD> _cookies;
  ComPtr<IUnknown> _object;
};

struct ButtonCase {
  const char* name;
  bool edit;
  std::vector<QDialogButtonBox::StandardButton> clicks;
  int applies;
};
void PrintTo(const ButtonCase& c, std::ostream* out) { *out << c.name; }

class FrameButtons : public PropertyFrameTest, public ::testing::WithParamInterface<ButtonCase> {};

// If the clicks leave the dialog open, it is rejected so that show can return and the test does
// not hang.
TEST_P(FrameButtons, AppliesOnlyChangedPagesAndOnlyByApplyOrOk) {
  const ButtonCase& c = GetParam();
  whenShown<QDialog>([&c](QDialog* d) {
    if (c.edit) edit(d);
    for (auto which : c.clicks) button(d, which)->click();
    if (d->isVisible()) {
      ADD_FAILURE() << "still open";
      d->reject();
    }
  });
  EXPECT_EQ(show({kQtPage}), S_OK);
  EXPECT_EQ(applies, c.applies);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameButtons,
    ::testing::Values(ButtonCase{"ApplyThenCancel", true, {QDialogButtonBox::Apply, QDialogButtonBox::Cancel}, 1},
                      // Apply is disabled once applied: a second click does nothing.
                      ButtonCase{"ApplyTwice", true,
                                 {QDialogButtonBox::Apply, QDialogButtonBox::Apply, QDialogButtonBox::Ok}, 1},
                      ButtonCase{"Cancel", true, {QDialogButtonBox::Cancel}, 0},
                      ButtonCase{"Ok", true, {QDialogButtonBox::Ok}, 1},
                      ButtonCase{"OkUnchanged", false, {QDialogButtonBox::Ok}, 0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(PropertyFrameTest, ApplyFollowsTheDirtyReportAndPagesAreCalledInOrder) {
  whenShown<QDialog>([](QDialog* d) {
    EXPECT_EQ(d->windowTitle(), QString::fromUtf16(u"設定"));
    QPushButton* apply = button(d, QDialogButtonBox::Apply);
    EXPECT_FALSE(apply->isEnabled());
    edit(d);
    EXPECT_TRUE(apply->isEnabled());
    d->grab().save(VZ_TEST_OUTPUT_DIR "/frame.png");
    apply->click();
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_EQ(applies, 1);
    button(d, QDialogButtonBox::Cancel)->click();
  });
  EXPECT_EQ(show({kQtPage}), S_OK);
  // The site comes first and its release comes last; "objects(0)" follows "deactivate" when the
  // dialog closes.
  EXPECT_EQ(calls, (std::vector<std::string>{"site", "objects(1)", "info", "widget", "deactivate", "objects(0)",
                                             "site(null)"}));
}

// Of the three ids, the missing one is skipped, leaving two tabs in the order given.
TEST_F(PropertyFrameTest, OneTabPerPage_NativePageActivatedInItsTab_MissingPageLeftOut) {
  whenShown<QDialog>([](QDialog* d) {
    auto* tabs = d->findChild<QTabWidget*>();
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), QString::fromUtf16(u"設定"));
    EXPECT_EQ(tabs->tabText(1), "Native");
    EXPECT_EQ(activatedIn, static_cast<HWND>(tabs->widget(1)->winId()));
    EXPECT_EQ(d->windowTitle(), "Caption");
    edit(d, 0);
    button(d, QDialogButtonBox::Ok)->click();
  });
  EXPECT_EQ(show({kQtPage, kMissingPage, kNativePage}, u"Caption"), S_OK);
  EXPECT_EQ(applies, 1);
  EXPECT_NE(activatedIn, 0u);
}

// A list whose only id is unregistered gives the registration error, and an empty list gives
// E_INVALIDARG. Neither creates a page or shows a dialog.
TEST_F(PropertyFrameTest, NoPageCreatable_AnswersTheErrorWithoutShowing) {
  EXPECT_EQ(show({kMissingPage}), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(show({}), E_INVALIDARG);
  EXPECT_TRUE(calls.empty());
}

// This test runs without the fixture, so no application exists. It registers its own page and
// expects E_FAIL before any page is made.
TEST(PropertyFrameNoApplication, AnswersFailAndCreatesNoPage) {
  ASSERT_EQ(QCoreApplication::instance(), nullptr);
  const DWORD cookie = registerPage<TestPage<true>>(kQtPage);
  calls.clear();
  const CLSID pages[] = {kQtPage};
  EXPECT_EQ(OleCreatePropertyFrame(0, 0, 0, nullptr, 0, nullptr, 1, pages, 0, 0, nullptr), E_FAIL);
  EXPECT_TRUE(calls.empty());
  revokeLocalClass(cookie);
}

}  // namespace
