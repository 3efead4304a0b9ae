#include "x11_video_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "x_error_trap.h"

namespace platform::devices {

// The picture buffer: XShm segment or plain memory, one 32-bit pixel per point.
struct X11VideoWindow::Image {
  Display* display = nullptr;
  XImage* image = nullptr;
  XShmSegmentInfo shm{};
  bool shared = false;

  ~Image() {
    if (shared) {
      XShmDetach(display, &shm);
      XSync(display, False);
    }
    if (image != nullptr) {
      if (shared) image->data = nullptr;  // the segment is not malloc'ed
      XDestroyImage(image);
    }
    if (shared) shmdt(shm.shmaddr);
  }
};

namespace {

constexpr int kDefaultSide = 1;
constexpr int kEventPollMs = 50;

// A TrueColor visual with 8-bit channels in 0x00RRGGBB, as scaleToXrgb writes.
bool xrgbVisual(Display* display) {
  Visual* visual = DefaultVisual(display, DefaultScreen(display));
  return DefaultDepth(display, DefaultScreen(display)) >= 24 && visual->red_mask == 0xff0000 &&
         visual->green_mask == 0xff00 && visual->blue_mask == 0xff;
}

}  // namespace

std::unique_ptr<X11VideoWindow> X11VideoWindow::open(int width, int height) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return nullptr;
  if (!xrgbVisual(display)) {
    XCloseDisplay(display);
    return nullptr;
  }
  const int screen = DefaultScreen(display);
  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(display, screen);
  attributes.event_mask = ExposureMask;
  const Window window = XCreateWindow(display, RootWindow(display, screen), 0, 0,
                                      static_cast<unsigned>(std::max(width, kDefaultSide)),
                                      static_cast<unsigned>(std::max(height, kDefaultSide)), 0, CopyFromParent,
                                      InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
  XStoreName(display, window, "Video Renderer");
  std::unique_ptr<X11VideoWindow> result(new X11VideoWindow(display, window));
  std::lock_guard lock(result->_mutex);
  result->_width = std::max(width, kDefaultSide);
  result->_height = std::max(height, kDefaultSide);
  return result;
}

X11VideoWindow::X11VideoWindow(_XDisplay* display, std::uintptr_t window) : _display(display), _window(window) {
  _gc = XCreateGC(_display, _window, 0, nullptr);
  int major = 0, minor = 0;
  Bool pixmaps = False;
  _shmAvailable = XShmQueryVersion(_display, &major, &minor, &pixmaps) == True;
  _events = std::thread([this] { handleEvents(); });
}

void X11VideoWindow::handleEvents() {
  pollfd p{ConnectionNumber(_display), POLLIN, 0};
  while (_running) {
    ::poll(&p, 1, kEventPollMs);
    std::lock_guard lock(_mutex);
    bool exposed = false;
    // Other calls' XSync may have queued events already: always look.
    while (XPending(_display) > 0) {
      XEvent event;
      XNextEvent(_display, &event);
      exposed = exposed || (event.type == Expose && event.xexpose.count == 0);
    }
    if (exposed && _drawn) putImage();
  }
}

X11VideoWindow::~X11VideoWindow() {
  _running = false;
  _events.join();
  std::lock_guard lock(_mutex);
  {
    // The window is gone already when its owner was destroyed first.
    XErrorTrap trap(_display);
    _image.reset();
    XFreeGC(_display, static_cast<GC>(_gc));
    XDestroyWindow(_display, _window);
  }
  XCloseDisplay(_display);
}

bool X11VideoWindow::sharedMemory() const {
  std::lock_guard lock(_mutex);
  return _image != nullptr && _image->shared;
}

bool X11VideoWindow::setOwner(std::uintptr_t owner, int left, int top) {
  std::lock_guard lock(_mutex);
  const Window parent = owner != 0 ? static_cast<Window>(owner) : DefaultRootWindow(_display);
  XErrorTrap trap(_display);
  XWindowAttributes attributes;
  // A handle that is not a window fails here, before anything changes.
  if (XGetWindowAttributes(_display, parent, &attributes) == 0 || trap.sync() != 0) return false;
  XReparentWindow(_display, _window, parent, left, top);
  return trap.sync() == 0;
}

// Every call on the window is trapped: an owner that another client
// destroys takes the window with it.
void X11VideoWindow::setGeometry(int left, int top, int width, int height) {
  std::lock_guard lock(_mutex);
  _width = std::max(width, kDefaultSide);
  _height = std::max(height, kDefaultSide);
  XErrorTrap trap(_display);
  XMoveResizeWindow(_display, _window, left, top, static_cast<unsigned>(_width), static_cast<unsigned>(_height));
}

void X11VideoWindow::setVisible(bool visible) {
  std::lock_guard lock(_mutex);
  XErrorTrap trap(_display);
  if (visible) XMapRaised(_display, _window);
  else XUnmapWindow(_display, _window);
}

bool X11VideoWindow::prepareImage() {
  if (_image != nullptr && _image->image->width == _width && _image->image->height == _height) return true;
  _image.reset();
  _drawn = false;
  auto image = std::make_unique<Image>();
  image->display = _display;
  const int screen = DefaultScreen(_display);
  Visual* visual = DefaultVisual(_display, screen);
  const auto depth = static_cast<unsigned>(DefaultDepth(_display, screen));
  const auto w = static_cast<unsigned>(_width), h = static_cast<unsigned>(_height);
  if (_shmAvailable) {
    image->image = XShmCreateImage(_display, visual, depth, ZPixmap, nullptr, &image->shm, w, h);
    if (image->image != nullptr) {
      const auto bytes = static_cast<std::size_t>(image->image->bytes_per_line) * h;
      image->shm.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
      if (image->shm.shmid >= 0) {
        image->shm.shmaddr = static_cast<char*>(shmat(image->shm.shmid, nullptr, 0));
        image->shm.readOnly = False;
        bool attached = false;
        if (image->shm.shmaddr != reinterpret_cast<char*>(-1)) {
          image->image->data = image->shm.shmaddr;
          XErrorTrap trap(_display);
          XShmAttach(_display, &image->shm);
          attached = trap.sync() == 0;
          if (!attached) shmdt(image->shm.shmaddr);
        }
        // Removed now: the segment lives until both sides detach.
        shmctl(image->shm.shmid, IPC_RMID, nullptr);
        image->shared = attached;
      }
      if (!image->shared) {
        image->image->data = nullptr;
        XDestroyImage(image->image);
        image->image = nullptr;
      }
    }
  }
  if (image->image == nullptr) {
    image->image = XCreateImage(_display, visual, depth, ZPixmap, 0, nullptr, w, h, 32, 0);
    if (image->image == nullptr) return false;
    image->image->data = static_cast<char*>(std::calloc(static_cast<std::size_t>(image->image->bytes_per_line), h));
    if (image->image->data == nullptr) return false;
  }
  if (image->image->bits_per_pixel != 32) return false;
  _image = std::move(image);
  return true;
}

bool X11VideoWindow::draw(const std::uint8_t* pixels, const FrameLayout& layout) {
  std::lock_guard lock(_mutex);
  if (!prepareImage()) return false;
  XImage* image = _image->image;
  scaleToXrgb(pixels, layout, reinterpret_cast<std::uint32_t*>(image->data), _width, _height,
              static_cast<std::size_t>(image->bytes_per_line));
  _drawn = true;
  putImage();
  return true;
}

void X11VideoWindow::putImage() {
  XImage* image = _image->image;
  const auto w = static_cast<unsigned>(image->width), h = static_cast<unsigned>(image->height);
  // The trap's end waits for the server, so the buffer is free for the next frame.
  XErrorTrap trap(_display);
  if (_image->shared) XShmPutImage(_display, _window, static_cast<GC>(_gc), image, 0, 0, 0, 0, w, h, False);
  else XPutImage(_display, _window, static_cast<GC>(_gc), image, 0, 0, 0, 0, w, h);
}

}  // namespace platform::devices
