// The video renderer's own X11 window: top level, or a child of the owner
// window given; frames are scaled to its size and put with XShm where the
// server offers it. Has its own display connection; every method takes the
// window's lock, so any thread may call. A thread of its own repaints the
// last picture where the window is exposed (paused graphs show no new frame).
//
// The window takes any size asked, but its picture buffers hold only the
// part of it that can be seen: its rectangle clipped by its ancestors' and
// the screen's, found again when its geometry, owner or visibility changes
// or a part of it is exposed. A window scrolled out of view holds none, and
// windows side by side in one owner hold together at most what it shows.
//
// With XShm a frame is put without waiting for the server: two picture
// buffers take turns, and a frame is scaled into the one the server is done
// with (told by its completion event; otherwise, rarely, after a round trip).
// An error of such a put (a window that went with its owner) is dropped
// where it arrives instead of reaching the process's X error handler.
//
// A connection that breaks (the X server went away) ends nothing: the window
// goes dark, its calls return at once, and its thread waits only for its end.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "guarded_display.h"
#include "video_frame.h"

struct _XDisplay;
struct xcb_connection_t;

namespace platform::devices {

class X11VideoWindow {
 public:
  // Null when no display opens (the renderer then works off screen).
  // `repaint`, when given, is asked to draw the picture again where an
  // exposure showed more than the picture buffers hold; it runs on the
  // window's thread without the window's lock, and may call draw.
  static std::unique_ptr<X11VideoWindow> open(int width, int height, std::function<void()> repaint = {});
  ~X11VideoWindow();
  X11VideoWindow(const X11VideoWindow&) = delete;
  X11VideoWindow& operator=(const X11VideoWindow&) = delete;

  // Makes the window a child of `owner` at (left, top), or top level again
  // for 0. False, and nothing changed, when `owner` is not a window.
  bool setOwner(std::uintptr_t owner, int left, int top);
  void setGeometry(int left, int top, int width, int height);
  void setVisible(bool visible);
  // Draws `pixels` (laid out as `layout`) scaled to the window; false when
  // there is no picture buffer to draw into.
  bool draw(const std::uint8_t* pixels, const FrameLayout& layout);

  std::uintptr_t id() const { return _window; }
  bool sharedMemory() const;

 private:
  struct Image;
  X11VideoWindow(std::unique_ptr<GuardedDisplay> connection, xcb_connection_t* query, std::uintptr_t window,
                 std::function<void()> repaint);
  // Takes the part of the window that can be seen; without one the picture
  // buffers go (under _mutex).
  void setArea(const Region& area);
  // Finds that part after the window was placed, moved or shown; waits for
  // the server, as the placing did (under _mutex).
  void placed();
  // Makes the picture buffers match the visible part; false when nothing of
  // the window can be seen or memory ran out (under _mutex).
  bool prepareImage();
  // A picture buffer the server is done with, for the next frame (under _mutex).
  Image& freeImage();
  // Puts the current picture buffer as it is (under _mutex).
  void putImage();
  // Takes the events that came in, without waiting: completions free their
  // buffers, an exposure is noted, an exposure or a change of visibility
  // makes the visible part stale (under _mutex).
  void takeEvents();
  // Puts the last picture again after an exposure; false when the buffers do
  // not hold the part now seen, which the owner must draw (under _mutex).
  bool repaintExposure();
  // The event thread: repaints the last picture where the window is exposed.
  void handleEvents();
  // The connection broke: no request goes to the server any more.
  bool gone() const { return _connection->lost(); }

  mutable std::mutex _mutex;
  std::unique_ptr<GuardedDisplay> _connection;  // closed last; lost() from any thread
  _XDisplay* _display;        // _connection's; guarded by _mutex
  xcb_connection_t* _query;   // owned; the visible part's queries alone (xcb: any thread)
  std::uintptr_t _window;     // fixed after construction
  void* _gc = nullptr;        // guarded by _mutex
  int _width, _height;        // guarded by _mutex: the size asked
  Region _area;               // guarded by _mutex: the part seen when last found
  bool _areaStale = true;     // guarded by _mutex: an event may have changed it
  unsigned _placings = 0;     // guarded by _mutex: counts placed()
  const std::function<void()> _repaint;
  bool _shmAvailable = false; // fixed after construction
  int _shmOpcode = 0;         // XShm's request and completion event codes; fixed
  int _shmCompletion = -1;
  // Guarded by _mutex: the picture buffers (two taking turns with XShm, else
  // one; each knows the part of the window it holds), which holds the last
  // picture, whether it holds one, and an exposure that takeEvents saw and
  // nobody repainted yet.
  std::unique_ptr<Image> _images[2];
  int _current = 0;
  bool _drawn = false;
  bool _exposed = false;
  std::atomic<bool> _running{true};
  int _stop = -1;       // an eventfd that wakes the event thread to end; -1 without
  std::thread _events;  // started last, joined first
};

}  // namespace platform::devices
