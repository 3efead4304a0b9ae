// Small pieces every video filter with a pointer input shares: settings
// that change only when they differ, the filter's one property page, its
// saved fields, and where its effect goes.
#pragma once

#include "CPointerInputPin.h"
#include "pointer_pixels.h"
#include "PointerRecord.h"
#include "property_page.h"
#include "runtime.h"
#include "stream_io.h"

namespace video_filter {

// Stores `value` when it differs from `field`; true when it did.
template <class T>
bool change(T& field, T value) {
  if (field == value) return false;
  field = value;
  return true;
}

// GetPages answering the filter's single page.
inline HRESULT onePage(CAUUID* pages, const CLSID& page) {
  if (pages == nullptr) return E_POINTER;
  pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
  if (pages->pElems == nullptr) {
    pages->cElems = 0;
    return E_OUTOFMEMORY;
  }
  pages->cElems = 1;
  pages->pElems[0] = page;
  return S_OK;
}

// Fixed-width little-endian fields in order; the first failure sticks.
class FieldStream {
 public:
  explicit FieldStream(IStream* stream) : _stream(stream) {}
  template <class T>
  FieldStream& put(T value) {
    if (SUCCEEDED(_hr)) _hr = platform::com::writeLE(_stream, value);
    return *this;
  }
  template <class T>
  FieldStream& get(T* value) {
    if (SUCCEEDED(_hr)) _hr = platform::com::readLE(_stream, value);
    return *this;
  }
  HRESULT result() const { return _hr; }

 private:
  IStream* _stream;
  HRESULT _hr = S_OK;
};

// The filter's pin "name", made once; null when it cannot be made.
inline CPointerInputPin* makePointerPin(CPointerInputPin*& pin, const char* objectName, CBaseFilter* filter,
                                        PointerPinOwner* owner, CCritSec* stateLock, LPCWSTR name) {
  if (pin != nullptr) return pin;
  HRESULT hr = S_OK;
  pin = new (std::nothrow) CPointerInputPin(objectName, filter, owner, stateLock, &hr, name);
  if (pin != nullptr && FAILED(hr)) {
    delete pin;
    pin = nullptr;
  }
  return pin;
}

// Where the effect goes: the pointer's normalised position times the frame
// size while the pointer input is enabled and connected, else (x, y).
inline void effectPosition(const CPointerInputPin* pin, bool disabled, const PointerRecord& record, int width,
                           int height, int* x, int* y) {
  if (disabled || pin == nullptr || !pin->IsConnected()) return;
  float nx = 0, ny = 0;
  record.getNormalizedPosition(&nx, &ny);
  *x = pointerPixel(nx, width);
  *y = pointerPixel(ny, height);
}

}  // namespace video_filter
