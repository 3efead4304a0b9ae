// Small pieces every video filter with a pointer input shares: settings
// that change only when they differ, its pointer pin and where its effect
// goes.
#pragma once

#include <algorithm>
#include <cstdint>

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

// The presenter's pointer as a region at the pointer follows it: the
// received record, and the pointer's last position over the picture
// (normalised, 0 <= x, y < 1). While the pointer is off the picture (left
// of the window, above it, on another screen) the region stays where that
// position put it.
class FocusPointer {
 public:
  // Applies one received sample (PointerRecord::parse), then keeps the
  // position when it lies over the picture.
  bool parse(const std::uint8_t* data, std::uint32_t length) {
    const bool whole = _record.parse(data, length);
    float x = 0, y = 0;
    _record.getNormalizedPosition(&x, &y);
    // NaN fails every comparison: off the picture.
    if (_record.hasNormalizedPosition() && x >= 0 && x < 1 && y >= 0 && y < 1) {
      _placed = true;
      _x = x;
      _y = y;
    }
    return whole;
  }
  // Whether the pointer was over the picture since the stream began.
  bool placed() const { return _placed; }
  float x() const { return _x; }
  float y() const { return _y; }

 private:
  PointerRecord _record;
  bool _placed = false;
  float _x = 0, _y = 0;
};

// Whether the effect follows a pointer (its input enabled and connected)
// that was not over the picture yet: its stream silent, not begun, or
// elsewhere since it began.
inline bool awaitsPointerPosition(const CPointerInputPin* pin, bool disabled, const FocusPointer& pointer) {
  return !disabled && pin != nullptr && pin->IsConnected() && !pointer.placed();
}

// Where a region of `region` pixels goes on an axis of `extent` pixels,
// wanted at `at`: moved as little as needed to lie wholly inside, or centred
// over the picture when it is larger.
inline int insideAxis(int at, int extent, int region) {
  const long long room = static_cast<long long>(extent) - region;
  return static_cast<int>(room < 0 ? room / 2 : std::clamp<long long>(at, 0, room));
}

// Where a region of regionWidth x regionHeight goes in a frame of width x
// height while the pointer input is enabled and connected: its top-left
// corner at the pointer's last position over the picture (`pixel` forms the
// products of the normalised position and the frame size), moved as little
// as needed to lie wholly inside the frame. Until the pointer was over the
// picture the region is centred, so the viewer sees the middle of the
// picture. Otherwise (x, y) stay (the configured place).
//
// The sender's focus frame marks the region there and the video extract
// cuts it out there (products in single precision), so every viewer gets
// what the frame marks; the zoom and the overlay mixer place their effects
// by the same rule.
inline void focusRegionCorner(const CPointerInputPin* pin, bool disabled, const FocusPointer& pointer, int width,
                              int height, int regionWidth, int regionHeight, int* x, int* y,
                              int (*pixel)(float, int) = pointerPixelSingle) {
  if (disabled || pin == nullptr || !pin->IsConnected()) return;
  if (!pointer.placed()) {
    *x = static_cast<int>((static_cast<long long>(width) - regionWidth) / 2);
    *y = static_cast<int>((static_cast<long long>(height) - regionHeight) / 2);
    return;
  }
  *x = insideAxis(pixel(pointer.x(), width), width, regionWidth);
  *y = insideAxis(pixel(pointer.y(), height), height, regionHeight);
}

}  // namespace video_filter
