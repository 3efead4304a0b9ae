#include "x_error_trap.h"

#include <X11/Xlib.h>

#include <atomic>

namespace platform::devices {
namespace {

using Handler = int (*)(Display*, XErrorEvent*);

std::mutex gTrapMutex;
// Set while a trap is active (written under gTrapMutex, read by the handler).
std::atomic<Display*> gTrapDisplay{nullptr};
std::atomic<int> gTrapError{0};
std::atomic<Handler> gPreviousHandler{nullptr};

int trapHandler(Display* display, XErrorEvent* event) {
  if (display == gTrapDisplay.load()) {
    int expected = 0;
    gTrapError.compare_exchange_strong(expected, event->error_code);
    return 0;
  }
  const Handler previous = gPreviousHandler.load();
  return previous != nullptr ? previous(display, event) : 0;
}

}  // namespace

XErrorTrap::XErrorTrap(_XDisplay* display) : _lock(gTrapMutex), _display(display) {
  // Errors of earlier requests belong to whoever made them.
  XSync(_display, False);
  gTrapError = 0;
  gTrapDisplay = _display;
  const Handler previous = XSetErrorHandler(&trapHandler);
  gPreviousHandler = previous;
  _previous = reinterpret_cast<void*>(previous);
}

XErrorTrap::~XErrorTrap() {
  XSync(_display, False);
  const Handler current = XSetErrorHandler(reinterpret_cast<Handler>(_previous));
  // Someone installed a handler while we were trapping: keep theirs.
  if (current != &trapHandler) XSetErrorHandler(current);
  gTrapDisplay = nullptr;
}

int XErrorTrap::sync() {
  XSync(_display, False);
  return gTrapError.load();
}

}  // namespace platform::devices
