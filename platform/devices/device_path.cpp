/*
 * Reads the "DevicePath" string from a property bag as 8-bit text, giving nothing when the bag is
 * null, the read fails or the value is not a string.
 */
#include "device_path.h"

namespace platform::devices {

std::optional<std::string> readDevicePath(IPropertyBag* bag, IErrorLog* log) {
  if (bag == nullptr) return std::nullopt;
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_BSTR;
  if (FAILED(bag->Read(u"DevicePath", &value, log)) || value.vt != VT_BSTR) {
    VariantClear(&value);
    return std::nullopt;
  }
  std::string path;
  for (UINT i = 0; i < SysStringLen(value.bstrVal); ++i)
    path.push_back(value.bstrVal[i] < 0x80 ? static_cast<char>(value.bstrVal[i]) : '?');
  VariantClear(&value);
  return path;
}

}  // namespace platform::devices
