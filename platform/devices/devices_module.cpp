// vzdevices.so: the video and audio renderers and the device entries.
#include "audio_renderer.h"
#include "device_registration.h"
#include "filter_factory.h"
#include "video_renderer.h"

namespace {

using platform::devices::CVideoRenderer;

// The renderer with its own CLSID, so the filter reports the class it was created as.
class CDefaultVideoRenderer : public CVideoRenderer {
 public:
  explicit CDefaultVideoRenderer(HRESULT* phr) : CVideoRenderer(phr, OutputEnum::Auto, CLSID_VideoRendererDefault) {}
};

// The same renderer under the plain Video Renderer CLSID.
class CPlainVideoRenderer : public CVideoRenderer {
 public:
  explicit CPlainVideoRenderer(HRESULT* phr) : CVideoRenderer(phr, OutputEnum::Auto, CLSID_VideoRenderer) {}
};

// One table serves class-object lookup, registering and unregistering. Capture classes are absent,
// so their device entries are skipped on registering.
const platform::com::ClassEntry kClasses[] = {
    {"Default Video Renderer", CLSID_VideoRendererDefault,
     &platform::mediabase::createInstance<CDefaultVideoRenderer>},
    {"Video Renderer", CLSID_VideoRenderer, &platform::mediabase::createInstance<CPlainVideoRenderer>},
    {"Audio Renderer", CLSID_AlsaAudioRenderer,
     &platform::mediabase::createInstance<platform::devices::CAudioRenderer>},
};

// Its address lies inside this shared object, which lets modulePathOf find the module's file.
const char gModuleAnchor = 0;

}  // namespace

VZ_COM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  return platform::com::moduleGetClassObject(kClasses, clsid, riid, ppv);
}
VZ_COM_EXPORT HRESULT DllCanUnloadNow() { return platform::com::moduleCanUnloadNow(); }
VZ_COM_EXPORT HRESULT DllRegisterServer() {
  // Registers the classes and renderers against this module's own file, then the device entries
  // found now.
  return platform::devices::registerDevicesModule(kClasses, platform::com::modulePathOf(&gModuleAnchor));
}
// Removes this module's device entries and its classes together.
VZ_COM_EXPORT HRESULT DllUnregisterServer() { return platform::devices::unregisterDevicesModule(kClasses); }
