// Filters made through a module's class table, as a plug-in makes them.
#include "filter_factory.h"

#include <gtest/gtest.h>

#include "com_ptr.h"
#include "counting_renderer.h"
#include "counting_source.h"
#include "module.h"

namespace {

using namespace platform::mediabase::testing;
using platform::com::ComPtr;

const platform::com::ClassEntry kClasses[] = {
    {"Counting Source", CLSID_CountingSource, &platform::mediabase::createInstance<CCountingSource>},
    {"Counting Renderer", CLSID_CountingRenderer, &platform::mediabase::createInstance<CCountingRenderer>},
};

TEST(FilterFactoryTest, ClassTableMakesFilters) {
  const long before = platform::com::moduleObjectCount();
  for (const auto& entry : kClasses) {
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(platform::com::moduleGetClassObject(kClasses, entry.clsid, IID_IClassFactory, factory.putVoid()), S_OK);
    ComPtr<IBaseFilter> filter;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IBaseFilter, filter.putVoid()), S_OK) << entry.name;
    CLSID clsid{};
    EXPECT_EQ(filter->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, entry.clsid);
    ComPtr<IEnumPins> pins;
    EXPECT_EQ(filter->EnumPins(pins.put()), S_OK);

    // No aggregation, and an interface the filter lacks is refused cleanly.
    ComPtr<IUnknown> aggregated;
    EXPECT_EQ(factory->CreateInstance(filter.get(), IID_IUnknown, aggregated.putVoid()), CLASS_E_NOAGGREGATION);
    ComPtr<IMemAllocator> wrong;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IMemAllocator, wrong.putVoid()), E_NOINTERFACE);
  }
  // Everything made is gone again, so the module may unload.
  EXPECT_EQ(platform::com::moduleObjectCount(), before);
}

}  // namespace
