/*
 * Drives CBasePropertyPage through its IPropertyPage interface, using a fake widget host and a
 * fake page site. The host is a table of four callbacks installed with setPropertyPageHost. They
 * only record into the global gLog, which the fixture resets, and the embed callback fails for a
 * zero parent window. TestPage hands out the address of an int as its widget and records connect,
 * disconnect and apply calls, while Site keeps the last status flags the page reports. Tests
 * install the host before activating, and the fixture destructor removes it so every test starts
 * without one.
 */
#include "base_property_page.h"

#include <gtest/gtest.h>

#include <string>

#include "com_ptr.h"
#include "runtime.h"

namespace {

using platform::com::ComPtr;
using platform::mediabase::PropertyPageHost;

// Widgets are opaque here: the fake host only counts them.
struct HostLog {
  int embedded = 0;
  int destroyed = 0;
  bool visible = false;
};
HostLog gLog;

const PropertyPageHost kHost = {
    [](QWidget*, HWND parent, const RECT&) {
      ++gLog.embedded;
      // Embedding fails for a zero parent handle, which the failed-embed test uses by activating
      // with parent 0.
      return parent != 0;
    },
    [](QWidget*, bool visible) { gLog.visible = visible; },
    [](QWidget*, const RECT&) {},
    [](QWidget*) { ++gLog.destroyed; },
};

class TestPage : public CBasePropertyPage {
 public:
  TestPage() : CBasePropertyPage("test page", nullptr, "設定") {}
  // The host callbacks never dereference the widget, so the address of any member that lives as
  // long as the page will do.
  QWidget* CreateWidget() override { return reinterpret_cast<QWidget*>(&_widget); }
  HRESULT OnConnect(IUnknown* object) override {
    connected = object;
    return S_OK;
  }
  HRESULT OnDisconnect() override {
    connected = nullptr;
    return S_OK;
  }
  HRESULT OnApplyChanges() override {
    ++applied;
    return S_OK;
  }

  IUnknown* connected = nullptr;
  int applied = 0;

 private:
  int _widget = 0;
};

class Site : public CUnknown, public IPropertyPageSite {
 public:
  Site() : CUnknown("site") {}
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IUnknown || riid == IID_IPropertyPageSite)
      return GetInterface(static_cast<IPropertyPageSite*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
  }
  HRESULT OnStatusChange(DWORD flags) override {
    last = flags;
    return S_OK;
  }
  HRESULT GetLocaleID(LCID*) override { return E_NOTIMPL; }
  HRESULT GetPageContainer(IUnknown**) override { return E_NOTIMPL; }
  DWORD last = 0;
};

class BasePropertyPageTest : public ::testing::Test {
 protected:
  BasePropertyPageTest() {
    gLog = {};
    page = new TestPage();
    // Tests call the interface methods through iface and reach TestPage's recording members
    // through page.
    page->NonDelegatingQueryInterface(IID_IPropertyPage, iface.putVoid());
    site.attach(new Site());
    site->AddRef();
  }
  // Clears the global host so that a test which installed kHost does not pass it on to the next
  // test.
  ~BasePropertyPageTest() override { platform::mediabase::setPropertyPageHost(nullptr); }

  TestPage* page;
  ComPtr<IPropertyPage> iface;
  ComPtr<Site> site;
};

TEST_F(BasePropertyPageTest, Activate_WithoutAHostShowsNothing) {
  const RECT r{0, 0, 10, 10};
  // With no host, Activate fails, and Show then answers E_UNEXPECTED because no page was
  // activated.
  EXPECT_EQ(iface->Activate(1, &r, TRUE), E_FAIL);
  EXPECT_EQ(iface->Show(SW_SHOW), E_UNEXPECTED);
}

TEST_F(BasePropertyPageTest, Lifecycle_ConnectEditApplyDeactivate) {
  platform::mediabase::setPropertyPageHost(&kHost);
  ASSERT_EQ(iface->SetPageSite(site.get()), S_OK);
  IUnknown* object = site.get();
  ASSERT_EQ(iface->SetObjects(1, &object), S_OK);
  EXPECT_EQ(page->connected, object);

  const RECT r{0, 0, 10, 10};
  ASSERT_EQ(iface->Activate(42, &r, TRUE), S_OK);
  EXPECT_EQ(gLog.embedded, 1);
  EXPECT_EQ(iface->Show(SW_SHOW), S_OK);
  EXPECT_TRUE(gLog.visible);

  EXPECT_EQ(iface->IsPageDirty(), S_FALSE);
  // SetDirty reports through the site's OnStatusChange. Apply then calls OnApplyChanges once and
  // makes the page clean again.
  page->SetDirty();
  EXPECT_EQ(site->last, PROPPAGESTATUS_DIRTY);
  EXPECT_EQ(iface->IsPageDirty(), S_OK);
  EXPECT_EQ(iface->Apply(), S_OK);
  EXPECT_EQ(page->applied, 1);
  EXPECT_EQ(iface->IsPageDirty(), S_FALSE);
  EXPECT_EQ(iface->Apply(), S_OK);
  EXPECT_EQ(page->applied, 1) << "nothing to apply when clean";

  PROPPAGEINFO info{};
  ASSERT_EQ(iface->GetPageInfo(&info), S_OK);
  EXPECT_EQ(std::u16string(info.pszTitle), u"設定");
  // The title string belongs to the caller and is freed with CoTaskMemFree.
  CoTaskMemFree(info.pszTitle);

  // Deactivate hands the widget to the host's destroy callback, which counts it.
  EXPECT_EQ(iface->Deactivate(), S_OK);
  EXPECT_EQ(gLog.destroyed, 1);
  // A count of zero objects disconnects the page, so TestPage's connected pointer goes back to
  // null.
  EXPECT_EQ(iface->SetObjects(0, nullptr), S_OK);
  EXPECT_EQ(page->connected, nullptr);
  EXPECT_EQ(iface->SetPageSite(nullptr), S_OK);
}

TEST_F(BasePropertyPageTest, Activate_FailedEmbedLeavesNoWidget) {
  platform::mediabase::setPropertyPageHost(&kHost);
  const RECT r{0, 0, 10, 10};
  // Parent 0 makes the fake embed fail. The widget still reaches the destroy callback, and a later
  // Deactivate finds nothing active.
  EXPECT_EQ(iface->Activate(0, &r, TRUE), E_FAIL);
  EXPECT_EQ(gLog.destroyed, 1);
  EXPECT_EQ(iface->Deactivate(), E_UNEXPECTED);
}

}  // namespace
