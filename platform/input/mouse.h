// Polled pointer input: where the pointer is, which of eight buttons are held
// and how far the wheel turned since the previous reading.
//
// Buttons are numbered 0 left, 1 right, 2 middle, then the further buttons in
// the order the device reports them (on X11: buttons 8 to 12, usually back
// and forward first). The wheel counts 120 per notch, positive away from the
// user.
//
// Threads: a Mouse is used by one thread at a time (it may be made on one
// thread and polled on another); different Mouse objects are independent.
// attachedMice and setMouseLister may be called from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform::input {

inline constexpr std::int32_t kWheelNotch = 120;

struct MouseState {
  int x = 0;  // screen pixels from the top-left corner
  int y = 0;
  std::uint8_t buttons = 0;  // bit i set while button i is held
  std::int32_t wheel = 0;    // movement since the previous successful poll
  friend bool operator==(const MouseState&, const MouseState&) = default;
};

struct ScreenSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const ScreenSize&, const ScreenSize&) = default;
};

class Mouse {
 public:
  virtual ~Mouse() = default;
  // Reads the current state into `state`. False when it cannot be read now;
  // `state` is then left as it was and the next poll tries again.
  virtual bool poll(MouseState& state) = 0;
  // The size of the screen the pointer moves on; 0 x 0 when unknown.
  virtual ScreenSize screenSize() = 0;
};

using MouseLister = std::function<std::vector<std::unique_ptr<Mouse>>()>;

// The attached pointer devices, first the one to use: those of the installed
// lister, else the X11 pointer of $DISPLAY (one device), or none without a
// display.
std::vector<std::unique_ptr<Mouse>> attachedMice();

// Installs the lister attachedMice uses (tests install one giving FakeMice);
// an empty one restores the X11 pointer. Returns the previous lister.
MouseLister setMouseLister(MouseLister lister);

}  // namespace platform::input
