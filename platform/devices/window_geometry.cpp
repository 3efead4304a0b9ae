#include "window_geometry.h"

#include <X11/Xlib.h>

#include <memory>

#include "x_error_trap.h"

namespace platform::devices {
namespace {

using DisplayPtr = std::unique_ptr<Display, int (*)(Display*)>;

DisplayPtr openDisplay() { return DisplayPtr(XOpenDisplay(nullptr), &XCloseDisplay); }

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
  DisplayPtr display = openDisplay();
  if (!display) return {};
  return sizeOf(display.get(), static_cast<Window>(window));
}

WindowSize desktopSize() {
  DisplayPtr display = openDisplay();
  if (!display) return {};
  return sizeOf(display.get(), DefaultRootWindow(display.get()));
}

WindowPoint windowOrigin(WindowHandle window) {
  if (window == 0) return {};
  DisplayPtr display = openDisplay();
  if (!display) return {};
  return originOf(display.get(), static_cast<Window>(window));
}

}  // namespace platform::devices
