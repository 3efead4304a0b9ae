// Small pieces every video filter with a pointer input shares: settings
// that change only when they differ, its pointer pin and where its effect
// goes.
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
// `pixel` forms the products.
inline void effectPosition(const CPointerInputPin* pin, bool disabled, const PointerRecord& record, int width,
                           int height, int* x, int* y, int (*pixel)(float, int) = pointerPixel) {
  if (disabled || pin == nullptr || !pin->IsConnected()) return;
  float nx = 0, ny = 0;
  record.getNormalizedPosition(&nx, &ny);
  *x = pixel(nx, width);
  *y = pixel(ny, height);
}

// Where the focus region lies: its top-left corner at the pointer (products
// in single precision), (x, y) while the pointer is not followed. The
// sender's focus frame marks the region there and the video extract cuts it
// out there, so every viewer gets what the frame marks. The region keeps its
// size and place at the frame's edges; what of it lies outside is not picture.
inline void focusRegionCorner(const CPointerInputPin* pin, bool disabled, const PointerRecord& record, int width,
                              int height, int* x, int* y) {
  effectPosition(pin, disabled, record, width, height, x, y, pointerPixelSingle);
}

}  // namespace video_filter
