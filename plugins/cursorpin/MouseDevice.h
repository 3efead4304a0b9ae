// MouseDevice: one attached pointer device, polled by the capture filter.
// It keeps the last good reading: a failed poll tries to read again a few
// times and otherwise leaves buttons, wheel and position as they were.
//
// Buttons: bit i set while button i is held, 0 left, 1 right, 2 middle.
//
// Threads: one at a time (the capture filter polls it under its lock).
#pragma once

#include <cstdint>
#include <memory>

namespace platform::input {
class Mouse;
}

class MouseDevice {
 public:
  // Reads tried within one poll before it gives up until the next poll.
  static constexpr int kReadAttempts = 3;

  explicit MouseDevice(std::unique_ptr<platform::input::Mouse> mouse);
  ~MouseDevice();
  MouseDevice(const MouseDevice&) = delete;
  MouseDevice& operator=(const MouseDevice&) = delete;

  // Reads the device; false when no attempt succeeded.
  bool poll();
  std::uint16_t getButtons() const { return _buttons; }
  // Wheel movement of the last good reading, 120 per notch.
  std::int32_t getWheel() const { return _wheel; }
  // Pointer position in screen pixels of the last good reading.
  int getX() const { return _x; }
  int getY() const { return _y; }
  // Size of the screen the pointer moves on; 0 x 0 when unknown.
  void getScreenSize(int* width, int* height) const;

 private:
  std::unique_ptr<platform::input::Mouse> _mouse;
  std::uint16_t _buttons = 0;
  std::int32_t _wheel = 0;
  int _x = 0;
  int _y = 0;
};
