/*
 * Turns each filter entry registered under a category into a device moniker and returns them as
 * one snapshot enumerator, or S_FALSE when the category has none.
 */
#include "system_device_enum.h"

#include "class_registry.h"
#include "device_moniker.h"
#include "snapshot_enum.h"

namespace platform::media {

HRESULT SystemDeviceEnum::CreateClassEnumerator(REFCLSID category, IEnumMoniker** devices, DWORD) {
  if (devices == nullptr) return E_POINTER;
  *devices = nullptr;
  using MonikerEnum = SnapshotEnum<IEnumMoniker, IMoniker>;
  MonikerEnum::Items monikers;
  // Each entry is moved into its moniker.
  for (com::FilterInfo& device : com::enumerateFilters(category)) {
    com::ComPtr<IMoniker> moniker;
    const HRESULT hr = com::newObject<DeviceMoniker>(IID_IMoniker, moniker.putVoid(), std::move(device));
    // One failed moniker abandons the whole enumeration and leaves *devices null.
    if (FAILED(hr)) return hr;
    monikers.push_back(moniker);
  }
  if (monikers.empty()) return S_FALSE;
  // No source is passed, so Reset rewinds this same list rather than reading the entries again.
  return com::newObject<MonikerEnum>(IID_IEnumMoniker, reinterpret_cast<void**>(devices), std::move(monikers));
}

}  // namespace platform::media
