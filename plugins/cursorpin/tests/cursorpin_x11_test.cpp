// The pointer of a virtual X server, moved and clicked through XTest, arrives
// in the samples. Skipped without a display.
#include <cstdlib>

#include <gtest/gtest.h>

#include "cursorpin_pacer.h"
#include "test_sampler.h"

// After gtest: X11 defines macros (None, Bool) that gtest's names would meet.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

class CursorpinX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    _driver = XOpenDisplay(nullptr);
    ASSERT_NE(_driver, nullptr);
    _sampler = std::make_unique<TestSampler>();
    ASSERT_TRUE(_sampler->hasMouse());
    _sampler->setOutputMinimumPeriod(5);
    _sampler->setRunning(true);
    _pacer = std::make_unique<CursorpinPacer>(*_sampler);
    _pacer->start();
  }
  void TearDown() override {
    _pacer.reset();
    _sampler.reset();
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
  // Applies samples until one has changed something.
  void receive() {
    std::uint8_t buffer[PointerRecord::kFullSampleMaxSize];
    std::uint32_t n = 0;
    _pacer->next(buffer, &n);
    ASSERT_TRUE(_receiver.parse(buffer, n));
  }

  Display* _driver = nullptr;
  std::unique_ptr<TestSampler> _sampler;
  std::unique_ptr<CursorpinPacer> _pacer;
  PointerRecord _receiver;
};

TEST_F(CursorpinX11Test, PositionsAndButtonsArriveInTheSamples) {
  const int width = DisplayWidth(_driver, DefaultScreen(_driver));
  const int height = DisplayHeight(_driver, DefaultScreen(_driver));
  moveTo(width / 2, height / 4);
  receive();
  std::uint16_t x = 0, y = 0, w = 0, h = 0;
  _receiver.getPosition(&x, &y);
  _receiver.getScreenSize(&w, &h);
  EXPECT_EQ(x, width / 2);
  EXPECT_EQ(y, height / 4);
  EXPECT_EQ(w, width);
  EXPECT_EQ(h, height);
  float nx = 0, ny = 0;
  _receiver.getNormalizedPosition(&nx, &ny);
  EXPECT_FLOAT_EQ(nx, 0.5f);
  EXPECT_FLOAT_EQ(ny, 0.25f);

  // X11 numbers the middle button 2 and the right one 3; the samples 1 and 2.
  struct Row {
    unsigned int x11Button;
    std::uint16_t mask;
  } rows[] = {{1, 0x01}, {3, 0x02}, {2, 0x04}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.x11Button);
    button(r.x11Button, true);
    receive();
    EXPECT_EQ(_receiver.getButtons(), r.mask);
    EXPECT_EQ(_receiver.getStatus() & PointerStatusErasing, PointerStatusErasing);  // locus off
    button(r.x11Button, false);
    receive();
    EXPECT_EQ(_receiver.getButtons(), 0);
  }

  moveTo(10, 20);
  receive();
  _receiver.getPosition(&x, &y);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);
}

}  // namespace
