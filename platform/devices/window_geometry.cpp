#include "window_geometry.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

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

// One connection to $DISPLAY serves every query, one query at a time: a
// connection's setup makes round trips before it can be guarded, so a server
// that ended during one would end the process from the asking thread (a
// resize asks several times). Opened anew once lost or $DISPLAY changed;
// kept until the process ends.
struct KeptConnection {
  std::mutex lock;
  GuardedDisplay* display = nullptr;
  std::string name;  // the $DISPLAY it was opened for
};

KeptConnection& kept() {
  static KeptConnection* const connection = new KeptConnection;
  return *connection;
}

// Under the connection's lock: the display for $DISPLAY, null when none opens.
Display* keptDisplay(KeptConnection& connection) {
  const char* env = std::getenv("DISPLAY");
  const std::string name = env != nullptr ? env : "";
  if (connection.display != nullptr && (connection.display->lost() || name != connection.name)) {
    delete connection.display;
    connection.display = nullptr;
  }
  if (connection.display == nullptr && !name.empty()) {
    connection.display = GuardedDisplay::open(name.c_str()).release();
    connection.name = name;
  }
  return connection.display != nullptr ? connection.display->get() : nullptr;
}

template <class Answer, class Ask>
Answer ask(Ask question) {
  KeptConnection& connection = kept();
  std::lock_guard hold(connection.lock);
  Display* display = keptDisplay(connection);
  return display != nullptr ? question(display) : Answer{};
}

}  // namespace

WindowSize windowSize(WindowHandle window) {
  if (window == 0) return {};
  return ask<WindowSize>([&](Display* display) { return sizeOf(display, static_cast<Window>(window)); });
}

WindowSize desktopSize() {
  return ask<WindowSize>([](Display* display) { return sizeOf(display, DefaultRootWindow(display)); });
}

WindowPoint windowOrigin(WindowHandle window) {
  if (window == 0) return {};
  return ask<WindowPoint>([&](Display* display) { return originOf(display, static_cast<Window>(window)); });
}

}  // namespace platform::devices
