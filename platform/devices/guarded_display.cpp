#include "guarded_display.h"

#include <X11/Xlib.h>

#include "display_loss.h"

namespace platform::devices {

std::unique_ptr<GuardedDisplay> GuardedDisplay::open(const char* name) {
  Display* display = XOpenDisplay(name);
  if (display == nullptr) return nullptr;
  std::unique_ptr<GuardedDisplay> result(new GuardedDisplay(display));
  // Xlib takes its socket now, or finds the connection broken already: a
  // first request that had to take it would get no room on a broken one.
  XFlush(display);
  if (result->lost()) return nullptr;
  return result;
}

GuardedDisplay::GuardedDisplay(_XDisplay* display) : _display(display) {
  platform::display::guard(_display);
  platform::display::replaced(XSetIOErrorHandler(&platform::display::ioErrorHandler));
  XSetIOErrorExitHandler(_display, &onBroken, this);
}

void GuardedDisplay::onBroken(_XDisplay* display, void* self) {
  // Xlib leaves the display locked to this thread: the other threads' calls
  // would wait for ever instead of failing.
  XUnlockDisplay(display);
  static_cast<GuardedDisplay*>(self)->_lost = true;
  platform::display::broken();
}

GuardedDisplay::~GuardedDisplay() {
  XCloseDisplay(_display);
  platform::display::unguard(_display);
}

}  // namespace platform::devices
