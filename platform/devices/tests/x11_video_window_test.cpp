// The renderer's X11 window under an X server: frames put without waiting
// for the server, a window that goes with its owner, one far larger than
// its owner, which holds picture buffers for what the owner shows, and a
// server that goes away.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "eventually.h"
#include "display_variable.h"
#include "private_display.h"
#include "shared_memory.h"
#include "video_frame.h"
#include "x11_video_window.h"

// Last: X11's macros clash with names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace platform::devices {
namespace {

using namespace std::chrono_literals;
using testing::eventually;

constexpr int kWidth = 64, kHeight = 48;
constexpr std::uint32_t kOwnerGrey = 0x404040;

// A 32-bit frame of one colour, or of one colour left and another right (0xRRGGBB).
struct Frame {
  explicit Frame(std::uint32_t colour) : Frame(colour, colour) {}
  Frame(std::uint32_t left, std::uint32_t right) : pixels(static_cast<std::size_t>(kWidth) * kHeight * 4) {
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
      const std::uint32_t colour = i / 4 % kWidth < kWidth / 2 ? left : right;
      pixels[i] = static_cast<std::uint8_t>(colour);
      pixels[i + 1] = static_cast<std::uint8_t>(colour >> 8);
      pixels[i + 2] = static_cast<std::uint8_t>(colour >> 16);
    }
  }
  std::vector<std::uint8_t> pixels;
  FrameLayout layout{kWidth, kHeight, 4, kWidth * 4, true};
};

class X11VideoWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A server of its own: another test's window over the owner would hide
    // the pixels read back.
    ASSERT_TRUE(server.ok()) << "no Xvfb";
    onServer.emplace(server.name().c_str());
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no X display";
    owner = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 2 * kWidth, 2 * kHeight, 0, 0, kOwnerGrey);
    XMapWindow(display, owner);
    XSync(display, False);
    window = X11VideoWindow::open(kWidth, kHeight);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->setOwner(owner, 0, 0));
    window->setGeometry(0, 0, kWidth, kHeight);
    window->setVisible(true);
  }
  void TearDown() override {
    window.reset();
    if (owner != 0) XDestroyWindow(display, owner);
    XSync(display, False);
    XCloseDisplay(display);
  }

  // The owner's pixel as the screen shows it (its children included).
  std::uint32_t pixel(int x, int y) {
    XImage* image = XGetImage(display, owner, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return 0xffffffff;
    const auto value = static_cast<std::uint32_t>(XGetPixel(image, 0, 0)) & 0xffffff;
    XDestroyImage(image);
    return value;
  }

  PrivateDisplay server;  // outlives every connection to it
  std::optional<DisplayVariable> onServer;
  Display* display = nullptr;
  Window owner = 0;
  std::unique_ptr<X11VideoWindow> window;
};

// Frames drawn one right after the other take turns in the picture buffers:
// whatever the count, the window ends showing the last one.
TEST_F(X11VideoWindowTest, LastOfTheFramesDrawnInARowShows) {
  const std::uint32_t colours[] = {0xff0000, 0x00ff00, 0x0000ff, 0xffff00, 0x00ffff};
  for (const int count : {1, 2, 3, 4, 9}) {
    for (int i = 0; i < count; ++i) {
      const Frame frame(colours[i % 5]);
      ASSERT_TRUE(window->draw(frame.pixels.data(), frame.layout));
    }
    const std::uint32_t last = colours[(count - 1) % 5];
    EXPECT_TRUE(eventually([&] { return pixel(kWidth / 2, kHeight / 2) == last; })) << count << " frames";
  }
}

// While another client holds the server, nothing of ours is served: a draw
// into a buffer the server is done with still returns, as one that had to
// wait for the server would not.
TEST_F(X11VideoWindowTest, DrawDoesNotWaitForTheServer) {
  if (!window->sharedMemory()) {
    const Frame first(0xff0000);
    ASSERT_TRUE(window->draw(first.pixels.data(), first.layout));
  }
  if (!window->sharedMemory()) GTEST_SKIP() << "the server offers no shared memory";
  const Frame red(0xff0000), blue(0x0000ff);
  ASSERT_TRUE(window->draw(red.pixels.data(), red.layout));
  ASSERT_TRUE(eventually([&] { return pixel(kWidth / 2, kHeight / 2) == 0xff0000; }));
  XGrabServer(display);
  XSync(display, False);
  auto drawn = std::async(std::launch::async, [&] { return window->draw(blue.pixels.data(), blue.layout); });
  // A guard against a hang, not a measure of speed: a draw that waits for the
  // server returns only after the grab ends.
  const bool returned = drawn.wait_for(10s) == std::future_status::ready;
  XUngrabServer(display);
  XSync(display, False);
  EXPECT_TRUE(returned) << "the draw waited for the server";
  EXPECT_TRUE(drawn.get());
  EXPECT_TRUE(eventually([&] { return pixel(kWidth / 2, kHeight / 2) == 0x0000ff; }));
}

// Another client destroys the owner, and the window with it: the puts that
// fail, more than there are buffers, and the calls after them neither end the
// program nor block it. (A draw answers false once the window found that
// nothing of it can be seen any more.)
TEST_F(X11VideoWindowTest, WindowGoneWithItsOwnerKeepsTheProgramAlive) {
  const Frame red(0xff0000), green(0x00ff00);
  ASSERT_TRUE(window->draw(red.pixels.data(), red.layout));
  ASSERT_TRUE(eventually([&] { return pixel(kWidth / 2, kHeight / 2) == 0xff0000; }));
  XDestroyWindow(display, owner);
  XSync(display, False);
  owner = 0;
  for (int i = 0; i < 6; ++i) window->draw((i % 2 ? red : green).pixels.data(), red.layout);
  window->setGeometry(0, 0, kWidth / 2, kHeight / 2);
  window->setVisible(false);
  window->setVisible(true);
  EXPECT_FALSE(window->draw(green.pixels.data(), green.layout)) << "after a new size, nothing of it is seen";
}

// A window of the largest size, as a peer may ask: what it can show lies in
// its owner, and only that takes picture buffers, showing the part of the
// picture the whole window's scaling puts there.
TEST_F(X11VideoWindowTest, WindowFarBeyondItsOwnerHoldsOnlyWhatTheOwnerShows) {
  constexpr int kSide = 8192;
  constexpr std::size_t kOwnerBytes = std::size_t{2 * kWidth} * (2 * kHeight) * 4;
  const std::size_t before = shared_memory::bytesMadeBy(getpid());
  const Frame halves(0xff0000, 0x0000ff);
  window->setGeometry(0, 0, kSide, kSide);
  ASSERT_TRUE(window->draw(halves.pixels.data(), halves.layout));
  EXPECT_TRUE(eventually([&] { return pixel(kWidth, kHeight) == 0xff0000 && pixel(0, 0) == 0xff0000; }));
  if (window->sharedMemory()) {
    EXPECT_LE(shared_memory::bytesMadeBy(getpid()) - before, 2 * kOwnerBytes);
  }

  // Its right edge at the owner's: the right half of the picture shows there.
  window->setGeometry(2 * kWidth - kSide, 2 * kHeight - kSide, kSide, kSide);
  ASSERT_TRUE(window->draw(halves.pixels.data(), halves.layout));
  EXPECT_TRUE(eventually([&] { return pixel(kWidth, kHeight) == 0x0000ff && pixel(0, 0) == 0x0000ff; }));
  if (window->sharedMemory()) {
    EXPECT_LE(shared_memory::bytesMadeBy(getpid()) - before, 2 * kOwnerBytes);
  }

  // Beside the owner nothing of it shows, and it holds nothing.
  window->setGeometry(2 * kWidth, 0, kSide, kSide);
  EXPECT_FALSE(window->draw(halves.pixels.data(), halves.layout));
  EXPECT_EQ(shared_memory::bytesMadeBy(getpid()), before);
}

// The X server goes away under a window drawing frames: its thread meets
// the break, and so do the calls after it; none ends the process (Xlib's
// default would, from whichever thread met it first) or blocks it.
TEST(X11VideoWindowDisplayLoss, ServerGoneLeavesTheCallsAndTheProcessGoing) {
  PrivateDisplay server;
  ASSERT_TRUE(server.ok()) << "no Xvfb";
  std::unique_ptr<X11VideoWindow> window;
  {
    const DisplayVariable onServer(server.name().c_str());
    window = X11VideoWindow::open(kWidth, kHeight);
  }
  ASSERT_NE(window, nullptr);
  window->setGeometry(0, 0, kWidth, kHeight);
  window->setVisible(true);
  const Frame red(0xff0000);
  ASSERT_TRUE(window->draw(red.pixels.data(), red.layout));

  server.end();
  std::this_thread::sleep_for(100ms);  // the window's thread polls the connection meanwhile
  window->draw(red.pixels.data(), red.layout);
  window->setGeometry(0, 0, kWidth / 2, kHeight / 2);
  EXPECT_FALSE(window->setOwner(0x1234, 0, 0));
  window->setVisible(false);
  window->setVisible(true);
  EXPECT_FALSE(window->draw(red.pixels.data(), red.layout)) << "nothing of it can be seen any more";
  window.reset();
}

}  // namespace
}  // namespace platform::devices
