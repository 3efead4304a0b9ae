// Window geometry for the engines, without a toolkit: the size of a window
// given its X11 window id, and the size of the desktop.
//
// The calls share one guarded display connection of their own (never the
// video renderer's, which its own thread drives), opened at the first call
// and kept, and trap X errors on it, so a window that is gone answers 0 x 0
// instead of ending the program. Without a display ($DISPLAY unset or
// unreachable, or gone) everything answers 0 x 0. Any thread may call, also
// beside the renderer; a call costs a round trip to the X server, so callers
// ask on events (a resize), not per frame.
#pragma once

#include "message_box.h"

namespace platform::devices {

struct WindowPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const WindowPoint&, const WindowPoint&) = default;
};

struct WindowSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// The inside size of the window (its border not counted); 0 x 0 for window 0.
WindowSize windowSize(WindowHandle window);
// The size of the default screen's root window.
WindowSize desktopSize();
// Where the window's inside begins on its screen (its top-left corner in
// desktop pixels); 0, 0 for window 0 or a window that is gone.
WindowPoint windowOrigin(WindowHandle window);

}  // namespace platform::devices
