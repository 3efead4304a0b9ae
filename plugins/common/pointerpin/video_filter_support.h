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

// Whether the effect follows a pointer (its input enabled and connected)
// that gave no position yet: its stream silent or not begun.
inline bool awaitsPointerPosition(const CPointerInputPin* pin, bool disabled, const PointerRecord& record) {
  return !disabled && pin != nullptr && pin->IsConnected() && !record.hasNormalizedPosition();
}

// Where a region of regionWidth x regionHeight goes in a frame of width x
// height: its top-left corner at the pointer's normalised position times the
// frame size while the pointer input is enabled and connected, else at
// (x, y). A followed pointer that gave no position yet (its stream silent
// or not begun) leaves the region centred, so the viewer sees the middle of
// the picture, not its corner (the blend draws no region then). `pixel`
// forms the products.
inline void effectPosition(const CPointerInputPin* pin, bool disabled, const PointerRecord& record, int width,
                           int height, int regionWidth, int regionHeight, int* x, int* y,
                           int (*pixel)(float, int) = pointerPixel) {
  if (disabled || pin == nullptr || !pin->IsConnected()) return;
  if (!record.hasNormalizedPosition()) {
    *x = static_cast<int>((static_cast<long long>(width) - regionWidth) / 2);
    *y = static_cast<int>((static_cast<long long>(height) - regionHeight) / 2);
    return;
  }
  float nx = 0, ny = 0;
  record.getNormalizedPosition(&nx, &ny);
  *x = pixel(nx, width);
  *y = pixel(ny, height);
}

// Where the focus region lies: as effectPosition, the products in single
// precision. The sender's focus frame marks the region there and the video
// extract cuts it out there, so every viewer gets what the frame marks. The
// region keeps its size and place at the frame's edges; what of it lies
// outside is not picture.
inline void focusRegionCorner(const CPointerInputPin* pin, bool disabled, const PointerRecord& record, int width,
                              int height, int regionWidth, int regionHeight, int* x, int* y) {
  effectPosition(pin, disabled, record, width, height, regionWidth, regionHeight, x, y, pointerPixelSingle);
}

}  // namespace video_filter
