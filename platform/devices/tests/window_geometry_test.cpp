// Window geometry against the virtual X server: the size of a window the test
// made on a connection of its own, the desktop's size, 0 x 0 for a window that
// does not exist or without a display, and calls from several threads at once
// beside another connection that keeps working.
#include "window_geometry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

// After gtest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xlib.h>

namespace {

using platform::devices::desktopSize;
using platform::devices::WindowSize;
using platform::devices::windowOrigin;
using platform::devices::WindowPoint;
using platform::devices::windowSize;
using platform::WindowHandle;

class WindowGeometry : public testing::Test {
 protected:
  void SetUp() override {
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no X display";
  }
  void TearDown() override {
    for (Window w : windows) XDestroyWindow(display, w);
    XCloseDisplay(display);
  }
  Window makeWindow(unsigned width, unsigned height, unsigned border = 0) {
    const Window w = XCreateSimpleWindow(display, DefaultRootWindow(display), 10, 20, width, height, border, 0, 0);
    XSync(display, False);
    windows.push_back(w);
    return w;
  }
  Display* display = nullptr;
  std::vector<Window> windows;
};

TEST_F(WindowGeometry, SizeOfAWindowAndOfTheDesktop) {
  EXPECT_EQ(windowSize(makeWindow(320, 200)), (WindowSize{320, 200}));
  EXPECT_EQ(windowSize(makeWindow(64, 48, 5)), (WindowSize{64, 48})) << "the border is not counted";
  const int screen = DefaultScreen(display);
  EXPECT_EQ(desktopSize(), (WindowSize{DisplayWidth(display, screen), DisplayHeight(display, screen)}));
}

// A top-level window begins where it was made (no window manager runs); a
// child adds its parent's place.
TEST_F(WindowGeometry, OriginOnTheDesktop) {
  const Window top = makeWindow(200, 100);
  EXPECT_EQ(windowOrigin(top), (WindowPoint{10, 20}));
  const Window child = XCreateSimpleWindow(display, top, 30, 40, 50, 50, 0, 0, 0);
  XSync(display, False);
  EXPECT_EQ(windowOrigin(child), (WindowPoint{40, 60}));
  EXPECT_EQ(windowOrigin(0), WindowPoint{});
}

TEST_F(WindowGeometry, MissingWindowsAnswerZero) {
  const Window gone = makeWindow(10, 10);
  XDestroyWindow(display, gone);
  windows.clear();
  XSync(display, False);
  EXPECT_EQ(windowSize(gone), WindowSize{});
  EXPECT_EQ(windowSize(0), WindowSize{});
  EXPECT_EQ(windowSize(0x7FFFFFFF), WindowSize{});
  EXPECT_EQ(windowOrigin(gone), WindowPoint{});
}

TEST_F(WindowGeometry, WithoutADisplayEverythingIsZero) {
  const Window w = makeWindow(32, 32);
  const std::string saved = std::getenv("DISPLAY");
  ::setenv("DISPLAY", ":4711", 1);  // nobody serves it
  EXPECT_EQ(windowSize(w), WindowSize{});
  EXPECT_EQ(desktopSize(), WindowSize{});
  ::unsetenv("DISPLAY");
  EXPECT_EQ(desktopSize(), WindowSize{});
  ::setenv("DISPLAY", saved.c_str(), 1);
  EXPECT_EQ(windowSize(w), (WindowSize{32, 32}));
}

// Threads asking at once, for good and missing windows, while this test's own
// connection keeps making windows: nobody's errors reach anybody else.
TEST_F(WindowGeometry, ManyThreadsBesideAnotherConnection) {
  const Window w = makeWindow(100, 50);
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 20; ++i) {
        if (windowSize(w) != WindowSize{100, 50}) ++wrong;
        if (windowSize(0x7FFFFF00 + static_cast<WindowHandle>(t)) != WindowSize{}) ++wrong;
      }
    });
  }
  for (int i = 0; i < 20; ++i) makeWindow(8, 8);
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);
}

}  // namespace
