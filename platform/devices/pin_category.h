// The pin-category property (AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY) that
// capture pins answer through IKsPropertySet; nothing can be set.
#pragma once

#include "device_interfaces.h"

// Property set, and property of a known set, that an object does not have.
inline constexpr HRESULT E_PROP_SET_UNSUPPORTED = makeHresult(0x80070492);
inline constexpr HRESULT E_PROP_ID_UNSUPPORTED = makeHresult(0x80070490);

namespace platform::devices {

// IKsPropertySet::Get for a pin of `category`.
HRESULT getPinCategory(const GUID& category, REFGUID set, DWORD id, void* data, DWORD dataLength, DWORD* returned);
// IKsPropertySet::QuerySupported: get-only for the category.
HRESULT queryPinCategorySupport(REFGUID set, DWORD id, DWORD* support);

}  // namespace platform::devices
