/*
 * Loads a plug-in module, runs its DllRegisterServer, creates the filter by class id and opens its
 * single property page in the property frame, checking the dialog's title.
 */
#include "module_page_check.h"

#include <gtest/gtest.h>

#include <QDialog>

#include <dlfcn.h>

#include "com_ptr.h"
#include "gui_app.h"
#include "property_frame.h"
#include "property_page.h"
#include "runtime.h"

namespace vz_audio_test {

using platform::com::ComPtr;

void expectModulePageOpens(const char* module, REFCLSID clsid, const char16_t* title) {
  void* handle = dlopen(module, RTLD_NOW | RTLD_LOCAL);
  // An ASSERT failure returns from this helper only, not from the calling test.
  ASSERT_NE(handle, nullptr) << dlerror();
  auto reg = reinterpret_cast<HRESULT (*)()>(dlsym(handle, "DllRegisterServer"));
  ASSERT_NE(reg, nullptr);
  ASSERT_EQ(reg(), S_OK);

  auto app = vz_gui_test::makeApplication();
  ComPtr<IUnknown> filter;
  ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, filter.putVoid()), S_OK);
  CAUUID pages{};
  ASSERT_EQ(filter.as<ISpecifyPropertyPages>()->GetPages(&pages), S_OK);
  ASSERT_EQ(pages.cElems, 1u);
  bool shown = false;
  // The frame blocks until its dialog closes, so the dialog is rejected inside the callback to let
  // OleCreatePropertyFrame return.
  vz_gui_test::whenShown<QDialog>([&shown, title](QDialog* d) {
    shown = true;
    EXPECT_EQ(d->windowTitle(), QString::fromUtf16(title));
    d->reject();
  });
  IUnknown* objects[] = {filter.get()};
  EXPECT_EQ(OleCreatePropertyFrame(0, 0, 0, nullptr, 1, objects, pages.cElems, pages.pElems, 0, 0, nullptr), S_OK);
  EXPECT_TRUE(shown);
  CoTaskMemFree(pages.pElems);
  filter.reset();
  app.reset();
}

}  // namespace vz_audio_test
