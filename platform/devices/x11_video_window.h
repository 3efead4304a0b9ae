// The video renderer's own X11 window: top level, or a child of the owner
// window given; frames are scaled to its size and put with XShm where the
// server offers it. Has its own display connection; every method takes the
// window's lock, so any thread may call. A thread of its own repaints the
// last picture where the window is exposed (paused graphs show no new frame).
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
  // Makes the image match the window's size (under _mutex).
  bool prepareImage();
  // Puts the image as it is (under _mutex).
  void putImage();
  // The event thread: repaints the last picture where the window is exposed.
  void handleEvents();

  mutable std::mutex _mutex;
  _XDisplay* _display;        // owned; guarded by _mutex
  std::uintptr_t _window;     // fixed after construction
  void* _gc = nullptr;        // guarded by _mutex
  int _width, _height;        // guarded by _mutex
  bool _shmAvailable = false; // fixed after construction
  std::unique_ptr<Image> _image;  // guarded by _mutex
  bool _drawn = false;            // the image holds a picture; guarded by _mutex
  std::atomic<bool> _running{true};
  std::thread _events;  // started last, joined first
};

}  // namespace platform::devices
