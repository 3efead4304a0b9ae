// The pointer mixer plug-in module: the filter and its property page. Its
// filter entry lists the first pointer input; more are made as they connect.
#include "filter_factory.h"
#include "media_types.h"
#include "module.h"
#include "pointer_mixer_filter.h"
#include "pointer_mixer_page.h"

namespace {

using platform::com::PinInfo;

const platform::com::ClassEntry kClasses[] = {
    {"PointerMixer", CLSID_PointerMixer, &platform::mediabase::createInstance<CPointerMixerFilter>},
    {"PointerMixerProp", CLSID_PointerMixerProp, &platform::com::createInstance<CPointerMixerPage>},
};

const platform::com::FilterInfo kFilters[] = {
    {CLSID_PointerMixer, "Kestova Pointer Mixer", 0x200000,
     {PinInfo{"Input", false, false, false, false, GUID_NULL, "", {{MEDIATYPE_Video, MEDIASUBTYPE_RGB24}}},
      PinInfo{"Output", false, true, false, false, GUID_NULL, "", {{MEDIATYPE_Video, MEDIASUBTYPE_RGB24}}},
      PinInfo{"Input Pointer", false, false, false, false, GUID_NULL, "",
              {{MEDIATYPE_Stream, MEDIASUBTYPE_PointerRecord}}}}},
};

}  // namespace

VZ_COM_MODULE(kClasses, kFilters)
