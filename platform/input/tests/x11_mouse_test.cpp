// Moves the pointer of a virtual X server (xvfb-run) with XTest and xdotool
// and reads it back (skipped without a display); and a server of the test's
// own that goes away under the pointer.
#include "x11_mouse.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "private_display.h"

#include <gtest/gtest.h>

// After gtest: X11 defines macros (None, Bool) that gtest's names would meet.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

using platform::input::MouseState;
using platform::input::X11Mouse;

namespace {

class X11MouseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    _driver = XOpenDisplay(nullptr);
    ASSERT_NE(_driver, nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(_driver, &event, &error, &major, &minor));
    std::string why;
    _mouse = X11Mouse::open(nullptr, &why);
    ASSERT_TRUE(_mouse) << why;
  }
  void TearDown() override {
    _mouse.reset();
    if (_driver) XCloseDisplay(_driver);
  }

  void moveTo(int x, int y) {
    XTestFakeMotionEvent(_driver, -1, x, y, CurrentTime);
    XSync(_driver, False);
  }
  void button(unsigned int number, bool down) {
    XTestFakeButtonEvent(_driver, number, down, CurrentTime);
    XSync(_driver, False);
  }
  MouseState poll() {
    MouseState s;
    EXPECT_TRUE(_mouse->poll(s));
    return s;
  }

  Display* _driver = nullptr;
  std::unique_ptr<X11Mouse> _mouse;
};

TEST_F(X11MouseTest, FollowsThePointerAndKnowsTheScreen) {
  moveTo(100, 200);
  MouseState s = poll();
  EXPECT_EQ(s.x, 100);
  EXPECT_EQ(s.y, 200);
  ASSERT_EQ(std::system("xdotool mousemove 300 400"), 0);
  s = poll();
  EXPECT_EQ(s.x, 300);
  EXPECT_EQ(s.y, 400);
  const auto screen = _mouse->screenSize();
  EXPECT_EQ(screen.width, DisplayWidth(_driver, DefaultScreen(_driver)));
  EXPECT_EQ(screen.height, DisplayHeight(_driver, DefaultScreen(_driver)));
}

TEST_F(X11MouseTest, NumbersButtonsLeftRightMiddleThenTheFurtherOnes) {
  struct Row {
    unsigned int x11Buttons[2];  // 0: unused
    unsigned int mask;
  };
  const Row rows[] = {
      {{1, 0}, 0x01}, {{3, 0}, 0x02}, {{2, 0}, 0x04}, {{8, 0}, 0x08}, {{9, 0}, 0x10},
      {{1, 2}, 0x05},  // first and third buttons
      {{3, 9}, 0x12},
  };
  for (const auto& r : rows) {
    for (unsigned int b : r.x11Buttons)
      if (b) button(b, true);
    EXPECT_EQ(poll().buttons, r.mask) << "X11 buttons " << r.x11Buttons[0] << ", " << r.x11Buttons[1];
    for (unsigned int b : r.x11Buttons)
      if (b) button(b, false);
    EXPECT_EQ(poll().buttons, 0u);
  }
}

TEST_F(X11MouseTest, ReportsWheelNotchesSinceThePreviousPoll) {
  if (!_mouse->hasWheel()) GTEST_SKIP() << "no XInput2";
  poll();
  button(4, true);
  button(4, false);
  EXPECT_EQ(poll().wheel, 120);
  EXPECT_EQ(poll().wheel, 0);  // still
  for (int i = 0; i < 2; ++i) {
    button(5, true);
    button(5, false);
  }
  EXPECT_EQ(poll().wheel, -240);
}

}  // namespace

// The X server goes away under the pointer: polls answer false from then on
// and the process goes on (Xlib's default would end it from the polling thread).
TEST(X11MouseDisplayLoss, ServerGoneAnswersNoPointerAndTheProcessGoesOn) {
  PrivateDisplay server;
  ASSERT_TRUE(server.ok()) << "no Xvfb";
  std::string why;
  const auto mouse = X11Mouse::open(server.name().c_str(), &why);
  ASSERT_TRUE(mouse) << why;
  MouseState state;
  ASSERT_TRUE(mouse->poll(state));
  server.end();
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(mouse->poll(state));
  EXPECT_EQ(mouse->screenSize().width, 0);
}
