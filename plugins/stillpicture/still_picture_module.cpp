// The still picture plug-in module: the source and its property page.
#include "filter_factory.h"
#include "media_types.h"
#include "module.h"
#include "still_picture_filter.h"
#include "still_picture_page.h"

namespace {

using platform::com::PinInfo;

// The filter is made through the media-base factory, the page through the plain COM factory; both
// are keyed by the CLSIDs in IvzStillPicture.h.
const platform::com::ClassEntry kClasses[] = {
    {"Still Picture", CLSID_StillPicture, &platform::mediabase::createInstance<CStillPictureFilter>},
    {"StillPictureProp", CLSID_StillPictureProp, &platform::com::createInstance<CStillPicturePage>},
};

// The registration lists one output pin, "Output", offering RGB24 video.
const platform::com::FilterInfo kFilters[] = {
    {CLSID_StillPicture, "Still Picture", 0x200000,
     {PinInfo{"Output", false, true, false, false, GUID_NULL, "", {{MEDIATYPE_Video, MEDIASUBTYPE_RGB24}}}}},
};

}  // namespace

// Exports both tables as the module's classes and filters.
VZ_COM_MODULE(kClasses, kFilters)
