// A display connection of our own whose break ends nothing: Xlib's
// default would end the process from the thread that met it (see
// display_loss.h). Once it broke, lost() answers true and the owner sends
// it nothing more: Xlib's calls on it fail at once, but some (libXext's
// among them) write through the null request a broken connection gives
// them once xcb held its socket. A host that leaves SIGPIPE at its default
// is ended by the first write to the broken connection before any of this;
// our programs ignore it (program_start.cpp).
//
// Threads: open and destroy on one; get and lost from any. Calls on the
// connection one thread at a time (the owner's lock): Xlib's way back from
// a break unlocks the display once more than it locked it.
#pragma once

#include <atomic>
#include <memory>

struct _XDisplay;

namespace platform::devices {

class GuardedDisplay {
 public:
  // $DISPLAY's where `name` is null; nothing when none opens.
  static std::unique_ptr<GuardedDisplay> open(const char* name = nullptr);
  // Closes the connection.
  ~GuardedDisplay();
  GuardedDisplay(const GuardedDisplay&) = delete;
  GuardedDisplay& operator=(const GuardedDisplay&) = delete;

  _XDisplay* get() const { return _display; }
  bool lost() const { return _lost.load(); }

 private:
  explicit GuardedDisplay(_XDisplay* display);
  // Xlib's exit handler of the connection, on the thread that met the break.
  static void onBroken(_XDisplay* display, void* self);

  _XDisplay* _display;
  std::atomic<bool> _lost{false};  // set by Xlib's exit handler, on the thread that met the break
};

}  // namespace platform::devices
