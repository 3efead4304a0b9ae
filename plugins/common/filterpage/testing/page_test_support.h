// Helpers for the tests of the video filters' property pages: a class
// factory to register a page in-process, and the page's controls by id.
#pragma once

#include <QApplication>
#include <QWidget>

#include <memory>

#include "com_object.h"
#include "com_ptr.h"
#include "property_frame.h"
#include "runtime.h"

namespace filter_page_testing {

template <class T>
class PageFactory final : public platform::com::ComObject<IClassFactory> {
 public:
  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    return platform::com::createInstance<T>(outer, riid, ppv);
  }
  HRESULT LockServer(BOOL) override { return S_OK; }
};

// Registers page class T under `clsid` for this process; revoked on destruction.
template <class T>
class RegisteredPage {
 public:
  explicit RegisteredPage(const CLSID& clsid) {
    platform::com::ComPtr<IClassFactory> factory;
    platform::com::newObject<PageFactory<T>>(IID_IClassFactory, factory.putVoid());
    _cookie = platform::com::registerLocalClass(clsid, factory.get());
  }
  ~RegisteredPage() { platform::com::revokeLocalClass(_cookie); }
  RegisteredPage(const RegisteredPage&) = delete;
  RegisteredPage& operator=(const RegisteredPage&) = delete;

 private:
  DWORD _cookie = 0;
};

inline std::unique_ptr<QApplication> makeApplication() {
  static int argc = 1;
  static char name[] = "page_test";
  static char* argv[] = {name, nullptr};
  auto app = std::make_unique<QApplication>(argc, argv);
  platform::gui::installPropertyFrame();
  return app;
}

// The control of dialog id `id` ("c1008" ...) in `page`.
template <class T>
T* control(QWidget* page, int id) {
  return page->findChild<T*>(QString("c%1").arg(id));
}

}  // namespace filter_page_testing
