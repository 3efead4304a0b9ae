// A fixture for the audio plug-ins' page tests: the page class made creatable
// in this process, a stand-in filter, and the property frame shown for it.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>

#include <memory>

#include "com_object.h"
#include "com_ptr.h"
#include "gui_app.h"
#include "property_frame.h"
#include "runtime.h"

namespace audio_page_test {

template <class Page>
class PageFactory final : public platform::com::ComObject<IClassFactory> {
 public:
  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    return platform::com::createInstance<Page>(outer, riid, ppv);
  }
  HRESULT LockServer(BOOL) override { return S_OK; }
};

// Page: the page class, registered as `pageClsid`; Filter: the stand-in, held
// through its first interface.
template <class Page, const CLSID& pageClsid, class Filter>
class PageFrameTest : public testing::Test {
 protected:
  void SetUp() override {
    _app = vz_gui_test::makeApplication();
    platform::com::ComPtr<IClassFactory> factory;
    platform::com::newObject<PageFactory<Page>>(IID_IClassFactory, factory.putVoid());
    _cookie = platform::com::registerLocalClass(pageClsid, factory.get());
    platform::com::newObject<Filter>(IID_IUnknown, _filter.putVoid());
  }
  void TearDown() override {
    platform::com::revokeLocalClass(_cookie);
    _filter.reset();
    _app.reset();
    EXPECT_EQ(platform::com::moduleObjectCount(), 0) << "the page or the filter was not released";
  }
  // Shows the frame with the page for the stand-in; returns when it closes.
  HRESULT show() {
    IUnknown* objects[] = {_filter.get()};
    return OleCreatePropertyFrame(0, 0, 0, nullptr, 1, objects, 1, &pageClsid, 0, 0, nullptr);
  }
  Filter* filter() { return dynamic_cast<Filter*>(_filter.get()); }
  IUnknown* object() { return _filter.get(); }

  std::unique_ptr<QApplication> _app;
  DWORD _cookie = 0;
  platform::com::ComPtr<IUnknown> _filter;
};

}  // namespace audio_page_test
