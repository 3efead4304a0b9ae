// The plug-in module of the audio mixer: the filter only (it has no page).
#include "filter_factory.h"
#include "module.h"
#include "CSoundmergeFilter.h"

namespace {

using platform::com::ClassEntry;
using platform::com::FilterInfo;
using platform::com::PinInfo;

// The filter's class entry, created through the media base's factory template.
const ClassEntry kClasses[] = {
    {"Soundmerge", CLSID_Soundmerge, &platform::mediabase::createInstance<CSoundmergeFilter>},
};

// The registration data for the filter: its class id, a display name, a numeric value, and three
// PCM audio pins, the second of which is an output.
const FilterInfo kFilters[] = {
    {CLSID_Soundmerge,
     "Kestova Audio Mixer",
     0x200000,
     {PinInfo{"Input", false, false, false, false, GUID_NULL, "Output", {{MEDIATYPE_Audio, MEDIASUBTYPE_PCM}}},
      PinInfo{"Output", false, true, false, false, GUID_NULL, "Input", {{MEDIATYPE_Audio, MEDIASUBTYPE_PCM}}},
      PinInfo{"Input Audio", false, false, false, false, GUID_NULL, "", {{MEDIATYPE_Audio, MEDIASUBTYPE_PCM}}}}},
};

}  // namespace

// Exports the class and filter tables as the module's entry points.
VZ_COM_MODULE(kClasses, kFilters)
