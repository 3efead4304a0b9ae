// The Reshaper plug-in module: the format transformer and its property page.
#include "media_types.h"
#include "module.h"
#include "CReshaperFilter.h"
#include "CReshaperPage.h"

namespace {

using platform::com::PinInfo;

// The class ids the module can create, each paired with the factory for the filter or its property
// page.
const platform::com::ClassEntry kClasses[] = {
    {"Reshaper", CLSID_Reshaper, &platform::com::createInstance<CReshaperFilter>},
    {"ReshaperProp", CLSID_ReshaperProp, &platform::com::createInstance<CReshaperPage>},
};

// The filter's registration: an input and an output pin, each naming the other, and each taking
// video of any subtype.
const platform::com::FilterInfo kFilters[] = {
    {CLSID_Reshaper, "Kestova Video Format Transformer", 0x200000,
     {PinInfo{"Input", false, false, false, false, GUID_NULL, "Output", {{MEDIATYPE_Video, GUID_NULL}}},
      PinInfo{"Output", false, true, false, false, GUID_NULL, "Input", {{MEDIATYPE_Video, GUID_NULL}}}}},
};

}  // namespace

// Builds the module's exported entry points from the class and filter tables.
VZ_COM_MODULE(kClasses, kFilters)
