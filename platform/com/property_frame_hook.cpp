/*
 * Keeps the process's property-frame handler in an atomic pointer and routes
 * OleCreatePropertyFrame to it after checking the arguments.
 */
#include "property_page.h"

#include <atomic>

namespace platform::com {
namespace {
std::atomic<PropertyFrameHandler> gFrame{nullptr};
}  // namespace

PropertyFrameHandler setPropertyFrameHandler(PropertyFrameHandler handler) { return gFrame.exchange(handler); }

}  // namespace platform::com

HRESULT OleCreatePropertyFrame(HWND owner, UINT x, UINT y, LPCOLESTR caption, ULONG objectCount,
                               IUnknown** objects, ULONG pageCount, const CLSID* pages, LCID locale, DWORD,
                               void*) {
  if ((objectCount > 0 && objects == nullptr) || (pageCount > 0 && pages == nullptr)) return E_POINTER;
  // The handler is loaded once, so the null check and the call use the same handler even if
  // another thread swaps it in between.
  const platform::com::PropertyFrameHandler frame = platform::com::gFrame;
  if (frame == nullptr) return E_FAIL;
  return frame(owner, x, y, caption, objectCount, objects, pageCount, pages, locale);
}
