// Catches the X errors of a few calls on one display instead of letting
// Xlib's default handler end the program. The error handler is process-wide:
// one trap is active at a time (a process-wide mutex), errors of other
// displays go on to the handler that was installed before, and that handler
// is put back when the trap ends (unless someone replaced ours meanwhile).
#pragma once

#include <mutex>

struct _XDisplay;

namespace platform::devices {

class XErrorTrap {
 public:
  explicit XErrorTrap(_XDisplay* display);
  ~XErrorTrap();
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;

  // Waits for the server (XSync) and answers the first error code caught
  // since the trap began; 0 when none.
  int sync();

 private:
  std::unique_lock<std::mutex> _lock;
  _XDisplay* _display;
  void* _previous;  // the handler to restore
};

}  // namespace platform::devices
