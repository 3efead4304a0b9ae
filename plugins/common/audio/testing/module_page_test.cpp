// A plug-in's property page as a graph-building tool opens it: the filter
// and the page made from the registered module, shown in the property frame.
// Built once per plug-in (VZ_PLUGIN_CLSID, VZ_PAGE_TITLE).
#include <gtest/gtest.h>

#include <QDialog>

#include <dlfcn.h>

#include "com_ptr.h"
#include "gui_app.h"
#include "property_frame.h"
#include "runtime.h"
#include VZ_PLUGIN_HEADER

namespace {

using platform::com::ComPtr;

TEST(ModulePage, OpensFromTheRegisteredModule) {
  void* module = dlopen(VZ_PLUGIN_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto reg = reinterpret_cast<HRESULT (*)()>(dlsym(module, "DllRegisterServer"));
  ASSERT_EQ(reg(), S_OK);

  auto app = vz_gui_test::makeApplication();
  ComPtr<IUnknown> filter;
  ASSERT_EQ(CoCreateInstance(VZ_PLUGIN_CLSID, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, filter.putVoid()), S_OK);
  CAUUID pages{};
  ASSERT_EQ(filter.as<ISpecifyPropertyPages>()->GetPages(&pages), S_OK);
  ASSERT_EQ(pages.cElems, 1u);
  bool shown = false;
  vz_gui_test::whenShown<QDialog>([&shown](QDialog* d) {
    shown = true;
    EXPECT_EQ(d->windowTitle(), QString::fromUtf16(VZ_PAGE_TITLE));
    d->reject();
  });
  IUnknown* objects[] = {filter.get()};
  EXPECT_EQ(OleCreatePropertyFrame(0, 0, 0, nullptr, 1, objects, pages.cElems, pages.pElems, 0, 0, nullptr), S_OK);
  EXPECT_TRUE(shown);
  CoTaskMemFree(pages.pElems);
  filter.reset();
  app.reset();
}

}  // namespace
