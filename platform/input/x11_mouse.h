// The X11 pointer: position and buttons by XQueryPointer (buttons 8 to 12
// through XInput2 where present), the wheel from XInput2 raw button events
// (4 up, 5 down); without XInput2 the wheel reads 0. Each X11Mouse has its
// own display connection; once that breaks (the X server went away) poll
// answers false, and the process goes on.
#pragma once

#include <memory>
#include <string>

#include "mouse.h"

namespace platform::input {

class X11Mouse final : public Mouse {
 public:
  // Connects to `display` (nullptr: $DISPLAY). Nothing when there is no
  // display to open, with the reason in `error`.
  static std::unique_ptr<X11Mouse> open(const char* display = nullptr, std::string* error = nullptr);
  ~X11Mouse() override;
  X11Mouse(const X11Mouse&) = delete;
  X11Mouse& operator=(const X11Mouse&) = delete;

  bool poll(MouseState& state) override;
  ScreenSize screenSize() override;
  // Whether the wheel can be read (XInput2 raw events).
  bool hasWheel() const;

 private:
  struct Impl;
  explicit X11Mouse(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> _impl;
};

}  // namespace platform::input
