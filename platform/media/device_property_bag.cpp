/*
 * Answers property reads for one device by name. Names match with ASCII letters compared without
 * case. The text is copied into a newly allocated BSTR, which the caller then owns and frees, for
 * example through VariantClear.
 */
#include "device_property_bag.h"

#include <optional>
#include <string>

#include "pin_utils.h"

namespace platform::media {
namespace {

bool sameName(std::u16string_view a, std::u16string_view b) {
  const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

}  // namespace

HRESULT DevicePropertyBag::Read(LPCOLESTR name, VARIANT* value, IErrorLog*) {
  if (name == nullptr || value == nullptr) return E_POINTER;
  std::optional<std::string> text;
  if (sameName(name, u"FriendlyName"))
    text = _device.name;
  else if (sameName(name, u"CLSID"))
    text = com::toString(_device.clsid);
  else if (sameName(name, u"DevicePath"))
    text = _device.instance.empty() ? com::toString(_device.clsid) : _device.instance;
  if (!text) return E_INVALIDARG;
  // The name is checked first, so an unknown name gives E_INVALIDARG whatever vt asks for. A
  // VT_EMPTY request is answered as text.
  if (value->vt != VT_EMPTY && value->vt != VT_BSTR) return E_FAIL;
  const std::u16string wide = toUtf16(*text);
  BSTR copy = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  if (copy == nullptr) return E_OUTOFMEMORY;
  value->vt = VT_BSTR;
  value->bstrVal = copy;
  return S_OK;
}

HRESULT DevicePropertyBag::Write(LPCOLESTR, VARIANT*) { return E_ACCESSDENIED; }

}  // namespace platform::media
