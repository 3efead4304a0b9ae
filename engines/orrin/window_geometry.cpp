/*
 * Each call opens its own X connection, which closes on every return path. windowSize asks the
 * server for one window's geometry, and desktopSize walks the setup's screen list to the default
 * screen. Both set their outputs to 0 first, so a false return leaves 0x0.
 */
#include "window_geometry.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace orrin {

namespace {

struct Connection {
  xcb_connection_t* c = nullptr;
  int screen = 0;
  Connection() {
    if (!std::getenv("DISPLAY")) return;
    c = xcb_connect(nullptr, &screen);
    // xcb_connect returns an error-flagged connection rather than null, so it must still be
    // disconnected.
    if (xcb_connection_has_error(c)) {
      xcb_disconnect(c);
      c = nullptr;
    }
  }
  ~Connection() {
    if (c) xcb_disconnect(c);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
};

}  // namespace

bool windowSize(std::uintptr_t window, unsigned& width, unsigned& height) {
  width = height = 0;
  Connection x;
  // X window ids are 32-bit, so larger values are refused before the cast.
  if (!x.c || window == 0 || window > 0xFFFFFFFFu) return false;
  std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> reply(
      xcb_get_geometry_reply(x.c, xcb_get_geometry(x.c, static_cast<xcb_window_t>(window)), nullptr), &std::free);
  if (!reply) return false;
  // The reply gives the inner size, so the border counts twice: 640 wide with border 2 gives 644.
  width = reply->width + 2u * reply->border_width;
  height = reply->height + 2u * reply->border_width;
  return true;
}

bool desktopSize(unsigned& width, unsigned& height) {
  width = height = 0;
  Connection x;
  if (!x.c) return false;
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(x.c));
  // This steps to the screen number xcb_connect reported; a shorter list returns false.
  for (int i = 0; i < x.screen && it.rem; ++i) xcb_screen_next(&it);
  if (!it.rem) return false;
  width = it.data->width_in_pixels;
  height = it.data->height_in_pixels;
  return true;
}

}  // namespace orrin
