// Reaches the process-wide platform state from inside another shared object.
// Built twice: as a plug-in module (loaded with dlopen and local symbols, like
// every plug-in) and as a shared library linked like ours.
#include "message_box.h"
#include "module.h"
#include "property_page.h"
#include "runtime.h"
#include "settings_store.h"

VZ_COM_EXPORT int vzProbeMessageBox(const char* text) {
  return static_cast<int>(platform::messageBox(text, "Probe", platform::MessageBoxButtons::AbortRetryIgnore));
}

VZ_COM_EXPORT const void* vzProbeSettingsStore() { return &platform::settings::Store::instance(); }

VZ_COM_EXPORT unsigned vzProbeInitCount() { return platform::com::threadInitCount(); }

VZ_COM_EXPORT HRESULT vzProbeCreate(const CLSID* clsid) {
  IUnknown* object = nullptr;
  const HRESULT hr = CoCreateInstance(*clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object));
  if (object) object->Release();
  return hr;
}

VZ_COM_EXPORT HRESULT vzProbePropertyFrame() {
  return OleCreatePropertyFrame(0, 0, 0, nullptr, 0, nullptr, 0, nullptr, 0, 0, nullptr);
}
