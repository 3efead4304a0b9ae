// The Inkset plug-in module: the caption and frame draw filters and their
// property pages.
#include "CDrawCaptionFilter.h"
#include "CDrawCaptionPage.h"
#include "CDrawFrameFilter.h"
#include "CDrawFramePage.h"
#include "media_types.h"
#include "module.h"

namespace {

using platform::com::PinInfo;

// Each entry pairs a name and CLSID with the factory that creates it, for the two filters and
// their two property pages.
const platform::com::ClassEntry kClasses[] = {
    {"DrawCaption", CLSID_DrawCaption, &platform::com::createInstance<CDrawCaptionFilter>},
    {"DrawCaptionProp", CLSID_DrawCaptionProp, &platform::com::createInstance<CDrawCaptionPage>},
    {"DrawFrame", CLSID_DrawFrame, &platform::com::createInstance<CDrawFrameFilter>},
    {"DrawFrameProp", CLSID_DrawFrameProp, &platform::com::createInstance<CDrawFramePage>},
};

// Each filter's CLSID also has a factory in kClasses. The frame filter lists a third pin, "Input
// Pointer", which takes stream samples of subtype MEDIASUBTYPE_PointerRecord.
const platform::com::FilterInfo kFilters[] = {
    {CLSID_DrawCaption, "Kestova Caption Draw Filter", 0x200000,
     {PinInfo{"Input", false, false, false, false, GUID_NULL, "Output", {{MEDIATYPE_Video, GUID_NULL}}},
      PinInfo{"Output", false, true, false, false, GUID_NULL, "Input", {{MEDIATYPE_Video, GUID_NULL}}}}},
    {CLSID_DrawFrame, "Kestova Frame Draw Filter", 0x200000,
     {PinInfo{"Input", false, false, false, false, GUID_NULL, "Output", {{MEDIATYPE_Video, GUID_NULL}}},
      PinInfo{"Output", false, true, false, false, GUID_NULL, "Input", {{MEDIATYPE_Video, GUID_NULL}}},
      PinInfo{"Input Pointer", false, false, false, false, GUID_NULL, "", {{MEDIATYPE_Stream, MEDIASUBTYPE_PointerRecord}}}}},
};

}  // namespace

VZ_COM_MODULE(kClasses, kFilters)
