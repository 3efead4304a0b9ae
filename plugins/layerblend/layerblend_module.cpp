// The Layerblend plug-in module: the overlay mixer and its property page.
#include "CLayerblendFilter.h"
#include "layerblend_prop.h"
#include "media_types.h"
#include "module.h"

namespace {

using platform::com::PinInfo;

// Each class the module can create, by name and class id, with the factory that builds it: the
// mixer filter itself and its property page.
const platform::com::ClassEntry kClasses[] = {
    {"Layerblend", CLSID_Layerblend, &platform::com::createInstance<CLayerblendFilter>},
    {"LayerblendProp", CLSID_LayerblendProp, &platform::com::createInstance<CLayerblendProp>},
};

// A pin entry that takes video of any subtype; `output` sets the pin's direction, and every other
// flag is left false.
PinInfo videoPin(const char* name, bool output) {
  return PinInfo{name, false, output, false, false, GUID_NULL, "", {{MEDIATYPE_Video, MEDIASUBTYPE_NULL}}};
}

// The mixer's registration with its four pins in index order: the two video inputs (0 and 1), the
// video output (2) and a stream input of pointer records.
const platform::com::FilterInfo kFilters[] = {
    {CLSID_Layerblend, "Kestova 2-input Video Overlay Mixer", 0x200000,
     {videoPin("Input1", false), videoPin("Input2", false), videoPin("Output", true),
      PinInfo{"Input Pointer", false, false, false, false, GUID_NULL, "", {{MEDIATYPE_Stream, MEDIASUBTYPE_PointerRecord}}}}},
};

}  // namespace

VZ_COM_MODULE(kClasses, kFilters)
