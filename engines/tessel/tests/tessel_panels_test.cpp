// The library as a local host uses it, on an X display: a panel window per
// stream made when the engine asks for one, each panel showing its own
// sender's picture, and a removal that takes the video out of its panel
// before the host hears of it. Screenshots of the panels go to the test's
// build folder.
#include <gtest/gtest.h>

#include <QImage>
#include <map>
#include <memory>
#include <string>

#include "event_log.h"
#include "netns_test.h"
#include "stream_sender.h"
#include "tessel_flat.h"
#include "tessel_testing.h"
#include "test_group.h"

// Last: Xlib's macros meet nothing else.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using tesseltest::EventLog;
using tesseltest::StreamSender;

constexpr int kPanelWidth = 400, kPanelHeight = 300;

struct Colour {
  unsigned char r, g, b;
};

// The host's side: a top-level window per panel on a connection of its own.
class Panels {
 public:
  Panels() : _display(XOpenDisplay(nullptr)) {}
  ~Panels() {
    if (_display) XCloseDisplay(_display);
  }
  bool open() const { return _display != nullptr; }

  HWND make(int slot) {
    const Window panel = XCreateSimpleWindow(_display, DefaultRootWindow(_display), slot * (kPanelWidth + 10), 0,
                                             kPanelWidth, kPanelHeight, 0, 0, 0);
    XMapWindow(_display, panel);
    XSync(_display, False);
    return panel;
  }
  void destroy(HWND panel) {
    XDestroyWindow(_display, panel);
    XSync(_display, False);
  }
  unsigned children(HWND panel) {
    Window root = 0, parent = 0, *list = nullptr;
    unsigned count = 0;
    XQueryTree(_display, panel, &root, &parent, &list, &count);
    if (list) XFree(list);
    return count;
  }
  // The share of the area's pixels near the colour; the area is saved as PNG.
  double share(HWND panel, int width, int height, Colour colour, const std::string& png) {
    XImage* image = XGetImage(_display, panel, 0, 0, width, height, AllPlanes, ZPixmap);
    if (!image) return 0;
    QImage shot(width, height, QImage::Format_RGB32);
    int near = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const unsigned long pixel = XGetPixel(image, x, y);
        const int r = static_cast<int>(pixel >> 16 & 0xFF), g = static_cast<int>(pixel >> 8 & 0xFF),
                  b = static_cast<int>(pixel & 0xFF);
        shot.setPixel(x, y, qRgb(r, g, b));
        near += std::abs(r - colour.r) < 40 && std::abs(g - colour.g) < 40 && std::abs(b - colour.b) < 40;
      }
    }
    XDestroyImage(image);
    shot.save(QString::fromStdString(png), "PNG");
    return static_cast<double>(near) / (width * height);
  }

 private:
  Display* _display;
};

class PanelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_OUTSIDE_NETNS();
    if (!panels.open()) GTEST_SKIP() << "needs an X display";
    ASSERT_TRUE(tesseltest::registerModules());
    ASSERT_TRUE(TesselInitialize());
    log.setPanels([this](const std::string& address) {
      const HWND panel = panels.make(static_cast<int>(panelOf.size()));
      panelOf[address] = panel;
      return panel;
    });
    ASSERT_TRUE(TesselSetUICallbackFunction(&EventLog::callback, &log));
  }
  void TearDown() override {
    TesselShutdown();
    senders.clear();
  }
  void send(int n, Colour background) {
    StreamSender::Options options;
    options.group = testGroup(n);
    options.background[0] = background.r;
    options.background[1] = background.g;
    options.background[2] = background.b;
    senders.push_back(std::make_unique<StreamSender>(options));
    ASSERT_TRUE(senders.back()->start()) << senders.back()->error();
  }
  static std::string screenshot(const char* name) { return std::string(VZ_TEST_OUTPUT_DIR) + "/" + name; }

  Panels panels;
  EventLog log;
  std::map<std::string, HWND> panelOf;
  std::vector<std::unique_ptr<StreamSender>> senders;
};

TEST_F(PanelsTest, EachPanelShowsItsOwnStream) {
  const Colour red{220, 30, 30}, blue{30, 30, 220};
  send(0, red);
  send(1, blue);
  ASSERT_TRUE(TesselAddMediaReceiver(testGroup(0).c_str()));
  ASSERT_TRUE(TesselAddMediaReceiver(testGroup(1).c_str()));
  ASSERT_TRUE(log.waitFor("ResizePanel", 0, 1));
  ASSERT_TRUE(log.waitFor("ResizePanel", 1, 1));

  const HWND first = panelOf[testGroup(0).c_str()], second = panelOf[testGroup(1).c_str()];
  EXPECT_EQ(panels.children(first), 1u);  // the stream's video window
  int width = 0, height = 0;
  TesselGetMediaReceiverVideoSize(0, &width, &height);
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 240);
  EXPECT_TRUE(tesseltest::waitFor([&] {
    return panels.share(first, 320, 240, red, screenshot("panel0.png")) > 0.5 &&
           panels.share(second, 320, 240, blue, screenshot("panel1.png")) > 0.5;
  })) << "see " << screenshot("panel0.png") << " and panel1.png";
  EXPECT_LT(panels.share(first, 320, 240, blue, screenshot("panel0.png")), 0.1);
}

// The host destroys a panel as soon as it hears of the removal; the video
// window is out of it by then, and the other stream goes on.
TEST_F(PanelsTest, Removal_TakesTheVideoOutOfThePanelBeforeTheHostHears) {
  send(0, {220, 30, 30});
  ASSERT_TRUE(TesselAddMediaReceiver(testGroup(0).c_str()));
  ASSERT_TRUE(TesselAddMediaReceiver(testGroup(0).c_str()));
  ASSERT_TRUE(log.waitFor("ResizePanel", -1, 2));
  const HWND panel = panelOf[testGroup(0).c_str()];  // the second stream's (same address)
  unsigned childrenWhenHeard = 99;
  log.setHandler([&](const EventLog::Event& event) {
    if (event.name != "RemoveMediaReceiver") return;
    childrenWhenHeard = panels.children(panel);
    panels.destroy(panel);
  });
  ASSERT_TRUE(TesselRemoveMediaReceiver(1));
  EXPECT_EQ(childrenWhenHeard, 0u);
  EXPECT_EQ(TesselGetNumMediaReceiver(), 1);
  EXPECT_TRUE(TesselGetMediaReceiverValid(0));
}

}  // namespace
