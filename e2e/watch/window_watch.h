// Looks at other programs' windows on an X display: finds a process's
// windows, finds where a stamped picture (stamp_code.h) shows in them, reads
// the stamp there again and again, and saves a window as a PNG file. It
// also works them as a user does, with the pointer and the keyboard (XTest).
//
// Threads: one at a time (one display connection).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "stamp_code.h"

struct _XDisplay;

namespace watch {

using XWindow = unsigned long;

// Where a stamped picture shows: its top-left corner in `window` and its width.
struct StampPlace {
  XWindow window = 0;
  int x = 0;
  int y = 0;
  int width = 0;
  int screenX = 0;  // the same corner on the screen
  int screenY = 0;
};

struct WindowBox {
  XWindow window = 0;
  int x = 0;  // on the screen
  int y = 0;
  int width = 0;
  int height = 0;
};

// What a window showed: 0xRRGGBB pixels, rows from the top.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rgb;
  std::uint32_t at(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
};

class WindowWatch {
 public:
  // Opens `display` ($DISPLAY when null); ok() tells whether it could.
  explicit WindowWatch(const char* display = nullptr);
  ~WindowWatch();
  WindowWatch(const WindowWatch&) = delete;
  WindowWatch& operator=(const WindowWatch&) = delete;

  bool ok() const { return _display != nullptr; }

  // The mapped top-level windows of a process: those holding a window that
  // carries its _NET_WM_PID (a native child such as a video panel may carry
  // it before its top-level does); largest first.
  std::vector<WindowBox> windowsOf(pid_t pid);
  // The mapped windows whose name (in UTF-8, any language) holds `title`;
  // largest first, of equal ones the outer first.
  std::vector<WindowBox> windowsNamed(const std::string& title);

  // Searches the windows and their descendants for a stamped picture, in
  // the part of each that lies on the screen.
  std::optional<StampPlace> findStamp(const std::vector<WindowBox>& windows);
  // Reads the stamp at a place found before; nothing when it does not read
  // (the window went away, or shows something else now).
  std::optional<stamp::Stamp> readStamp(const StampPlace& place);

  // What the screen shows where the window lies (its children included);
  // nothing when it is not viewable or not all on the screen.
  std::optional<Pixels> pixels(XWindow window);
  // Moves the pointer to a place on the screen.
  void movePointer(int x, int y);
  // Gives a top-level window the keyboard, as a window manager does when
  // the window is clicked.
  void focus(XWindow window);
  // Clicks the first button there; false without XTest.
  bool click(int x, int y);
  // Presses and releases a key named as X names it ("Up", "Return"), which
  // goes where the keyboard is focused or grabbed; false without XTest or
  // such a key.
  bool pressKey(const std::string& name);

  // Moves a top-level window (no window manager needed).
  void move(XWindow window, int x, int y);
  // Saves what the window shows as a PNG file; false on failure.
  bool savePng(XWindow window, const std::string& path);
  // The screen's size.
  std::pair<int, int> screenSize() const;

 private:
  std::vector<XWindow> children(XWindow window);
  std::vector<XWindow> descendants(XWindow window);
  bool carriesPid(XWindow window, pid_t pid);
  _XDisplay* _display = nullptr;
};

}  // namespace watch
