/*
 * Implements WindowWatch over one Xlib display connection. Windows are found by walking the tree
 * from the root with XQueryTree, chosen by _NET_WM_PID or by name, and returned as screen boxes,
 * largest first. findStamp grabs the on-screen part of each candidate window and of its
 * descendants with XGetImage, then scans it for a stamp at several widths. readStamp then rereads
 * only the stamp's band at the place found, through the connection's XCB side. pixels and savePng
 * copy a window that lies fully on screen from the root and write it as an RGB PNG; pointer, click
 * and key actions go through XWarpPointer and XTest.
 */
#include "window_watch.h"

#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <png.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "x_error_trap.h"

namespace watch {

namespace {

// Lets unique_ptr free an XImage with XDestroyImage, which releases its pixel data as well.
struct ImageDeleter {
  void operator()(XImage* image) const { XDestroyImage(image); }
};
using Image = std::unique_ptr<XImage, ImageDeleter>;

// Grabs a rectangle of a window; nothing when it is not viewable or not
// all on the screen (X answers BadMatch then).
Image grab(Display* display, XWindow window, int x, int y, int width, int height) {
  platform::devices::XErrorTrap trap(display);
  Image image(XGetImage(display, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes,
                        ZPixmap));
  // The trap's sync flushes the request and reports any error it raised. Only 32-bit pixels are
  // accepted, because rowsOf and readStamp both step 4 bytes per pixel.
  if (trap.sync() != 0 || !image || image->bits_per_pixel != 32) return nullptr;
  return image;
}

bool hasXTest(Display* display) {
  int event = 0, error = 0, major = 0, minor = 0;
  // The four out values are not used; only whether the server has XTest matters. A null display
  // answers false, so click and pressKey need no separate check.
  return display && XTestQueryExtension(display, &event, &error, &major, &minor);
}

stamp::PixelRows rowsOf(const XImage& image) {
  // A view over the image's own bytes, with no copy, so it is valid only while the XImage lives.
  // The stride is bytes_per_line, which can exceed width times 4 through padding; the final 4
  // matches the 32 bits a pixel that grab() insists on.
  return {reinterpret_cast<const std::uint8_t*>(image.data), image.bytes_per_line, image.width, image.height, 4};
}

bool geometry(Display* display, XWindow window, WindowBox& box) {
  platform::devices::XErrorTrap trap(display);
  XWindowAttributes a{};
  if (!XGetWindowAttributes(display, window, &a)) return false;
  int x = 0, y = 0;
  Window child = 0;
  // Translating the origin to the root gives the screen position, which the attributes' x and y
  // (relative to the parent) do not.
  XTranslateCoordinates(display, window, a.root, 0, 0, &x, &y, &child);
  // Errors from either request show only at this sync. A window that is unmapped, or has an
  // unmapped ancestor, is not IsViewable and is dropped here, so no grab is tried on it.
  if (trap.sync() != 0 || a.map_state != IsViewable) return false;
  box = {window, x, y, a.width, a.height};
  return true;
}

// Writes a grabbed image as an 8-bit RGB PNG file.
bool writePng(FILE* file, const Pixels& image) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng longjmps back here on a write error. If the png struct could not be made, info stays
  // null and the same path cleans up and answers false.
  if (!info || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // One row buffer of 3 bytes per pixel, reused for every row.
  std::vector<png_byte> row(static_cast<std::size_t>(image.width) * 3);
  for (int r = 0; r < image.height; ++r) {
    for (int c = 0; c < image.width; ++c) {
      const std::uint32_t pixel = image.at(c, r);
      // Unpacks 0xRRGGBB: for example, 0x336699 gives the bytes 0x33, 0x66 and 0x99.
      row[3 * c] = static_cast<png_byte>(pixel >> 16);
      row[3 * c + 1] = static_cast<png_byte>(pixel >> 8);
      row[3 * c + 2] = static_cast<png_byte>(pixel);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Largest first; of equal ones the outer (a native panel filling its window
// is as large as the window), which comes first in the walk down the tree.
void largestFirst(std::vector<WindowBox>& windows) {
  // Compares areas, so 800x600 (480000) sorts ahead of 640x480 (307200). stable_sort keeps the
  // walk order among equal areas.
  std::stable_sort(windows.begin(), windows.end(),
                   [](auto& a, auto& b) { return a.width * a.height > b.width * b.height; });
}

// The rectangle of a window (in its own coordinates) that lies on the screen.
struct Visible {
  int x = 0, y = 0, width = 0, height = 0;
};
Visible visiblePart(const WindowBox& box, std::pair<int, int> screen) {
  // Example: a box at x=-100 with width 500 on a 1920-wide screen gives left 100 and right
  // min(500, 2020)=500, so x 100 and width 400. A box wholly off screen yields a width or height
  // of zero or less, which callers test for.
  const int left = std::max(0, -box.x), top = std::max(0, -box.y);
  const int right = std::min(box.width, screen.first - box.x), bottom = std::min(box.height, screen.second - box.y);
  return {left, top, right - left, bottom - top};
}

// Picture widths worth trying besides the window's own.
constexpr int kWidths[] = {1600, 1280, 1024, 800, 720, 640, 352, 320, 176, 160, 128};

// A window's name in UTF-8: its _NET_WM_NAME (Qt's titles in any language),
// else its WM_NAME as XFetchName gives it (Latin-1 only); empty without one.
std::string windowName(Display* display, XWindow window) {
  platform::devices::XErrorTrap trap(display);
  std::string name;
  const Atom netName = XInternAtom(display, "_NET_WM_NAME", False), utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* value = nullptr;
  // The length 1024 counts 32-bit units, so at most 4096 bytes of title are read. A property of
  // another type or format leaves name empty and falls through to WM_NAME.
  if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &value) ==
          Success &&
      value != nullptr && type == utf8 && format == 8)
    name.assign(reinterpret_cast<const char*>(value), count);
  // Freed whenever Xlib returned data, even when the type did not match.
  if (value != nullptr) XFree(value);
  char* fetched = nullptr;
  if (name.empty() && XFetchName(display, window, &fetched) && fetched != nullptr) name = fetched;
  if (fetched != nullptr) XFree(fetched);
  // Syncs so that errors from a window destroyed meanwhile stay in the trap; the name is returned
  // as far as it was read.
  trap.sync();
  return name;
}

}  // namespace

// XOpenDisplay gives null on failure; each public member then returns an empty or false result.
WindowWatch::WindowWatch(const char* display) : _display(XOpenDisplay(display)) {}

WindowWatch::~WindowWatch() {
  if (_display) XCloseDisplay(_display);
}

std::vector<XWindow> WindowWatch::children(XWindow window) {
  std::vector<XWindow> found;
  platform::devices::XErrorTrap trap(_display);
  Window root = 0, parent = 0, *list = nullptr;
  unsigned n = 0;
  // On failure, or with no children, the list stays empty.
  if (XQueryTree(_display, window, &root, &parent, &list, &n) && list) {
    found.assign(list, list + n);
    XFree(list);
  }
  trap.sync();
  return found;
}

// Breadth-first: the window itself, then its children, then theirs. An index is used because
// insert can invalidate iterators. This order is why outer windows come first among equals after
// largestFirst.
std::vector<XWindow> WindowWatch::descendants(XWindow window) {
  std::vector<XWindow> all{window};
  for (std::size_t i = 0; i < all.size(); ++i) {
    const std::vector<XWindow> below = children(all[i]);
    all.insert(all.end(), below.begin(), below.end());
  }
  return all;
}

bool WindowWatch::carriesPid(XWindow window, pid_t pid) {
  const Atom pidAtom = XInternAtom(_display, "_NET_WM_PID", False);
  Atom type = 0;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  bool read = false;
  {
    platform::devices::XErrorTrap trap(_display);  // one trap at a time: geometry() makes its own
    // Any type: some programs (GStreamer's X sinks) give it a type other than CARDINAL.
    read = XGetWindowProperty(_display, window, pidAtom, 0, 1, False, AnyPropertyType, &type, &format, &n, &after,
                              &data) == Success;
    trap.sync();
  }
  // Xlib hands back format-32 data as an array of long, even where long is 64 bits, so one long
  // holds the pid.
  const bool ours = read && data && format == 32 && n == 1 && static_cast<pid_t>(*reinterpret_cast<long*>(data)) == pid;
  if (data) XFree(data);
  return ours;
}

std::vector<WindowBox> WindowWatch::windowsOf(pid_t pid) {
  std::vector<WindowBox> found;
  if (!_display) return found;
  // Top-level windows are the root's children. any_of stops at the first window in the subtree
  // that carries the pid.
  for (XWindow top : children(DefaultRootWindow(_display))) {
    const std::vector<XWindow> all = descendants(top);
    WindowBox box;
    if (std::any_of(all.begin(), all.end(), [&](XWindow w) { return carriesPid(w, pid); }) &&
        geometry(_display, top, box))
      found.push_back(box);
  }
  largestFirst(found);
  return found;
}

std::vector<WindowBox> WindowWatch::windowsNamed(const std::string& title) {
  std::vector<WindowBox> found;
  if (!_display) return found;
  // Every window in the tree is checked, not only top-level ones.
  for (XWindow w : descendants(DefaultRootWindow(_display))) {
    const std::string name = windowName(_display, w);
    // Substring match: an empty title matches every window that has a name.
    const bool match = !name.empty() && name.find(title) != std::string::npos;
    WindowBox box;
    if (match && geometry(_display, w, box)) found.push_back(box);
  }
  largestFirst(found);
  return found;
}

std::optional<StampPlace> WindowWatch::findStamp(const std::vector<WindowBox>& windows) {
  if (!_display) return std::nullopt;
  // Order of search: the windows as given, each one's descendants breadth-first, then widths, then
  // two x offsets, then y from the top. The first read that succeeds wins.
  for (const WindowBox& top : windows) {
    for (XWindow w : descendants(top.window)) {
      WindowBox box;
      if (!geometry(_display, w, box)) continue;
      // Only the part on the screen can be read (X refuses the whole window
      // when some of it lies beyond an edge).
      const Visible part = visiblePart(box, screenSize());
      // Narrower than stamp::kCells, no stamp can fit.
      if (part.width < stamp::kCells || part.height <= 0) continue;
      Image image = grab(_display, w, part.x, part.y, part.width, part.height);
      if (!image) continue;
      const stamp::PixelRows rows = rowsOf(*image);
      std::vector<int> widths{part.width};
      for (int width : kWidths)
        if (width < part.width) widths.push_back(width);
      for (int width : widths)
        for (int x : {0, (part.width - width) / 2})
          for (int y = 0; y + stamp::bandHeight(width) <= part.height; ++y)
            if (stamp::read(rows, x, y, width))
              return StampPlace{w, part.x + x, part.y + y, width, box.x + part.x + x, box.y + part.y + y};
    }
  }
  return std::nullopt;
}

// One request and its reply, the error (a window gone or moved off the screen)
// handed back with it: no error handler, so no trap, whose process-wide lock
// and waits for the server would make the watchers of several windows take
// turns.
std::optional<stamp::Stamp> WindowWatch::readStamp(const StampPlace& place) {
  if (!_display) return std::nullopt;
  xcb_connection_t* connection = XGetXCBConnection(_display);
  const int rows = stamp::bandHeight(place.width);
  const xcb_get_image_cookie_t cookie =
      xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, static_cast<xcb_drawable_t>(place.window),
                    static_cast<std::int16_t>(place.x), static_cast<std::int16_t>(place.y),
                    static_cast<std::uint16_t>(place.width), static_cast<std::uint16_t>(rows), ~0u);
  xcb_generic_error_t* error = nullptr;
  std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(xcb_get_image_reply(connection, cookie, &error),
                                                                     &std::free);
  // The error is only freed; a missing or unusable reply is caught below.
  std::free(error);
  // 32 bits a pixel, as grab() takes them.
  const std::size_t stride = static_cast<std::size_t>(place.width) * 4;
  // The length must equal width times 4 times the rows, so the server's row layout matches the
  // assumed stride; at width 320 that stride is 1280 bytes.
  if (!reply || reply->depth < 24 ||
      static_cast<std::size_t>(xcb_get_image_data_length(reply.get())) != stride * static_cast<std::size_t>(rows))
    return std::nullopt;
  const stamp::PixelRows pixels{xcb_get_image_data(reply.get()), static_cast<int>(stride), place.width, rows, 4};
  return stamp::read(pixels, 0, 0, place.width);
}

void WindowWatch::move(XWindow window, int x, int y) {
  if (!_display) return;
  platform::devices::XErrorTrap trap(_display);
  XMoveWindow(_display, window, x, y);
  trap.sync();
}

std::pair<int, int> WindowWatch::screenSize() const {
  if (!_display) return {0, 0};
  return {DisplayWidth(_display, DefaultScreen(_display)), DisplayHeight(_display, DefaultScreen(_display))};
}

std::optional<Pixels> WindowWatch::pixels(XWindow window) {
  WindowBox box;
  if (!_display || !geometry(_display, window, box)) return std::nullopt;
  const auto [screenWidth, screenHeight] = screenSize();
  // The window must lie fully on screen, since part of the root grab would otherwise fall outside
  // the root.
  if (box.x < 0 || box.y < 0 || box.x + box.width > screenWidth || box.y + box.height > screenHeight) return std::nullopt;
  // Grabbed from the root rather than the window, so children and any windows above it appear as
  // shown.
  Image image = grab(_display, DefaultRootWindow(_display), box.x, box.y, box.width, box.height);
  if (!image) return std::nullopt;
  Pixels p{box.width, box.height, std::vector<std::uint32_t>(static_cast<std::size_t>(box.width) * box.height)};
  for (int y = 0; y < box.height; ++y)
    for (int x = 0; x < box.width; ++x)
      p.rgb[static_cast<std::size_t>(y) * box.width + x] = static_cast<std::uint32_t>(XGetPixel(image.get(), x, y) & 0xFFFFFF);
  return p;
}

void WindowWatch::movePointer(int x, int y) {
  if (!_display) return;
  // With no source window and the root as destination, x and y are absolute screen coordinates.
  // XFlush sends the request without waiting for a reply.
  XWarpPointer(_display, None, DefaultRootWindow(_display), 0, 0, 0, 0, x, y);
  XFlush(_display);
}

void WindowWatch::focus(XWindow window) {
  if (!_display) return;
  platform::devices::XErrorTrap trap(_display);
  // RevertToParent hands focus to the parent if this window becomes unviewable.
  XSetInputFocus(_display, window, RevertToParent, CurrentTime);
  trap.sync();
}

bool WindowWatch::click(int x, int y) {
  if (!hasXTest(_display)) return false;
  // Screen -1 means the current screen. The pointer moves first so that the press and release land
  // at x and y.
  XTestFakeMotionEvent(_display, -1, x, y, CurrentTime);
  XTestFakeButtonEvent(_display, 1, True, CurrentTime);
  XTestFakeButtonEvent(_display, 1, False, CurrentTime);
  // Waits until the server has processed the fake events before returning.
  XSync(_display, False);
  return true;
}

bool WindowWatch::pressKey(const std::string& name) {
  const KeySym symbol = XStringToKeysym(name.c_str());
  // Yields 0 without XTest, for an unknown name, or when no key in the current keymap produces the
  // symbol.
  const KeyCode code = hasXTest(_display) && symbol != NoSymbol ? XKeysymToKeycode(_display, symbol) : 0;
  if (code == 0) return false;
  XTestFakeKeyEvent(_display, code, True, CurrentTime);
  XTestFakeKeyEvent(_display, code, False, CurrentTime);
  XSync(_display, False);
  return true;
}

bool WindowWatch::savePng(XWindow window, const std::string& path) {
  const std::optional<Pixels> shown = pixels(window);
  if (!shown) return false;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = writePng(file, *shown);
  // fclose runs even after a failed write; the result is true only when both the write and the
  // close succeed.
  return std::fclose(file) == 0 && written;
}

}  // namespace watch
