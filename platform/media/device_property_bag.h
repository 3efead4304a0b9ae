// The read-only property bag of one registered device or codec:
// "FriendlyName", "CLSID" (text with braces) and "DevicePath" (its key in
// the category), all as BSTR.
#pragma once

#include "class_registry.h"
#include "com_object.h"
#include "device_interfaces.h"

namespace platform::media {

class DevicePropertyBag final : public com::ComObject<IPropertyBag> {
 public:
  explicit DevicePropertyBag(com::FilterInfo device) : _device(std::move(device)) {}

  // E_INVALIDARG for another name; E_FAIL when asked for a type other than text.
  HRESULT Read(LPCOLESTR name, VARIANT* value, IErrorLog* log) override;
  HRESULT Write(LPCOLESTR name, VARIANT* value) override;

 private:
  const com::FilterInfo _device;
};

}  // namespace platform::media
