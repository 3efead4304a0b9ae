#include "window_geometry.h"

#include <X11/Xlib.h>

#include <memory>

#include "guarded_display.h"
#include "x_error_trap.h"

namespace platform::devices {
namespace {

WindowSize sizeOf(Display* display, Window window) {
  XErrorTrap trap(display);
  XWindowAttributes attributes{};
  const Status got = XGetWindowAttributes(display, window, &attributes);
  if (trap.sync() != 0 || got == 0) return {};
  return {attributes.width, attributes.height};
}

WindowPoint originOf(Display* display, Window window) {
  XErrorTrap trap(display);
  int x = 0, y = 0;
  Window child = 0;
  const Bool got = XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
  if (trap.sync() != 0 || !got) return {};
  return {x, y};
}

}  // namespace

WindowSize windowSize(WindowHandle window) {
  if (window == 0) return {};
  const auto display = GuardedDisplay::open();
  if (!display) return {};
  return sizeOf(display->get(), static_cast<Window>(window));
}

WindowSize desktopSize() {
  const auto display = GuardedDisplay::open();
  if (!display) return {};
  return sizeOf(display->get(), DefaultRootWindow(display->get()));
}

WindowPoint windowOrigin(WindowHandle window) {
  if (window == 0) return {};
  const auto display = GuardedDisplay::open();
  if (!display) return {};
  return originOf(display->get(), static_cast<Window>(window));
}

}  // namespace platform::devices
