// The plug-in module: its registration entries and the filter made through
// its class factory.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "class_registry.h"
#include "com_ptr.h"
#include "graph_interfaces.h"
#include "IvzLayerblend.h"
#include "media_types.h"
#include "module.h"
#include "PointerRecord.h"
#include "property_page.h"

namespace {

using platform::com::ComPtr;

TEST(LayerblendModule, RegistersAndMakesTheFilter) {
  // RTLD_NOW resolves every symbol at load, so a module with an unresolved reference fails here.
  void* module = dlopen(VZ_LAYERBLEND_MODULE, RTLD_NOW);
  ASSERT_NE(module, nullptr);
  auto registerServer = reinterpret_cast<HRESULT (*)()>(dlsym(module, "DllRegisterServer"));
  auto getClassObject = reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(dlsym(module, "DllGetClassObject"));
  // Both exports must be present before either one is called.
  ASSERT_TRUE(registerServer && getClassObject);
  // Registration comes first, so the class and filter lookups below can find the entries.
  ASSERT_EQ(registerServer(), S_OK);
  EXPECT_TRUE(platform::com::findClass(CLSID_Layerblend).has_value());
  EXPECT_TRUE(platform::com::findClass(CLSID_LayerblendProp).has_value());
  bool listed = false;
  // Only the entry with the mixer's class ID is checked, and the listed flag makes sure that such
  // an entry exists.
  for (const platform::com::FilterInfo& f : platform::com::enumerateFilters()) {
    if (!(f.clsid == CLSID_Layerblend)) continue;
    listed = true;
    EXPECT_EQ(f.name, "Kestova 2-input Video Overlay Mixer");
    EXPECT_EQ(f.merit, 0x200000u);
    // The pin count is asserted before the pins are indexed.
    ASSERT_EQ(f.pins.size(), 4u);
    EXPECT_EQ(f.pins[0].name, "Input1");
    EXPECT_EQ(f.pins[1].name, "Input2");
    EXPECT_TRUE(f.pins[2].output);
    EXPECT_EQ(f.pins[3].name, "Input Pointer");
    // The fourth pin accepts the pointer record subtype.
    EXPECT_TRUE(f.pins[3].mediaTypes.at(0).subType == MEDIASUBTYPE_PointerRecord);
  }
  EXPECT_TRUE(listed);

  ComPtr<IClassFactory> factory;
  ASSERT_EQ(getClassObject(CLSID_Layerblend, IID_IClassFactory, factory.putVoid()), S_OK);
  ComPtr<IBaseFilter> filter;
  // The factory must make an object that also answers as IvzLayerblend, IPersistStream and
  // ISpecifyPropertyPages.
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IBaseFilter, filter.putVoid()), S_OK);
  auto control = filter.as<IvzLayerblend>();
  ASSERT_TRUE(control);
  int rate = 0;
  control->getFrameRate(&rate);
  // A freshly made filter reports 30 frames per second.
  EXPECT_EQ(rate, 30);
  EXPECT_TRUE(filter.as<IPersistStream>());
  EXPECT_TRUE(filter.as<ISpecifyPropertyPages>());
}

}  // namespace
