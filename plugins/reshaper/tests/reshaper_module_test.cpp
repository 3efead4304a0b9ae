// The Reshaper module as the engines meet it: registered by its own entry
// point, the filter and its page made by class id.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "com_ptr.h"
#include "IvzReshaper.h"
#include "property_page.h"
#include "runtime.h"

namespace {

using platform::com::ComPtr;

TEST(ReshaperModule, RegistersAndMakesTheFilterAndItsPage) {
  void* module = dlopen(VZ_RESHAPER_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto reg = reinterpret_cast<HRESULT (*)()>(dlsym(module, "DllRegisterServer"));
  ASSERT_NE(reg, nullptr);
  ASSERT_EQ(reg(), S_OK);
  ComPtr<IvzReshaper> filter;
  ASSERT_EQ(CoCreateInstance(CLSID_Reshaper, nullptr, CLSCTX_INPROC_SERVER, IID_IvzReshaper, filter.putVoid()), S_OK);
  int code = -1;
  filter->getOutputVideoResolution(&code);
  EXPECT_EQ(code, 0);
  filter->getActualInputVideoColor(&code);
  EXPECT_EQ(code, 4);
  CAUUID pages{};
  ASSERT_EQ(filter.as<ISpecifyPropertyPages>()->GetPages(&pages), S_OK);
  EXPECT_EQ(pages.pElems[0], CLSID_ReshaperProp);
  CoTaskMemFree(pages.pElems);
  ComPtr<IPropertyPage> page;
  EXPECT_EQ(CoCreateInstance(CLSID_ReshaperProp, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage, page.putVoid()), S_OK);
}

}  // namespace
