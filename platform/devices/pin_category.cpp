/*
 * Answers the pin-category property as IKsPropertySet does. The set and property are checked
 * first, then a caller may ask for the size alone, have the GUID copied, or both.
 */
#include "pin_category.h"

#include <cstring>

namespace platform::devices {

HRESULT getPinCategory(const GUID& category, REFGUID set, DWORD id, void* data, DWORD dataLength, DWORD* returned) {
  if (set != AMPROPSETID_Pin) return E_PROP_SET_UNSUPPORTED;
  if (id != AMPROPERTY_PIN_CATEGORY) return E_PROP_ID_UNSUPPORTED;
  // With neither a buffer nor a size slot there is nothing to answer.
  if (data == nullptr && returned == nullptr) return E_POINTER;
  if (returned != nullptr) *returned = sizeof(GUID);
  if (data == nullptr) return S_OK;  // the size was asked
  // The size is still reported when a buffer shorter than a GUID is refused.
  if (dataLength < sizeof(GUID)) return E_UNEXPECTED;
  std::memcpy(data, &category, sizeof(GUID));
  return S_OK;
}

HRESULT queryPinCategorySupport(REFGUID set, DWORD id, DWORD* support) {
  if (set != AMPROPSETID_Pin) return E_PROP_SET_UNSUPPORTED;
  if (id != AMPROPERTY_PIN_CATEGORY) return E_PROP_ID_UNSUPPORTED;
  if (support != nullptr) *support = KSPROPERTY_SUPPORT_GET;
  return S_OK;
}

}  // namespace platform::devices
