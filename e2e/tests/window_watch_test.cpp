// The window watcher on a real X display: a stamped picture is found and read
// in a window wherever part of it lies on the screen, as long as the band does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

// After GoogleTest: Xlib's macros (None, Bool) clash with its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "window_watch.h"

namespace {

constexpr stamp::Stamp kStamp{1234, 0x89abcdefu};

// A top-level window of its own (no window manager moves it) showing a grey
// picture `pictureWidth` wide at its left, stamped across its top.
class StampedWindow {
 public:
  StampedWindow(int x, int y, int width, int height, int pictureWidth) : _display(XOpenDisplay(nullptr)) {
    if (!_display) return;
    const int screen = DefaultScreen(_display);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(_display, screen);
    attributes.event_mask = ExposureMask;
    _window = XCreateWindow(_display, RootWindow(_display, screen), x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                            CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
    XMapRaised(_display, _window);
    XEvent event;
    XWindowEvent(_display, _window, ExposureMask, &event);  // mapped and viewable

    // The stamp is drawn into a 24-bit bottom-up bitmap; the window takes 32-bit rows from the top.
    const std::size_t stride = static_cast<std::size_t>(pictureWidth) * 3;
    std::vector<std::uint8_t> bitmap(stride * static_cast<std::size_t>(height), 128);
    stamp::draw(bitmap.data(), stride, pictureWidth, height, kStamp);
    auto* pixels = static_cast<char*>(std::calloc(static_cast<std::size_t>(width) * height, 4));
    XImage* image = XCreateImage(_display, DefaultVisual(_display, screen), 24, ZPixmap, 0, pixels,
                                 static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    for (int row = 0; row < height; ++row)
      for (int column = 0; column < pictureWidth; ++column) {
        const std::uint8_t* p = bitmap.data() + static_cast<std::size_t>(height - 1 - row) * stride + 3 * column;
        XPutPixel(image, column, row, static_cast<unsigned long>(p[2]) << 16 | p[1] << 8 | p[0]);
      }
    XPutImage(_display, _window, DefaultGC(_display, screen), image, 0, 0, 0, 0, static_cast<unsigned>(width),
              static_cast<unsigned>(height));
    XDestroyImage(image);
    XSync(_display, False);
  }
  ~StampedWindow() {
    if (!_display) return;
    XDestroyWindow(_display, _window);
    XCloseDisplay(_display);
  }
  StampedWindow(const StampedWindow&) = delete;
  StampedWindow& operator=(const StampedWindow&) = delete;

  bool ok() const { return _display != nullptr; }
  watch::XWindow window() const { return _window; }

 private:
  Display* _display;
  Window _window = 0;
};

struct Placement {
  const char* name;
  // Offsets from the screen's right and bottom edges (negative: past them) or its left and top (positive).
  int fromRight, fromBottom, width, height, pictureWidth;
  bool reads;
};

// The window's left and top for a placement on a screen of this size.
int edge(int offset, int screen, int size) { return offset <= 0 ? screen - size - offset : offset; }

TEST(WindowWatch, FindsAndReadsAStampWhereverItsBandShows) {
  watch::WindowWatch screen;
  ASSERT_TRUE(screen.ok());
  const auto [screenWidth, screenHeight] = screen.screenSize();
  const Placement placements[] = {
      {"all on the screen", 100, 100, 640, 200, 640, true},
      // A tall window whose lower part hangs below the screen: its band is on it.
      {"past the bottom", 0, -120, 640, 300, 640, true},
      // A window wider than its picture, the part beyond the picture off the right edge.
      {"past the right and the bottom", -100, -120, 800, 300, 640, true},
      // The band itself is cut: nothing to read.
      {"band past the right", -100, 100, 640, 200, 640, false},
  };
  for (const Placement& p : placements) {
    SCOPED_TRACE(p.name);
    const int x = edge(p.fromRight, screenWidth, p.width), y = edge(p.fromBottom, screenHeight, p.height);
    StampedWindow shown(x, y, p.width, p.height, p.pictureWidth);
    ASSERT_TRUE(shown.ok());
    const auto place = screen.findStamp({{shown.window(), x, y, p.width, p.height}});
    EXPECT_EQ(place.has_value(), p.reads);
    if (!place || !p.reads) continue;
    EXPECT_EQ(place->width, p.pictureWidth);
    EXPECT_EQ(place->screenX, x + place->x);
    EXPECT_EQ(place->screenY, y + place->y);
    EXPECT_EQ(screen.readStamp(*place), kStamp);
  }
}

}  // namespace
