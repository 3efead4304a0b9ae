// The video renderer's own X11 window: top level, or a child of the owner
// window given; frames are scaled to its size and put with XShm where the
// server offers it. Has its own display connection; every method takes the
// window's lock, so any thread may call. A thread of its own repaints the
// last picture where the window is exposed (paused graphs show no new frame).
//
// With XShm a frame is put without waiting for the server: two picture
// buffers take turns, and a frame is scaled into the one the server is done
// with (told by its completion event; otherwise, rarely, after a round trip).
// An error of such a put (a window that went with its owner) is dropped
// where it arrives instead of reaching the process's X error handler.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "video_frame.h"

struct _XDisplay;

namespace platform::devices {

class X11VideoWindow {
 public:
  // Null when no display opens (the renderer then works off screen).
  static std::unique_ptr<X11VideoWindow> open(int width, int height);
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
  X11VideoWindow(_XDisplay* display, std::uintptr_t window);
  // Makes the picture buffers match the window's size (under _mutex).
  bool prepareImage();
  // A picture buffer the server is done with, for the next frame (under _mutex).
  Image& freeImage();
  // Puts the current picture buffer as it is (under _mutex).
  void putImage();
  // Takes the events that came in, without waiting: completions free their
  // buffers, an exposure is noted (under _mutex).
  void takeEvents();
  // The event thread: repaints the last picture where the window is exposed.
  void handleEvents();

  mutable std::mutex _mutex;
  _XDisplay* _display;        // owned; guarded by _mutex
  std::uintptr_t _window;     // fixed after construction
  void* _gc = nullptr;        // guarded by _mutex
  int _width, _height;        // guarded by _mutex
  bool _shmAvailable = false; // fixed after construction
  int _shmOpcode = 0;         // XShm's request and completion event codes; fixed
  int _shmCompletion = -1;
  // Guarded by _mutex: the picture buffers (two taking turns with XShm, else
  // one), which holds the last picture, whether it holds one, and an exposure
  // that takeEvents saw and nobody repainted yet.
  std::unique_ptr<Image> _images[2];
  int _current = 0;
  bool _drawn = false;
  bool _exposed = false;
  std::atomic<bool> _running{true};
  std::thread _events;  // started last, joined first
};

}  // namespace platform::devices
