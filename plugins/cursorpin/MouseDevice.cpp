/*
 * Wraps one platform mouse and keeps its last successful reading, which the getters return until a
 * later poll succeeds.
 */
#include "MouseDevice.h"

#include "mouse.h"

MouseDevice::MouseDevice(std::unique_ptr<platform::input::Mouse> mouse) : _mouse(std::move(mouse)) {}

MouseDevice::~MouseDevice() = default;

bool MouseDevice::poll() {
  platform::input::MouseState state;
  for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
    // A failed read changes nothing and is retried, up to kReadAttempts times; a good read updates
    // all four fields from the same state.
    if (!_mouse->poll(state)) continue;
    _buttons = state.buttons;
    _wheel = state.wheel;
    _x = state.x;
    _y = state.y;
    return true;
  }
  return false;
}

void MouseDevice::getScreenSize(int* width, int* height) const {
  // The screen size is queried from the device on each call, not cached.
  const platform::input::ScreenSize screen = _mouse->screenSize();
  *width = screen.width;
  *height = screen.height;
}
