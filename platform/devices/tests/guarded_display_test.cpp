// Our own display connections against an X server that goes away: the
// process goes on, and a connection nobody guarded keeps the I/O error
// handler installed before ours (Qt's, in a program).
#include "guarded_display.h"

#include <gtest/gtest.h>

#include <memory>

#include "private_display.h"

// Last: X11's macros clash with names above.
#include <X11/Xlib.h>

namespace platform::devices {
namespace {

_XDisplay* gMetByOthers = nullptr;
int gMetCount = 0;

// Stands for the handler a toolkit installed: notes the connection.
int othersHandler(Display* display) {
  gMetByOthers = display;
  ++gMetCount;
  return 0;
}
void keepGoing(Display*, void*) {}

TEST(GuardedDisplay, ServerGoneSetsLostAndTheProcessGoesOn) {
  PrivateDisplay server;
  ASSERT_TRUE(server.ok()) << "no Xvfb";
  const auto display = GuardedDisplay::open(server.name().c_str());
  ASSERT_NE(display, nullptr);
  EXPECT_FALSE(display->lost());
  server.end();
  XSync(display->get(), False);  // Xlib's default would end the process here
  EXPECT_TRUE(display->lost());
  XWindowAttributes attributes{};
  EXPECT_EQ(XGetWindowAttributes(display->get(), DefaultRootWindow(display->get()), &attributes), 0);
}

TEST(GuardedDisplay, ConnectionNobodyGuardedMeetsTheHandlerInstalledBefore) {
  PrivateDisplay server;
  ASSERT_TRUE(server.ok()) << "no Xvfb";
  const auto original = XSetIOErrorHandler(&othersHandler);
  gMetByOthers = nullptr;
  gMetCount = 0;
  Display* others = XOpenDisplay(server.name().c_str());
  ASSERT_NE(others, nullptr);
  XSetIOErrorExitHandler(others, &keepGoing, nullptr);  // the test goes on after it
  const auto ours = GuardedDisplay::open(server.name().c_str());
  ASSERT_NE(ours, nullptr);
  server.end();

  XSync(ours->get(), False);
  EXPECT_TRUE(ours->lost());
  EXPECT_EQ(gMetCount, 0);
  XSync(others, False);
  EXPECT_EQ(gMetByOthers, others);
  EXPECT_EQ(gMetCount, 1);

  XCloseDisplay(others);
  XSetIOErrorHandler(original);
}

}  // namespace
}  // namespace platform::devices
