#include "x11_video_window.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/uio.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "x_error_trap.h"

namespace platform::devices {

// The picture buffer: XShm segment or plain memory, one 32-bit pixel per point.
struct X11VideoWindow::Image {
  const GuardedDisplay* connection = nullptr;
  XImage* image = nullptr;
  XShmSegmentInfo shm{};
  bool shared = false;
  int puts = 0;   // XShm puts whose completion has not come yet
  Region region;  // the part of the window its picture is for

  ~Image() {
    // Nothing goes to a server that went away (libXext's requests do not
    // survive it).
    if (shared && !connection->lost()) {
      XShmDetach(connection->get(), &shm);
      XSync(connection->get(), False);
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
// Windows nest no deeper than this in any toolkit; past it the walk stops.
constexpr int kMostAncestors = 64;

// XShm's PutImage request (minor code 3) as the protocol lays it out.
struct ShmPutImageRequest {
  std::uint8_t major = 0;
  std::uint8_t minor = 3;
  std::uint16_t length = 0;  // set by xcb
  std::uint32_t drawable = 0;
  std::uint32_t gc = 0;
  std::uint16_t totalWidth = 0, totalHeight = 0;
  std::uint16_t srcX = 0, srcY = 0, srcWidth = 0, srcHeight = 0;
  std::int16_t dstX = 0, dstY = 0;
  std::uint8_t depth = 0;
  std::uint8_t format = ZPixmap;
  std::uint8_t sendEvent = 1;  // a completion event once the server has read the buffer
  std::uint8_t pad = 0;
  std::uint32_t shmseg = 0;
  std::uint32_t offset = 0;
};
static_assert(sizeof(ShmPutImageRequest) == 40);

// Sends the put through xcb as a checked request whose error is discarded on
// arrival: nothing waits for it, and an error (the window is gone) never
// reaches Xlib's handler, which would end the program. Xlib then takes its
// socket back at once, or finds the connection broken: a request that had
// to take it back first gets no room on a broken connection, and libXext's
// requests write through the null they get then.
void sendShmPut(Display* display, int opcode, unsigned long window, GC gc, const XImage& image,
                const XShmSegmentInfo& shm, const Region& at) {
  ShmPutImageRequest r;
  r.major = static_cast<std::uint8_t>(opcode);
  r.drawable = static_cast<std::uint32_t>(window);
  r.gc = static_cast<std::uint32_t>(XGContextFromGC(gc));
  r.totalWidth = r.srcWidth = static_cast<std::uint16_t>(image.width);
  r.totalHeight = r.srcHeight = static_cast<std::uint16_t>(image.height);
  r.dstX = static_cast<std::int16_t>(at.left);
  r.dstY = static_cast<std::int16_t>(at.top);
  r.depth = static_cast<std::uint8_t>(image.depth);
  r.shmseg = static_cast<std::uint32_t>(shm.shmseg);
  xcb_connection_t* connection = XGetXCBConnection(display);
  iovec parts[3] = {};  // xcb uses the two before the request
  parts[2] = {&r, sizeof r};
  const xcb_protocol_request_t request{1, nullptr, static_cast<std::uint8_t>(opcode), 1};
  xcb_send_request(connection, XCB_REQUEST_CHECKED | XCB_REQUEST_DISCARD_REPLY, parts + 2, &request);
  xcb_flush(connection);
  XFlush(display);
}

// An answer of xcb, which the caller frees.
struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// Waits for the answer to `cookie`; null for an error (a window that went).
template <class T, class Cookie>
Reply<T> answer(xcb_connection_t* connection, Cookie cookie,
                T* (*reply)(xcb_connection_t*, Cookie, xcb_generic_error_t**)) {
  xcb_generic_error_t* error = nullptr;
  Reply<T> result(reply(connection, cookie, &error));
  std::free(error);
  return result;
}

// The part of `window` (of `width` x `height`) that can be seen: its inside
// clipped by each ancestor's inside, the root's (the screen) last, in the
// window's own coordinates; empty while it or an ancestor is unmapped, or
// once it went. A round trip per ancestor, on a connection that nothing else
// uses (xcb: any thread, no lock, no X error handler). Every question asked
// is answered before the next step: no reply is left behind.
Region visibleArea(xcb_connection_t* connection, xcb_window_t window, int width, int height) {
  const auto attributesAsked = xcb_get_window_attributes(connection, window);
  const auto geometryAsked = xcb_get_geometry(connection, window);
  const auto treeAsked = xcb_query_tree(connection, window);
  const auto attributes = answer(connection, attributesAsked, xcb_get_window_attributes_reply);
  const auto geometry = answer(connection, geometryAsked, xcb_get_geometry_reply);
  const auto tree = answer(connection, treeAsked, xcb_query_tree_reply);
  if (!attributes || !geometry || !tree || attributes->map_state != XCB_MAP_STATE_VIEWABLE) return {};
  int left = 0, top = 0, right = width, bottom = height;
  // Where the window's origin lies inside each ancestor in turn.
  int x = geometry->x + geometry->border_width, y = geometry->y + geometry->border_width;
  xcb_window_t ancestor = tree->parent;
  for (int level = 0; ancestor != XCB_NONE && level < kMostAncestors; ++level) {
    const auto sizeAsked = xcb_get_geometry(connection, ancestor);
    const auto aboveAsked = xcb_query_tree(connection, ancestor);
    const auto size = answer(connection, sizeAsked, xcb_get_geometry_reply);
    const auto above = answer(connection, aboveAsked, xcb_query_tree_reply);
    if (!size || !above) return {};
    left = std::max(left, -x);
    top = std::max(top, -y);
    right = std::min(right, size->width - x);
    bottom = std::min(bottom, size->height - y);
    if (right <= left || bottom <= top) return {};
    x += size->x + size->border_width;
    y += size->y + size->border_width;
    ancestor = above->parent;
  }
  return {left, top, right - left, bottom - top};
}

// A TrueColor visual with 8-bit channels in 0x00RRGGBB, as scaleToXrgb writes.
bool xrgbVisual(Display* display) {
  Visual* visual = DefaultVisual(display, DefaultScreen(display));
  return DefaultDepth(display, DefaultScreen(display)) >= 24 && visual->red_mask == 0xff0000 &&
         visual->green_mask == 0xff00 && visual->blue_mask == 0xff;
}

}  // namespace

std::unique_ptr<X11VideoWindow> X11VideoWindow::open(int width, int height, std::function<void()> repaint) {
  std::unique_ptr<GuardedDisplay> connection = GuardedDisplay::open();
  if (connection == nullptr) return nullptr;
  Display* display = connection->get();
  xcb_connection_t* query = xcb_connect(DisplayString(display), nullptr);
  if (!xrgbVisual(display) || xcb_connection_has_error(query) != 0) {
    xcb_disconnect(query);
    return nullptr;
  }
  const int screen = DefaultScreen(display);
  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(display, screen);
  attributes.event_mask = ExposureMask | VisibilityChangeMask;
  const Window window = XCreateWindow(display, RootWindow(display, screen), 0, 0,
                                      static_cast<unsigned>(std::max(width, kDefaultSide)),
                                      static_cast<unsigned>(std::max(height, kDefaultSide)), 0, CopyFromParent,
                                      InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
  XStoreName(display, window, "Video Renderer");
  std::unique_ptr<X11VideoWindow> result(
      new X11VideoWindow(std::move(connection), query, window, std::move(repaint)));
  std::lock_guard lock(result->_mutex);
  result->_width = std::max(width, kDefaultSide);
  result->_height = std::max(height, kDefaultSide);
  return result;
}

X11VideoWindow::X11VideoWindow(std::unique_ptr<GuardedDisplay> connection, xcb_connection_t* query,
                               std::uintptr_t window, std::function<void()> repaint)
    : _connection(std::move(connection)),
      _display(_connection->get()),
      _query(query),
      _window(window),
      _repaint(std::move(repaint)) {
  _gc = XCreateGC(_display, _window, 0, nullptr);
  int major = 0, minor = 0;
  Bool pixmaps = False;
  int firstEvent = 0, firstError = 0;
  _shmAvailable = XShmQueryVersion(_display, &major, &minor, &pixmaps) == True &&
                  XQueryExtension(_display, "MIT-SHM", &_shmOpcode, &firstEvent, &firstError) == True;
  if (_shmAvailable) _shmCompletion = XShmGetEventBase(_display) + ShmCompletion;
  _stop = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  _events = std::thread([this] { handleEvents(); });
}

void X11VideoWindow::takeEvents() {
  if (gone()) return;
  while (XPending(_display) > 0) {
    XEvent event;
    XNextEvent(_display, &event);
    if (event.type == Expose || event.type == VisibilityNotify) _areaStale = true;
    if (event.type == Expose && event.xexpose.count == 0) _exposed = true;
    if (event.type != _shmCompletion) continue;
    const auto& done = reinterpret_cast<const XShmCompletionEvent&>(event);
    for (auto& image : _images)
      if (image != nullptr && image->shared && image->shm.shmseg == done.shmseg && image->puts > 0) --image->puts;
  }
}

bool X11VideoWindow::repaintExposure() {
  if (_area.empty()) return true;
  if (!_drawn) return false;
  putImage();  // what the buffer holds, where it was
  return _images[_current]->region == _area;
}

void X11VideoWindow::handleEvents() {
  pollfd p[2] = {{ConnectionNumber(_display), POLLIN, 0}, {_stop, POLLIN, 0}};
  while (_running) {
    // A broken connection reads as ready for ever: only the end is waited for then.
    if (_connection->lost()) p[0].fd = -1;
    ::poll(p, _stop >= 0 ? 2 : 1, kEventPollMs);
    bool stale = false;
    int width = 0, height = 0;
    unsigned placings = 0;
    {
      std::lock_guard lock(_mutex);
      // Other calls' XSync may have queued events already: always look.
      takeEvents();
      stale = std::exchange(_areaStale, false);
      width = _width;
      height = _height;
      placings = _placings;
    }
    // Without the lock: frames go on being drawn while the server answers.
    const Region area = stale ? visibleArea(_query, static_cast<xcb_window_t>(_window), width, height) : Region{};
    bool ownerDraws = false;
    {
      std::lock_guard lock(_mutex);
      if (stale && placings == _placings) setArea(area);  // else a placing found a newer one
      if (_exposed) ownerDraws = !repaintExposure();
      _exposed = false;
    }
    if (ownerDraws && _repaint) _repaint();
  }
}

// The event thread is woken, not waited for until its poll times out: a
// stream removed costs the multi-stream desk that long.
X11VideoWindow::~X11VideoWindow() {
  _running = false;
  if (_stop >= 0) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(_stop, &one, sizeof one);
  }
  _events.join();
  if (_stop >= 0) ::close(_stop);
  std::lock_guard lock(_mutex);
  if (gone()) {
    for (auto& image : _images) image.reset();
    XFreeGC(_display, static_cast<GC>(_gc));  // our side of it; the server has none
  } else {
    // The window is gone already when its owner was destroyed first.
    XErrorTrap trap(_display);
    for (auto& image : _images) image.reset();
    XFreeGC(_display, static_cast<GC>(_gc));
    XDestroyWindow(_display, _window);
  }
  _connection.reset();
  xcb_disconnect(_query);
}

bool X11VideoWindow::sharedMemory() const {
  std::lock_guard lock(_mutex);
  return _images[0] != nullptr && _images[0]->shared;
}

bool X11VideoWindow::setOwner(std::uintptr_t owner, int left, int top) {
  std::lock_guard lock(_mutex);
  if (gone()) return false;
  const Window parent = owner != 0 ? static_cast<Window>(owner) : DefaultRootWindow(_display);
  bool reparented = false;
  {
    XErrorTrap trap(_display);
    XWindowAttributes attributes;
    // A handle that is not a window fails here, before anything changes.
    if (XGetWindowAttributes(_display, parent, &attributes) == 0 || trap.sync() != 0) return false;
    XReparentWindow(_display, _window, parent, left, top);
    reparented = trap.sync() == 0;
  }
  placed();
  return reparented;
}

// Every call on the window is trapped: an owner that another client
// destroys takes the window with it.
void X11VideoWindow::setGeometry(int left, int top, int width, int height) {
  std::lock_guard lock(_mutex);
  _width = std::max(width, kDefaultSide);
  _height = std::max(height, kDefaultSide);
  if (gone()) return;
  {
    XErrorTrap trap(_display);
    XMoveResizeWindow(_display, _window, left, top, static_cast<unsigned>(_width), static_cast<unsigned>(_height));
  }
  placed();
}

void X11VideoWindow::setVisible(bool visible) {
  std::lock_guard lock(_mutex);
  if (gone()) return;
  {
    XErrorTrap trap(_display);
    if (visible) XMapRaised(_display, _window);
    else XUnmapWindow(_display, _window);
  }
  placed();
}

namespace {

// A picture buffer of the window's size: an XShm segment where the server
// takes one (and `shared` allows it), else plain memory; null on failure.
template <class Image>
std::unique_ptr<Image> makeImage(const GuardedDisplay& connection, int width, int height, bool shared) {
  auto image = std::make_unique<Image>();
  image->connection = &connection;
  Display* display = connection.get();
  const int screen = DefaultScreen(display);
  Visual* visual = DefaultVisual(display, screen);
  const auto depth = static_cast<unsigned>(DefaultDepth(display, screen));
  const auto w = static_cast<unsigned>(width), h = static_cast<unsigned>(height);
  if (shared) {
    image->image = XShmCreateImage(display, visual, depth, ZPixmap, nullptr, &image->shm, w, h);
    if (image->image != nullptr) {
      const auto bytes = static_cast<std::size_t>(image->image->bytes_per_line) * h;
      image->shm.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
      if (image->shm.shmid >= 0) {
        image->shm.shmaddr = static_cast<char*>(shmat(image->shm.shmid, nullptr, 0));
        image->shm.readOnly = False;
        bool attached = false;
        if (image->shm.shmaddr != reinterpret_cast<char*>(-1)) {
          image->image->data = image->shm.shmaddr;
          XErrorTrap trap(display);
          attached = !connection.lost() && XShmAttach(display, &image->shm) && trap.sync() == 0;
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
    image->image = XCreateImage(display, visual, depth, ZPixmap, 0, nullptr, w, h, 32, 0);
    if (image->image == nullptr) return nullptr;
    image->image->data = static_cast<char*>(std::calloc(static_cast<std::size_t>(image->image->bytes_per_line), h));
    if (image->image->data == nullptr) return nullptr;
  }
  if (image->image->bits_per_pixel != 32) return nullptr;
  return image;
}

}  // namespace

void X11VideoWindow::setArea(const Region& area) {
  _area = area;
  if (!_area.empty()) return;
  for (auto& image : _images) image.reset();
  _drawn = false;
}

void X11VideoWindow::placed() {
  ++_placings;
  _areaStale = false;
  setArea(visibleArea(_query, static_cast<xcb_window_t>(_window), _width, _height));
}

bool X11VideoWindow::prepareImage() {
  if (_area.empty()) return false;
  const Image* first = _images[0].get();
  if (first != nullptr && first->image->width == _area.width && first->image->height == _area.height) return true;
  for (auto& image : _images) image.reset();
  _drawn = false;
  _current = 0;
  _images[0] = makeImage<Image>(*_connection, _area.width, _area.height, _shmAvailable);
  if (_images[0] == nullptr) return false;
  // A plain buffer goes to the server with the request: one is enough.
  if (_images[0]->shared) {
    _images[1] = makeImage<Image>(*_connection, _area.width, _area.height, true);
    if (_images[1] != nullptr && !_images[1]->shared) _images[1].reset();
  }
  return true;
}

X11VideoWindow::Image& X11VideoWindow::freeImage() {
  const int next = _images[1] != nullptr ? 1 - _current : _current;
  Image& image = *_images[next];
  if (image.puts > 0) takeEvents();
  if (image.puts > 0) {
    // The server is slow, or the put failed and no completion comes: once it
    // answers, it has read the buffer either way.
    { XErrorTrap trap(_display); }
    takeEvents();
    image.puts = 0;
  }
  _current = next;
  return image;
}

bool X11VideoWindow::draw(const std::uint8_t* pixels, const FrameLayout& layout) {
  std::lock_guard lock(_mutex);
  if (gone()) setArea({});  // its buffers go, and nothing is drawn any more
  if (!prepareImage()) return false;
  Image& next = freeImage();
  next.region = _area;
  scaleToXrgb(pixels, layout, reinterpret_cast<std::uint32_t*>(next.image->data), _width, _height, _area,
              static_cast<std::size_t>(next.image->bytes_per_line));
  _drawn = true;
  putImage();
  return true;
}

void X11VideoWindow::putImage() {
  Image& current = *_images[_current];
  XImage* image = current.image;
  if (current.shared) {
    sendShmPut(_display, _shmOpcode, _window, static_cast<GC>(_gc), *image, current.shm, current.region);
    ++current.puts;
    return;
  }
  // The data goes with the request; the trap's end waits for the server.
  XErrorTrap trap(_display);
  XPutImage(_display, _window, static_cast<GC>(_gc), image, 0, 0, current.region.left, current.region.top,
            static_cast<unsigned>(image->width), static_cast<unsigned>(image->height));
}

}  // namespace platform::devices
