/*
 * Creates a device's filter in-process from its class id. If the filter answers
 * IPersistPropertyBag, it is first loaded from a new property bag for the same device, and then
 * asked for the requested interface.
 */
#include "device_moniker.h"

#include "com_ptr.h"
#include "device_property_bag.h"
#include "persist_property_bag.h"
#include "runtime.h"

namespace platform::media {

HRESULT DeviceMoniker::BindToObject(IBindCtx*, IMoniker*, REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  com::ComPtr<IUnknown> object;
  HRESULT hr = CoCreateInstance(_device.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.putVoid());
  if (FAILED(hr)) return hr;
  if (const auto persist = object.as<IPersistPropertyBag>()) {
    com::ComPtr<IPropertyBag> bag;
    hr = BindToStorage(nullptr, nullptr, IID_IPropertyBag, bag.putVoid());
    // If the bag cannot be made or Load fails, the whole bind fails and *ppv stays null.
    if (SUCCEEDED(hr)) hr = persist->Load(bag.get(), nullptr);
    if (FAILED(hr)) return hr;
  }
  return object->QueryInterface(riid, ppv);
}

HRESULT DeviceMoniker::BindToStorage(IBindCtx*, IMoniker*, REFIID riid, void** ppv) {
  return com::newObject<DevicePropertyBag>(riid, ppv, _device);
}

}  // namespace platform::media
