// The Bulgelens plug-in module: the non-linear zoom and its property page.
#include "CBulgelensFilter.h"
#include "bulgelens_prop.h"
#include "media_types.h"
#include "module.h"

namespace {

using platform::com::PinInfo;

// Class table: a name, a class id and a factory for each creatable class, here the filter and its
// property page.
const platform::com::ClassEntry kClasses[] = {
    {"Bulgelens", CLSID_Bulgelens, &platform::com::createInstance<CBulgelensFilter>},
    {"BulgelensProp", CLSID_BulgelensProp, &platform::com::createInstance<CBulgelensProp>},
};

// Filter registration: two video pins, Input and Output, and an Input Pointer pin that takes
// pointer-record stream samples.
const platform::com::FilterInfo kFilters[] = {
    {CLSID_Bulgelens, "Kestova Non-linear Zooming Filter", 0x200000,
     {PinInfo{"Input", false, false, false, false, GUID_NULL, "", {{MEDIATYPE_Video, MEDIASUBTYPE_NULL}}},
      PinInfo{"Output", false, true, false, false, GUID_NULL, "", {{MEDIATYPE_Video, MEDIASUBTYPE_NULL}}},
      PinInfo{"Input Pointer", false, false, false, false, GUID_NULL, "", {{MEDIATYPE_Stream, MEDIASUBTYPE_PointerRecord}}}}},
};

}  // namespace

// Builds the module from both tables.
VZ_COM_MODULE(kClasses, kFilters)
