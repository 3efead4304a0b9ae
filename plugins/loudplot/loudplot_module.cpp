// The plug-in module of the volume graph: the filter and its page. The filter
// entry lists no pins: they exist only at run time.
#include "filter_factory.h"
#include "CLoudplotFilter.h"
#include "CLoudplotPage.h"
#include "module.h"

namespace {

const platform::com::ClassEntry kClasses[] = {
    {"Loudplot", CLSID_Loudplot, &platform::mediabase::createInstance<CLoudplotFilter>},
    {"LoudplotProp", CLSID_LoudplotProp, &platform::com::createInstance<CLoudplotPage>},
};

const platform::com::FilterInfo kFilters[] = {
    {CLSID_Loudplot, "Kestova Volume Graph", 0x200000, {}},
};

}  // namespace

VZ_COM_MODULE(kClasses, kFilters)
