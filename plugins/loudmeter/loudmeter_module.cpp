// The plug-in module of the volume indicator: the filter and its page.
#include "filter_factory.h"
#include "CLoudmeterFilter.h"
#include "CLoudmeterPage.h"
#include "module.h"

namespace {

using platform::com::ClassEntry;
using platform::com::FilterInfo;
using platform::com::PinInfo;

// Class factory table: the filter is made through the media-base factory and the page through the
// plain COM factory, each under its own CLSID.
const ClassEntry kClasses[] = {
    {"Loudmeter", CLSID_Loudmeter, &platform::mediabase::createInstance<CLoudmeterFilter>},
    {"LoudmeterProp", CLSID_LoudmeterProp, &platform::com::createInstance<CLoudmeterPage>},
};

// Registration data for the filter: one input and one output pin, both limited to PCM audio.
const FilterInfo kFilters[] = {
    {CLSID_Loudmeter,
     "Kestova Volume Indicator",
     0x200000,
     {PinInfo{"Input", false, false, false, false, GUID_NULL, "Output", {{MEDIATYPE_Audio, MEDIASUBTYPE_PCM}}},
      PinInfo{"Output", false, true, false, false, GUID_NULL, "Input", {{MEDIATYPE_Audio, MEDIASUBTYPE_PCM}}}}},
};

}  // namespace

// Exports both tables as this module's classes and filters.
VZ_COM_MODULE(kClasses, kFilters)
