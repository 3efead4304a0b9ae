// The digital clock plug-in module: the source and its property page.
#include "digital_clock_filter.h"
#include "digital_clock_page.h"
#include "filter_factory.h"
#include "media_types.h"
#include "module.h"

namespace {

using platform::com::PinInfo;

// Maps each CLSID to its creator: the filter through the media base's createInstance, the property
// page through the plain COM one.
const platform::com::ClassEntry kClasses[] = {
    {"Digital Clock", CLSID_DigitalClock, &platform::mediabase::createInstance<CDigitalClockFilter>},
    {"DigitalClockProp", CLSID_DigitalClockProp, &platform::com::createInstance<CDigitalClockPage>},
};

// Registers one filter whose single pin, "Output", offers only video in RGB24.
const platform::com::FilterInfo kFilters[] = {
    {CLSID_DigitalClock, "Digital Clock", 0x200000,
     {PinInfo{"Output", false, true, false, false, GUID_NULL, "", {{MEDIATYPE_Video, MEDIASUBTYPE_RGB24}}}}},
};

}  // namespace

VZ_COM_MODULE(kClasses, kFilters)
