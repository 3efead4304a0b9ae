/*
 * Creates filters in-process by class id, asking only for IBaseFilter. Keeps one function-local
 * empty text, and converts texts between UTF-8 and UTF-16, turning an empty text or a null pointer
 * into an empty result.
 */
#include "com_helpers.h"

#include "pin_utils.h"
#include "runtime.h"

namespace graphery {

IBaseFilter* createFilter(const CLSID& clsid) {
  void* answer = nullptr;
  // Both in-process contexts are allowed, and any failed creation, including a class that is not
  // registered, answers null.
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER, IID_IBaseFilter, &answer)))
    return nullptr;
  return static_cast<IBaseFilter*>(answer);
}

const koString& emptyText() {
  static const koString empty;
  return empty;
}

std::u16string toWide(const koString& text) {
  return platform::media::toUtf16(text.isEmpty() ? std::string_view() : std::string_view(text.c_str()));
}

koString fromWide(const WCHAR* text) {
  if (!text) return koString();
  return koString(platform::media::toUtf8(std::u16string_view(text)).c_str());
}

}  // namespace graphery
