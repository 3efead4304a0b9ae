// The video extract plug-in module: the filter and its property page.
#include "filter_factory.h"
#include "media_types.h"
#include "module.h"
#include "PointerRecord.h"
#include "video_extract_filter.h"
#include "video_extract_page.h"

namespace {

using platform::com::PinInfo;

// The filter is made through the media base's createInstance, the property page through the COM
// one.
const platform::com::ClassEntry kClasses[] = {
    {"VideoExtract", CLSID_VideoExtract, &platform::mediabase::createInstance<CVideoExtractFilter>},
    {"VideoExtractProp", CLSID_VideoExtractProp, &platform::com::createInstance<CVideoExtractPage>},
};

// The three pins are listed in GetPin's order: video input, video output, pointer input.
const platform::com::FilterInfo kFilters[] = {
    {CLSID_VideoExtract, "Kestova Video Extract Filter", 0x200000,
     {PinInfo{"Input", false, false, false, false, GUID_NULL, "", {{MEDIATYPE_Video, MEDIASUBTYPE_RGB24}}},
      PinInfo{"Output", false, true, false, false, GUID_NULL, "", {{MEDIATYPE_Video, MEDIASUBTYPE_RGB24}}},
      PinInfo{"Input Pointer", false, false, false, false, GUID_NULL, "",
              {{MEDIATYPE_Stream, MEDIASUBTYPE_PointerRecord}}}}},
};

}  // namespace

// The macro exports both tables as the module's classes and filter registrations.
VZ_COM_MODULE(kClasses, kFilters)
