// The whole system, scenario by scenario: the sender host, receiver desks,
// the multi-stream desk and their remote controls as processes, each
// scenario in a private network namespace of its own, their windows on the
// test display. What a receiver shows is read back from its window: the
// stamp camera's frames (stamp_code.h), pointers and pictures.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <poll.h>
#include <unistd.h>

#include "MediaTypePreset.h"
#include "counting_stub.h"
#include "forged_requests.h"
#include "host_options.h"
#include "junk_flood.h"
#include "netns_test.h"
#include "orrin_flat.h"
#include "own_namespace.h"
#include "picture_check.h"
#include "plain_multicast.h"
#include "system_rig.h"
#include "test_clip.h"
#include "vzRemoteObject.h"

namespace e2e {
namespace {

// A short clip (MJPEG video, PCM sound) in the scenario folder.
std::string writeClip(SystemRig& rig, double seconds) {
  const std::string path = rig.folder() + "/clip.avi";
  platform::sysfilters::testing::ClipSpec spec;
  spec.fps = 10;
  spec.frames = static_cast<int>(seconds * spec.fps);
  spec.seconds = seconds;
  return platform::sysfilters::testing::writeClip(path, spec) ? path : std::string();
}

constexpr const char* kCamera = "device=Stamp Camera";
constexpr int kFewFrames = 8;

struct Scenario {
  const char* name;
  int lossPercent;
  void (*run)(SystemRig&);
  SystemRig::Setup setup = SystemRig::Setup::Tests;
};

void PrintTo(const Scenario& scenario, std::ostream* os) { *os << scenario.name; }

Program& startShown(SystemRig& rig, Program& program) {
  EXPECT_TRUE(program.started()) << program.name();
  EXPECT_TRUE(rig.waitForWindow(program)) << program.name() << " showed no window";
  return program;
}

// The sender host, once its engine answers remote calls (its window shows
// before the engine starts).
Program& startSender(SystemRig& rig, const std::string& source, std::vector<std::string> settings = {}) {
  Program& sender = startShown(rig, rig.startSender(source, std::move(settings)));
  EXPECT_TRUE(rig.waitForSenderEngine()) << "the sender does not answer";
  return sender;
}

// The picture goes on: fresh frames of the stamp camera show in the window.
void expectPictureGoing(SystemRig& rig, const Program& receiver, int frames = kFewFrames) {
  const Showing shown = rig.watchFrames(receiver, frames);
  if (shown.fresh >= frames) return;
  int count = 0, category = 0;
  koString error;
  rig.receivers().getErrorMessage(count, category, error);
  ADD_FAILURE() << receiver.name() << " showed " << shown.fresh << " fresh frames, not " << frames
                << "; a receiver's last error (" << count << ", category " << category << "): " << e2e::text(error);
  rig.screenshot(receiver, receiver.name() + "-too-few-frames");
}

// A receiver with its sender running the stamp camera (started together).
struct Pair {
  explicit Pair(SystemRig& rig, std::vector<std::string> settings = {})
      : sender(rig.startSender(kCamera, std::move(settings))), receiver(rig.startReceiver()) {
    startShown(rig, sender);
    startShown(rig, receiver);
    EXPECT_TRUE(rig.waitForSenderEngine()) << "the sender does not answer";
  }
  Program& sender;
  Program& receiver;
};

// Pixels of a picture that differ from the stamp camera's grey (the same
// value in red, green and blue): a pointer drawn over it.
int drawnPixels(const watch::Pixels& shown, int left, int top, int size) {
  int count = 0;
  for (int y = std::max(0, top); y < std::min(shown.height, top + size); ++y)
    for (int x = std::max(0, left); x < std::min(shown.width, left + size); ++x) {
      const std::uint32_t p = shown.at(x, y);
      const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
      const int expected = 64 + 128 * x / shown.width;  // the camera's grey at this column
      if (std::abs(r - g) > 24 || std::abs(g - b) > 24 || std::abs(g - expected) > 48) ++count;
    }
  return count;
}

using Point = std::pair<int, int>;

// Where a window shows the sender's 320 x 240 picture whole: the top-left
// corner of the place where a grid of its pixels matches. A picture of one
// colour (a black window) is no picture.
std::optional<Point> findPicture(const watch::Pixels& window, const watch::Pixels& picture) {
  if (picture.width < 320 || picture.height < 240) return std::nullopt;
  bool plain = true;
  for (int y = 10; y < 240 && plain; y += 23)
    for (int x = 10; x < 320 && plain; x += 31) plain = picture.at(x, y) == picture.at(10, 10);
  if (plain) return std::nullopt;
  for (int top = 0; top + 240 <= window.height; ++top)
    for (int left = 0; left + 320 <= window.width; ++left) {
      bool same = true;
      for (int y = 10; y < 240 && same; y += 23)
        for (int x = 10; x < 320 && same; x += 31) same = window.at(left + x, top + y) == picture.at(x, y);
      if (same) return Point{left, top};
    }
  return std::nullopt;
}

// The still picture (assets/draw_assets.py) shows the same in the sender's
// and the receiver's window, wherever the receiver places it, and no stamp.
bool showsSendersStillPicture(SystemRig& rig, const Program& sender, const Program& receiver) {
  auto a = rig.screen().windowsOf(sender.pid()), b = rig.screen().windowsOf(receiver.pid());
  if (a.empty() || b.empty() || rig.screen().findStamp(b)) return false;
  auto pa = rig.screen().pixels(a.front().window), pb = rig.screen().pixels(b.front().window);
  return pa && pb && findPicture(*pb, *pa).has_value();
}

// --- Scenarios -----------------------------------------------------------------

void stillPictureWithoutFocusDisplay(SystemRig& rig) {
  Program& sender = startSender(rig, "still");
  Program& receiver = startShown(rig, rig.startReceiver());
  EXPECT_TRUE(waitUntil([&] { return rig.receivers().receiveVideo(); }, 15s));
  EXPECT_EQ(rig.sender().getFocusDisplay(), 0);
  EXPECT_TRUE(waitUntil([&] { return showsSendersStillPicture(rig, sender, receiver); }, 10s))
      << "the receiver does not show the sender's still picture";
  rig.screenshot(sender, "sender");
  rig.screenshot(receiver, "receiver");
}

// Once the pair's picture goes on, the presenter points round the middle of
// the sender's picture (none when its window is not found).
std::unique_ptr<PointerCircle> presenterPointing(SystemRig& rig, const Pair& pair) {
  expectPictureGoing(rig, pair.receiver);
  const auto senderWindow = rig.waitForWindow(pair.sender);
  return senderWindow ? std::make_unique<PointerCircle>(*senderWindow) : nullptr;
}

void eachFocusDisplaySwitchedWhileRunning(SystemRig& rig) {
  Pair pair(rig, {"FocusTransmissionOn=true"});
  const auto presenter = presenterPointing(rig, pair);
  ASSERT_TRUE(presenter);
  for (int focus : {1, 2, 3, 0}) {
    SCOPED_TRACE(focus);
    rig.sender().setFocusDisplay(focus);  // carried out while the channel goes on answering
    EXPECT_TRUE(waitUntil([&] { return rig.sender().getFocusDisplay() == focus; }, 5s));
    // The receiver rebuilds for the announced layout and shows a moving picture.
    auto window = rig.waitForWindow(pair.receiver);
    ASSERT_TRUE(window);
    auto changing = [&] {
      auto a = rig.screen().pixels(window->window);
      std::this_thread::sleep_for(200ms);
      auto b = rig.screen().pixels(window->window);
      return a && b && a->rgb != b->rgb && rig.receivers().receiveVideo() &&
             (focus < 2 || rig.receivers().receivePointerFocus());  // the zooms follow the presenter's pointer
    };
    EXPECT_TRUE(waitUntil(changing, 15s))
        << "receiving video " << rig.receivers().receiveVideo() << ", the presenter's pointer "
        << rig.receivers().receivePointerFocus() << " (" << rig.sender().getPointerSenderFrameRate() << " sent/s, "
        << rig.receivers().getPointerFocusReceiverFrameRate() << " received/s, transmission "
        << rig.sender().getFocusTransmissionOn() << ")";
    std::this_thread::sleep_for(500ms);
    rig.screenshot(pair.receiver, "focus" + std::to_string(focus));
  }
  expectPictureGoing(rig, pair.receiver);
}

// Whether the stamp camera's blue square shows as a rectangle in the
// window: its pixels fill their bounding box but for a few (a pointer).
bool showsSquare(SystemRig& rig, const Program& program) {
  const auto windows = rig.screen().windowsOf(program.pid());
  const auto shown = windows.empty() ? std::nullopt : rig.screen().pixels(windows.front().window);
  if (!shown) return false;
  int left = shown->width, right = -1, top = shown->height, bottom = -1, count = 0;
  for (int y = 0; y < shown->height; ++y)
    for (int x = 0; x < shown->width; ++x) {
      const std::uint32_t p = shown->at(x, y);
      const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
      if (b < 150 || g < 40 || g > 130 || r > 100) continue;  // not the square's blue
      ++count;
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
  return count > 16 && count * 10 >= (right - left + 1) * (bottom - top + 1) * 9;
}

// The sender's small picture sizes of its resolution menu, each shown whole
// by the viewer in the non-linear zoom as without a focus display: the
// stamp across its top reads, frame after frame, and the square it moves
// is a square (a picture pushed into a corner with its edges smeared over
// the rest smears the square). Every size in
// every focus display is the receiver engine's test.
void smallPicturesInTheNonLinearZoom(SystemRig& rig) {
  Pair pair(rig, {"FocusTransmissionOn=true"});
  const auto presenter = presenterPointing(rig, pair);
  ASSERT_TRUE(presenter);
  for (int resolution : {0, 1, 2, 3, 4, 5}) {  // 128 x 96 to 360 x 240
    rig.sender().setVideoResolution(resolution);
    for (int focus : {2, 0}) {
      const std::string row = "resolution" + std::to_string(resolution) + "-focus" + std::to_string(focus);
      SCOPED_TRACE(row);
      rig.sender().setFocusDisplay(focus);
      EXPECT_TRUE(waitUntil(
          [&] { return rig.sender().getFocusDisplay() == focus && rig.sender().getVideoResolution() == resolution; },
          10s));
      rig.layOutAgain();  // the desk took its picture's size
      const Showing shown = rig.watchFrames(pair.receiver, kFewFrames, 20s);
      EXPECT_GE(shown.fresh, kFewFrames) << "the viewer does not show the whole picture";
      // The square steps along the picture: looked at as it goes, it is mostly
      // a square. The zoom bends it where it passes the lens at the pointer;
      // a picture pushed into a corner smears it at every look.
      int square = 0;
      for (int look = 0; look < 10; ++look, std::this_thread::sleep_for(300ms)) square += showsSquare(rig, pair.receiver);
      EXPECT_GE(square, 6) << "the blue square is smeared";
      if (focus == 2 || shown.fresh < kFewFrames) rig.screenshot(pair.receiver, row);
    }
  }
}

// The top-left corner of the focus frame the sender draws in pure red over
// its picture: its first pixel in reading order.
std::optional<Point> frameCorner(const watch::Pixels& shown) {
  for (int y = 0; y < std::min(shown.height, 240); ++y)
    for (int x = 0; x < std::min(shown.width, 320); ++x)
      if (shown.at(x, y) == 0xFF0000) return Point{x, y};
  return std::nullopt;
}

// The share of a grid over the viewer's 320 x 240 picture (at `at` in its
// window) that shows the sender's picture of the 176 x 144 region at
// `corner`, magnified: each viewer pixel matched within a pixel of where it
// comes from (the viewer's scaling rounds; the frame's outline is left out).
double regionShown(const watch::Pixels& viewer, Point at, const watch::Pixels& sender, Point corner) {
  if (viewer.width < at.first + 320 || viewer.height < at.second + 240) return 0;
  int samples = 0, shown = 0;
  for (int v = 4; v < 240; v += 8)
    for (int u = 4; u < 320; u += 8) {
      ++samples;
      const int x = corner.first + u * 176 / 320, y = corner.second + v * 144 / 240;
      bool found = false;
      for (int dy = -1; dy <= 1 && !found; ++dy)
        for (int dx = -1; dx <= 1 && !found; ++dx)
          found = x + dx >= 0 && y + dy >= 0 && x + dx < sender.width && y + dy < sender.height &&
                  sender.at(x + dx, y + dy) == viewer.at(at.first + u, at.second + v);
      shown += found;
    }
  return static_cast<double>(shown) / samples;
}

// The presenter, the pointer still over the sender's picture, chooses the
// partial zoom from afar: the sender frames the region at the pointer at
// once (in the video window's coordinates, then in the desktop's when chosen
// so) and the viewer gets the region framed.
void partialZoomShowsTheFramedRegion(SystemRig& rig) {
  // The viewer first: the sender's window goes beside it, away from the
  // screen's corner, so the desktop and the video window differ.
  Program& receiver = startShown(rig, rig.startReceiver());
  Program& sender = startSender(rig, "still");
  auto senderWindow = rig.waitForWindow(sender);
  ASSERT_TRUE(senderWindow);
  auto viewerPixels = [&] {
    const auto windows = rig.screen().windowsOf(receiver.pid());
    return windows.empty() ? std::nullopt : rig.screen().pixels(windows.front().window);
  };
  std::optional<Point> at;  // where the viewer shows the sender's picture
  auto viewerShowsPicture = [&] {
    const auto picture = rig.screen().pixels(senderWindow->window);
    const auto viewer = viewerPixels();
    return picture && viewer && (at = findPicture(*viewer, *picture));
  };
  ASSERT_TRUE(waitUntil(viewerShowsPicture, 20s)) << "the viewer does not show the sender's picture";
  // The viewer has its picture's size now: the sender's window moves clear
  // of it, and down from the screen's top.
  const auto viewerWindow = rig.waitForWindow(receiver);
  ASSERT_TRUE(viewerWindow);
  const Point place{viewerWindow->x + viewerWindow->width + 8, viewerWindow->y + 40};
  rig.screen().move(senderWindow->window, place.first, place.second);
  ASSERT_TRUE(waitUntil([&] {
    senderWindow = rig.waitForWindow(sender);
    return senderWindow && senderWindow->x == place.first && senderWindow->y == place.second;
  }, 5s));
  // Found again: a desk that fitted itself to the picture may have widened
  // to its menu bar since, with the picture centred in it.
  ASSERT_TRUE(waitUntil(viewerShowsPicture, 5s)) << "the viewer no longer shows the sender's picture";

  // A quarter of the picture in from its corner: exact in binary.
  const Point pointer{senderWindow->x + 80, senderWindow->y + 60};
  rig.screen().movePointer(pointer.first, pointer.second);
  rig.sender().setFocusDisplay(1);
  std::optional<Point> corner;
  auto cornerNear = [&](Point expected) {
    return [&, expected] {
      const auto shown = rig.screen().pixels(senderWindow->window);
      corner = shown ? frameCorner(*shown) : std::nullopt;
      return corner && std::abs(corner->first - expected.first) <= 1 && std::abs(corner->second - expected.second) <= 1;
    };
  };
  auto cornerText = [&] { return corner ? std::to_string(corner->first) + ", " + std::to_string(corner->second) : "none"; };
  EXPECT_TRUE(waitUntil(cornerNear({80, 60}), 15s)) << "the frame's corner is at " << cornerText() << ", not 80, 60";
  {
    int count = 0, category = 0;
    koString message;
    rig.sender().getErrorMessage(count, category, message);
    rig.note("sender valid " + std::to_string(rig.sender().getValid()) + ", errors " + std::to_string(count) + ": " +
             text(message));
  }

  // The viewer's picture against the region where the frame lies.
  double shown = 0;
  EXPECT_TRUE(waitUntil([&] {
    const auto picture = rig.screen().pixels(senderWindow->window);
    const auto viewer = viewerPixels();
    const auto framed = picture ? frameCorner(*picture) : std::nullopt;
    shown = viewer && framed ? regionShown(*viewer, *at, *picture, *framed) : 0;
    return shown >= 0.85;
  }, 15s)) << "the viewer shows the framed region in " << shown * 100 << " % of its picture";
  rig.screenshot(sender, "sender-framed");
  rig.screenshot(receiver, "viewer-zoomed");

  // Desktop coordinates: the whole desktop is mapped onto the picture.
  const auto [screenWidth, screenHeight] = rig.screen().screenSize();
  rig.sender().setFocusCoordinate(0);
  const Point desktop{320 * pointer.first / screenWidth, 240 * pointer.second / screenHeight};
  EXPECT_TRUE(waitUntil(cornerNear(desktop), 10s))
      << "the frame's corner is at " << cornerText() << ", not " << desktop.first << ", " << desktop.second;
  rig.sender().setFocusCoordinate(1);
  EXPECT_TRUE(waitUntil(cornerNear({80, 60}), 10s)) << "the frame's corner is at " << cornerText();
}

// Which column of the stamp camera's picture a window shows at the left edge
// of its picture: the camera's grey rises from 64 at the picture's left to
// 191 at its right. None when the window shows no such picture (black).
std::optional<int> leftmostColumnShown(const watch::Pixels& shown) {
  // The median grey of a column's picture pixels; none for too few.
  auto greyOf = [&](int x) -> std::optional<int> {
    std::vector<int> greys;
    for (int y = 0; y < shown.height; ++y) {
      const std::uint32_t p = shown.at(x, y);
      const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
      if (std::abs(r - g) <= 6 && std::abs(g - b) <= 6 && g >= 48 && g <= 208) greys.push_back(g);
    }
    if (greys.size() < 60) return std::nullopt;
    std::nth_element(greys.begin(), greys.begin() + greys.size() / 2, greys.end());
    return greys[greys.size() / 2];
  };
  for (int x = 0; x + 200 < shown.width; ++x)
    if (greyOf(x) && greyOf(x + 200)) {
      const auto grey = greyOf(x + 2);  // clear of the picture's scaled edge
      if (grey) return (*grey - 64) * 320 / 128;
      break;
    }
  return std::nullopt;
}

// The presenter's focus display chosen from afar after a settings load
// (the control program's Load Setting through the sender's proxy): a file
// written while no display is shown holds focus sending off, and choosing a
// display afterwards sends the presenter's pointer all the same, each
// viewer getting the picture. Before any pointer position reaches the
// sender, the partial zoom frames and sends the middle of the picture.
void focusDisplayChosenAfterASettingsLoad(SystemRig& rig) {
  Pair pair(rig, {"FocusDisplay=PartialZoom", "FocusTransmissionOn=false"});
  auto senderWindow = rig.waitForWindow(pair.sender);
  ASSERT_TRUE(senderWindow);
  std::optional<Point> corner;  // of the sender's focus frame
  std::optional<int> column;    // where the viewer's picture begins in the sender's
  auto viewerShowsFramedRegion = [&](Point expected) {
    return [&, expected] {
      const auto framed = rig.screen().pixels(senderWindow->window);
      const auto windows = rig.screen().windowsOf(pair.receiver.pid());
      const auto viewer = windows.empty() ? std::nullopt : rig.screen().pixels(windows.front().window);
      corner = framed ? frameCorner(*framed) : std::nullopt;
      column = viewer ? leftmostColumnShown(*viewer) : std::nullopt;
      return corner && std::abs(corner->first - expected.first) <= 1 && std::abs(corner->second - expected.second) <= 1 &&
             column && std::abs(*column - corner->first) <= 8;
    };
  };
  auto shown = [&] {
    return "frame at " + (corner ? std::to_string(corner->first) + ", " + std::to_string(corner->second) : "none") +
           ", the viewer's picture from column " + (column ? std::to_string(*column) : "none");
  };
  EXPECT_TRUE(waitUntil(viewerShowsFramedRegion({(320 - 176) / 2, (240 - 144) / 2}), 15s))
      << "no pointer position yet: not the middle of the picture; " << shown();
  rig.screenshot(pair.receiver, "viewer-middle");

  setenv("VARZEL_REGISTRY", rig.store().c_str(), 1);  // the proxy's settings: the sender's group
  ASSERT_TRUE(OrrinInitialize());
  OrrinSetFocusDisplay(0);
  OrrinComputeVideoWindow();
  ASSERT_TRUE(waitUntil([] { return OrrinGetFocusDisplay() == 0; }, 10s));  // carried out after the answer
  // A file goes key by key, each a remote call that a busy engine may leave
  // unanswered: the control program's user tries again.
  const std::string file = rig.folder() + "/a.ini";
  ASSERT_TRUE(waitUntil([&] { return OrrinWriteIniFile(file.c_str()); }, 15s));
  std::stringstream written;
  written << std::ifstream(file).rdbuf();
  EXPECT_NE(written.str().find("FocusTransmissionOn=false"), std::string::npos) << written.str();
  EXPECT_NE(written.str().find("FocusDisplay=None"), std::string::npos) << written.str();
  // A setting changed after saving comes back with the load. The sender
  // carries the load out after the proxy returned, in the file's order: once
  // that setting is back, so is the file's focus display (an earlier key),
  // and a display chosen now is not taken into the load.
  const int base = OrrinGetImageCompoundBaseVideoResolution();
  OrrinSetImageCompoundBaseVideoResolution(base == 2 ? 1 : 2);
  ASSERT_TRUE(waitUntil([&] { return OrrinGetImageCompoundBaseVideoResolution() != base; }, 15s));
  ASSERT_TRUE(waitUntil([&] { return OrrinReadIniFile(file.c_str()); }, 15s));
  ASSERT_TRUE(waitUntil([&] { return OrrinGetImageCompoundBaseVideoResolution() == base; }, 15s));

  // The presenter points at three eighths of the picture's width and height
  // in from its corner (exact in binary), still.
  rig.screen().movePointer(senderWindow->x + 120, senderWindow->y + 90);
  for (int focus : {1, 2, 3}) {
    SCOPED_TRACE(focus);
    OrrinSetFocusDisplay(focus);
    OrrinComputeVideoWindow();
    EXPECT_TRUE(waitUntil([&] { return OrrinGetFocusDisplay() == focus && OrrinGetFocusTransmissionOn(); }, 10s))
        << "Send Focus Video stays off";
    if (focus == 1) {
      EXPECT_TRUE(waitUntil(viewerShowsFramedRegion({120, 90}), 15s)) << "not the region at the pointer; " << shown();
    } else {
      // The whole picture: the zoom and the blend keep its left edge in place.
      EXPECT_TRUE(waitUntil([&] {
        const auto windows = rig.screen().windowsOf(pair.receiver.pid());
        const auto viewer = windows.empty() ? std::nullopt : rig.screen().pixels(windows.front().window);
        column = viewer ? leftmostColumnShown(*viewer) : std::nullopt;
        return column && *column <= 8;
      }, 15s)) << "the viewer does not show the picture; " << shown();
    }
    rig.screenshot(pair.receiver, "viewer-focus" + std::to_string(focus));
    rig.screenshot(pair.sender, "sender-focus" + std::to_string(focus));
  }
  EXPECT_TRUE(OrrinShutdown());
}

// What a desk's blended view shows against the sender's picture, over a
// grid of grey points (the stamp band, the moving square, pointers and the
// sender's focus frame left out): the share within a few levels of the
// sender's (the base, scaled up from its small size, and the sharp region),
// and the share inside `region` (its rectangle in the picture) equal to the
// sender's (the sharp region is the sender's pixels).
struct BlendedView {
  double likeSender = 0;
  double sharpRegion = 1;
};
struct Rect {
  int left, top, right, bottom;
};
BlendedView blendedView(const watch::Pixels& desk, Point at, const watch::Pixels& sender, std::optional<Rect> region) {
  auto grey = [](std::uint32_t p) {
    const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
    return std::max({r, g, b}) - std::min({r, g, b}) <= 6;
  };
  int points = 0, like = 0, inRegion = 0, sharp = 0;
  for (int y = 8; y < 240 && y < sender.height && at.second + y < desk.height; y += 3)
    for (int x = 1; x < 320 && x < sender.width && at.first + x < desk.width; x += 3) {
      const std::uint32_t a = sender.at(x, y), b = desk.at(at.first + x, at.second + y);
      if (!grey(a) || !grey(b)) continue;
      ++points;
      like += std::abs(static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF)) <= 6;
      if (region && x >= region->left && x < region->right && y >= region->top && y < region->bottom) {
        ++inRegion;
        sharp += a == b;
      }
    }
  BlendedView view;
  view.likeSender = points > 1000 ? static_cast<double>(like) / points : 0;
  if (region) view.sharpRegion = inRegion > 200 ? static_cast<double>(sharp) / inRegion : 0;
  return view;
}

// A desk that joins while the presenter's pointer stays parked (a still
// pointer is sent once every two seconds) shows its blended view right
// within about two seconds of its first picture: with the pointer parked
// outside the picture the base alone, no sharp region at an invented place;
// with it inside, the sharp region (176 x 144) at the pointer, away from the
// middle.
void joiningDeskBlendsAtTheParkedPointer(SystemRig& rig, bool inside) {
  Program& sender = startSender(rig, kCamera, {"FocusDisplay=ImageCompound", "FocusTransmissionOn=true"});
  auto senderWindow = rig.waitForWindow(sender);
  ASSERT_TRUE(senderWindow);
  {
    PointerCircle presenter(*senderWindow);  // pointing at the picture, then parked
    std::this_thread::sleep_for(1s);
  }
  const auto [screenWidth, screenHeight] = rig.screen().screenSize();
  const Point corner{16, 16};  // of the sharp region when parked inside
  const Point parked = inside ? Point{senderWindow->x + corner.first, senderWindow->y + corner.second}
                              : Point{screenWidth - 8, screenHeight - 8};
  rig.screen().movePointer(parked.first, parked.second);
  std::this_thread::sleep_for(3s);
  const std::optional<Rect> region =
      inside ? std::optional<Rect>(Rect{corner.first, corner.second, corner.first + 176, corner.second + 144})
             : std::nullopt;

  Program& desk = startShown(rig, rig.startReceiver());
  std::optional<watch::StampPlace> place;  // of the desk's picture
  ASSERT_TRUE(waitUntil([&] { return (place = rig.screen().findStamp(rig.screen().windowsOf(desk.pid()))).has_value(); },
                        20s))
      << "the desk shows no picture";
  const auto firstPicture = Clock::now();
  rig.note("the desk's first picture");
  BlendedView view;
  int looks = 0;  // at both windows' pixels
  const bool right = waitUntil([&] {
    // Found anew each time: a desk may still lay out or grow its window after
    // its first picture, which moves the picture within it.
    if (auto now = rig.screen().findStamp(rig.screen().windowsOf(desk.pid()))) place = now;
    const auto shown = rig.screen().pixels(place->window);
    const auto sent = rig.screen().pixels(senderWindow->window);
    if (!shown || !sent) return false;
    ++looks;
    view = blendedView(*shown, {place->x, place->y}, *sent, region);
    return view.likeSender >= 0.95 && view.sharpRegion >= 0.95;
  }, 6s);
  const auto after = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - firstPicture).count();
  rig.note(std::string("the blended view ") + (right ? "right " : "still wrong ") + std::to_string(after) +
           " ms after the first picture");
  rig.screenshot(desk, "desk");
  rig.screenshot(sender, "sender");
  std::printf("pointer parked %s: the blended view %s %lld ms after the desk's first picture\n",
              inside ? "inside" : "outside", right ? "right" : "still wrong", static_cast<long long>(after));
  EXPECT_TRUE(right) << "like the sender's picture: " << view.likeSender * 100 << " %, the sharp region at the pointer: "
                     << view.sharpRegion * 100 << " % (" << looks << " looks at both windows, the picture at "
                     << place->x << ", " << place->y << " of its window)";
}
void joiningDeskBlendsWithThePointerParkedOutside(SystemRig& rig) { joiningDeskBlendsAtTheParkedPointer(rig, false); }
void joiningDeskBlendsWithThePointerParkedInside(SystemRig& rig) { joiningDeskBlendsAtTheParkedPointer(rig, true); }

void captionOf70BytesCut(SystemRig& rig) {
  Pair pair(rig);
  Program& multi = startShown(rig, rig.startMultiReceiver());
  ASSERT_TRUE(waitUntil([&] { return rig.multiReceiver()._requestAddMediaReceiver("234.5.6.7"); }, 15s));
  ASSERT_TRUE(waitUntil([&] { return rig.multiReceiver().getNumMediaReceiver() == 1; }, 15s));
  // 60 ASCII bytes, then five 2-byte characters: byte 62 falls inside the second.
  const std::string head(60, 'c');
  const std::string caption = head + "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9";
  ASSERT_EQ(caption.size(), 70u);
  rig.sender().setCaption(caption.c_str());
  const std::string expected = head + "\xC3\xA9";  // 62 bytes, whole characters
  EXPECT_TRUE(waitUntil([&] { return text(rig.multiReceiver().getMediaReceiverCaption(0)) == expected; },
                        10s))
      << text(rig.multiReceiver().getMediaReceiverCaption(0));
  std::this_thread::sleep_for(1500ms);  // the desk draws it at its next status tick
  rig.screenshot(pair.receiver, "receiver");
  rig.screenshot(multi, "multireceiver");
}

void silentSenderGoneAfterThreeSecondsAndBack(SystemRig& rig) {
  Pair pair(rig);
  ASSERT_TRUE(waitUntil([&] { return rig.receivers().receiveSenderData(); }, 15s));
  pair.sender.signal(SIGSTOP);
  const auto silent = Clock::now();
  EXPECT_TRUE(waitUntil([&] { return !rig.receivers().receiveSenderData(); }, 10s));
  const auto gone = Clock::now() - silent;
  // 3 s after the last status record, which came up to a second before.
  EXPECT_GE(gone, 1900ms) << "counted gone too early";
  EXPECT_LE(gone, 6000ms) << "counted gone too late";
  pair.sender.signal(SIGCONT);
  EXPECT_TRUE(waitUntil([&] { return rig.receivers().receiveSenderData(); }, 10s));
  expectPictureGoing(rig, pair.receiver);
}

void addressChangeFollowedByEveryReceiver(SystemRig& rig) {
  rig.setRegistry("Receiver", "SynchronizeSenderAddress", "True");
  Pair pair(rig);
  Program& second = startShown(rig, rig.startReceiver());
  expectPictureGoing(rig, pair.receiver);
  expectPictureGoing(rig, second);
  rig.sender().setAddress("239.10.20.30");  // the remote control follows the sender
  EXPECT_TRUE(waitUntil([&] { return text(rig.sender().getAddress()) == "239.10.20.30"; }, 5s));
  for (Program* receiver : {&pair.receiver, &second}) expectPictureGoing(rig, *receiver);
  // The receivers' remote control moved with them: it answers on the new
  // group, and none is left on the old one.
  EXPECT_TRUE(waitUntil([&] { return text(rig.receivers().getAddress()).empty(); }, 10s));
  rig.receivers().followAddress("239.10.20.30");
  EXPECT_TRUE(waitUntil([&] { return text(rig.receivers().getAddress()) == "239.10.20.30"; }, 10s));
}

// How long a receiver may take to show another's moving pointer while the
// receivers still find each other: it hears a newcomer at its next
// announcement (every 2.5 s), tells a second later and rebuilds its graph,
// the picture settling anew; two newcomers heard
// apart mean two rebuilds, each of them slow on a loaded machine.
constexpr auto kParticipantsSettle = 20s;

void receiversSharePointers(SystemRig& rig, int count) {
  Pair pair(rig);
  std::vector<Program*> receivers{&pair.receiver};
  while (static_cast<int>(receivers.size()) < count) receivers.push_back(&startShown(rig, rig.startReceiver()));
  for (Program* r : receivers) expectPictureGoing(rig, *r);
  // Each receiver's pointer, placed over its own picture, shows in every picture.
  for (Program* over : {receivers.front(), receivers.back()}) {
    SCOPED_TRACE(over->name());
    std::optional<watch::StampPlace> place;  // a frame read whole (none half drawn)
    ASSERT_TRUE(waitUntil([&] { return (place = rig.screen().findStamp(rig.screen().windowsOf(over->pid()))).has_value(); },
                          kParticipantsSettle));
    const int x = 3 * place->width / 4, y = place->width / 6;  // upper right: no band, no moving square
    PointerCircle pointing(place->screenX + x, place->screenY + y, 3);
    for (Program* r : receivers) {
      auto shows = [&] {
        auto at = rig.screen().findStamp(rig.screen().windowsOf(r->pid()));
        if (!at) return false;
        auto shown = rig.screen().pixels(at->window);
        return shown && drawnPixels(*shown, at->x + x - 8, at->y + y - 8, 44) >= 20;
      };
      const bool shown = waitUntil(shows, kParticipantsSettle);
      EXPECT_TRUE(shown) << r->name() << " does not show the pointer of " << over->name();
      rig.note(r->name() + (shown ? " shows" : " does not show") + " the pointer of " + over->name());
      rig.screenshot(*r, r->name() + "-pointer-of-" + over->name());
    }
  }
}

void twoReceiversSharePointers(SystemRig& rig) { receiversSharePointers(rig, 2); }
void threeReceiversSharePointers(SystemRig& rig) { receiversSharePointers(rig, 3); }

void clipPlayedToItsEnd(SystemRig& rig) {
  Pair pair(rig);
  const std::string clip = writeClip(rig, 2.0);
  ASSERT_FALSE(clip.empty());
  expectPictureGoing(rig, pair.receiver);
  ASSERT_TRUE(rig.sender().playVideoClip(clip.c_str()));
  EXPECT_TRUE(rig.sender().isPlayVideoClip());
  rig.screenshot(pair.receiver, "clip");
  // At its end the sender goes back to the camera, and so do the receivers.
  EXPECT_TRUE(waitUntil([&] { return !rig.sender().isPlayVideoClip(); }, 20s));
  expectPictureGoing(rig, pair.receiver);
}

void encoderChanges(SystemRig& rig) {
  Pair pair(rig);
  expectPictureGoing(rig, pair.receiver);
  int encoders = 0;
  ASSERT_TRUE(waitUntil([&] { return (encoders = rig.sender().getNumVideoEncoder()) >= 2; }, 10s))
      << "no video encoder besides none";
  for (int i : {1, encoders - 1, 0}) {
    const std::string name = text(rig.sender().getVideoEncoderFriendlyName(i));
    SCOPED_TRACE(name);
    rig.sender().setVideoEncoder(i);
    EXPECT_TRUE(waitUntil([&] { return rig.sender().getVideoEncoder() == i; }, 5s));
    expectPictureGoing(rig, pair.receiver);
  }
}

// The index of the sender's video encoder named so; -1 when it has none.
int videoEncoderNamed(SystemRig& rig, const std::string& name) {
  const int count = rig.sender().getNumVideoEncoder();
  for (int i = 0; i < count; ++i)
    if (text(rig.sender().getVideoEncoderFriendlyName(i)) == name) return i;
  return -1;
}

// What the program's window shows of the camera's picture, until it is the
// source's picture whole at its size and shape (picture_check.h) or `limit`
// passed; the window saved as <name>.png.
watch::PictureCheck expectWholePicture(SystemRig& rig, const Program& viewer, int width, int height,
                                       const std::string& name, std::chrono::milliseconds limit = 60s) {
  watch::PictureCheck check;
  const bool whole = waitUntil([&] {
    const auto windows = rig.screen().windowsOf(viewer.pid());
    const auto shown = windows.empty() ? std::nullopt : rig.screen().pixels(windows.front().window);
    check = shown ? watch::checkPicture(*shown, width, height) : watch::PictureCheck{.fault = "no window"};
    return check.fault.empty();
  }, limit);
  rig.screenshot(viewer, name);
  EXPECT_TRUE(whole) << viewer.name() << ": " << check.fault;
  return check;
}

// The camera's 97 x 75 picture through each encoder whose frames have sizes
// of their own: a desk and a multi-stream wall, each started once the sender
// sends through the encoder (so that neither shows a picture from before),
// show it whole at its size and shape, and so does the desk's blended view
// with the presenter pointing at it. (Every size, encoder and focus display:
// e2e_picture_sheet_bench.)
void encodedPicturesKeepTheirSizeAndShape(SystemRig& rig) {
  rig.setCameraFormat("97x75@10");
  Program& sender = startSender(rig, kCamera, {"FocusDisplayVideoResolution=Through", "FocusTransmissionOn=true"});
  const auto senderWindow = rig.waitForWindow(sender);
  ASSERT_TRUE(senderWindow);
  for (const char* encoder : {"Varzel DV Video Encoder", "Varzel H.261 Video Encoder", "Varzel H.263 Video Encoder"}) {
    SCOPED_TRACE(encoder);
    const int index = videoEncoderNamed(rig, encoder);
    ASSERT_GT(index, 0);
    rig.sender().setVideoEncoder(index);
    rig.sender().setFocusDisplay(0);
    ASSERT_TRUE(waitUntil(
        [&] { return rig.sender().getVideoEncoder() == index && rig.sender().getFocusDisplay() == 0; }, 10s));
    rig.layOutAgain();  // from the screen's corner: the last round's desks left their places
    Program& desk = startShown(rig, rig.startReceiver());
    Program& wall = startShown(rig, rig.startMultiReceiver());
    ASSERT_TRUE(waitUntil([&] { return rig.multiReceiver()._requestAddMediaReceiver("234.5.6.7"); }, 15s));
    const std::string codec = std::string(encoder).substr(7, std::string(encoder).find(" Video") - 7);
    expectWholePicture(rig, desk, 97, 75, "desk-" + codec);
    expectWholePicture(rig, wall, 97, 75, "wall-" + codec);
    {
      PointerCircle presenter(*senderWindow);
      rig.sender().setFocusDisplay(3);
      // The desk's blended layout is built once its second picture's receiver counts frames.
      EXPECT_TRUE(waitUntil([&] { return rig.receivers().getVideoReceiverSubFrameRate() > 0; }, 60s));
      expectWholePicture(rig, desk, 97, 75, "desk-blended-" + codec);
    }
    desk.end();
    wall.end();
  }
}

void remoteQuitFromTheControlProgram(SystemRig& rig) {
  Pair pair(rig);
  expectPictureGoing(rig, pair.receiver);
  rig.receivers().quit();
  EXPECT_EQ(pair.receiver.waitForExit(15s), 0);
  rig.sender().quit();
  EXPECT_EQ(pair.sender.waitForExit(15s), 0);
}

// Places of the first menu's items above its last one: Exit, and a remote
// control's Exit Remote above it.
constexpr int kExitItem = 0;
constexpr int kExitRemoteItem = 1;

// Each program started at once, then shown, laid out from the screen's
// corner again (the windows of programs that ended leave their places).
void startAllShown(SystemRig& rig, std::initializer_list<Program*> programs) {
  rig.layOutAgain();
  for (Program* program : programs) startShown(rig, *program);
}

// Chooses Exit (or another item) in the program's first menu; it ends with 0.
void quitFromMenu(SystemRig& rig, Program& program, int item = kExitItem) {
  EXPECT_TRUE(rig.chooseFromFirstMenu(program, item)) << program.name() << "'s menu did not open";
  EXPECT_EQ(program.waitForExit(15s), 0) << program.name();
}

// Every program quits through its own menu with exit code 0: each remote
// control with its engine answering and after its Exit Remote ended that
// engine's program (which ends with 0 too), and a desk of each kind beside
// the one its remote control ends.
void everyProgramQuitsFromItsMenu(SystemRig& rig) {
  Program& sender = startSender(rig, "still");
  quitFromMenu(rig, startShown(rig, rig.startSenderPanel()));
  Program& senderPanel = startShown(rig, rig.startSenderPanel());
  ASSERT_TRUE(rig.chooseFromFirstMenu(senderPanel, kExitRemoteItem));
  EXPECT_EQ(sender.waitForExit(15s), 0) << "the sender host after the remote exit";
  quitFromMenu(rig, senderPanel);  // its engine gone

  Program& desk = rig.startReceiver();
  Program& remoteDesk = rig.startReceiver();
  Program& receiverPanel = rig.startReceiverPanel();
  startAllShown(rig, {&desk, &remoteDesk, &receiverPanel});
  quitFromMenu(rig, desk);
  ASSERT_TRUE(rig.waitForReceiverEngine()) << "the other desk does not answer";
  ASSERT_TRUE(rig.chooseFromFirstMenu(receiverPanel, kExitRemoteItem));
  EXPECT_EQ(remoteDesk.waitForExit(15s), 0) << "the receiver desk after the remote exit";
  quitFromMenu(rig, receiverPanel);

  Program& multiDesk = rig.startMultiReceiver();
  Program& remoteMultiDesk = rig.startMultiReceiver();
  Program& multiPanel = rig.startMultiReceiverPanel();
  startAllShown(rig, {&multiDesk, &remoteMultiDesk, &multiPanel});
  quitFromMenu(rig, multiDesk);
  ASSERT_TRUE(rig.chooseFromFirstMenu(multiPanel, kExitRemoteItem));
  EXPECT_EQ(remoteMultiDesk.waitForExit(15s), 0) << "the multi-stream desk after the remote exit";
  quitFromMenu(rig, multiPanel);
}

// SIGTERM, SIGINT and SIGHUP end every program as its Exit does, with exit
// code 0: each saves its language (none stored before) on the way out.
void everyProgramEndsOnASignalAsItsExit(SystemRig& rig) {
  const struct {
    Program& (*start)(SystemRig&);
    const char* section;
    int signal;
  } cases[] = {
      {[](SystemRig& r) -> Program& { return r.startReceiver(); }, "Receiver", SIGTERM},
      {[](SystemRig& r) -> Program& { return r.startMultiReceiver(); }, "MultiReceiver", SIGINT},
      {[](SystemRig& r) -> Program& { return r.startSenderPanel(); }, "SenderRemote", SIGHUP},
      {[](SystemRig& r) -> Program& { return r.startReceiverPanel(); }, "ReceiverRemote", SIGTERM},
      {[](SystemRig& r) -> Program& { return r.startMultiReceiverPanel(); }, "MultiReceiverRemote", SIGHUP},
  };
  for (const auto& c : cases) {
    Program& program = startShown(rig, c.start(rig));
    EXPECT_FALSE(rig.registry(c.section, "Language")) << program.name() << ": a language stored before its end";
    program.signal(c.signal);
    EXPECT_EQ(program.waitForExit(15s), 0) << program.name() << " on signal " << c.signal;
    EXPECT_EQ(rig.registry(c.section, "Language").value_or("none"), "ja") << program.name();
  }
  // Each read and wrote its values under the product's own key, before its
  // engine started too.
  EXPECT_EQ(rig.makersInStore(), std::vector<std::string>{"Kestova"});
}

// A desk on a machine where the plug-ins were never registered: its box
// names what registers them, so does its standard error, and SIGTERM ends
// it while the box shows, with 1: its engine did not start.
void deskWithoutPlugInsEndsWhileItsBoxShows(SystemRig& rig) {
  Program& desk = rig.startReceiver(rig.folder() + "/empty-store");
  ASSERT_TRUE(waitUntil([&] { return rig.output(desk).find("varzel-register") != std::string::npos; }, 20s))
      << rig.output(desk);
  EXPECT_TRUE(waitUntil([&] { return rig.windowShowing("エラー"); }, 10s)) << "no box in the desk's language";
  EXPECT_EQ(desk.waitForExit(0ms), -1) << "ended without the box";
  desk.signal(SIGTERM);
  EXPECT_EQ(desk.waitForExit(15s), 1);
  EXPECT_NE(rig.output(desk).find("The following DirectShow Filter was not found."), std::string::npos)
      << rig.output(desk);
  EXPECT_NE(rig.output(desk).find("pellamdesk: the engine did not start"), std::string::npos) << rig.output(desk);
}

// No program ends by SIGXFSZ: a write past the file size limit fails, as on
// a full disk. Each program of the system under a limit of 0, where every
// write to a file fails (its log's, its settings', the toolkit's file-dialog
// state at its exit), and with its log a file already over a limit its other
// files keep within (the toolkit's plug-in lines written there from its
// start): SIGTERM ends it (the registration tool ends by itself) as it ends
// when it cannot save, not by the signal, and no lock of the toolkit's
// settings file is left behind (the next program would wait 30 s on it).
void fileSizeLimitEndsNoProgram(SystemRig& rig) {
  constexpr std::uintmax_t kLimit = 1 << 20;
  const struct {
    const char* what;
    std::uintmax_t limit, logBytes;
    bool toolkitLines;
  } limits[] = {{"a file size limit of 0", 0, 0, false}, {"its log over the limit", kLimit, kLimit + 1, true}};
  // A runtime folder of their own: without one the toolkit's first line
  // warns of it, and under the limit of 0 they would not reach their ends.
  const std::filesystem::path runtime = rig.folder() + "/runtime";
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  int stores = 0;
  const struct {
    const char* name;
    std::function<Program&()> start;
    int exitWithoutRoom;  // under the limit of 0: orrinhost's settings file, the tool's registrations unwritten
    bool endsByItself = false;
  } programs[] = {
      {"orrinhost", [&]() -> Program& { return rig.startSender("still"); }, 1},
      {"pellamdesk", [&]() -> Program& { return rig.startReceiver(); }, 0},
      {"tesseldesk", [&]() -> Program& { return rig.startMultiReceiver(); }, 0},
      {"orrinpanel", [&]() -> Program& { return rig.startSenderPanel(); }, 0},
      {"pellampanel", [&]() -> Program& { return rig.startReceiverPanel(); }, 0},
      {"tesselpanel", [&]() -> Program& { return rig.startMultiReceiverPanel(); }, 0},
      {"varzel-register",
       [&]() -> Program& { return rig.startRegister(rig.folder() + "/new-store" + std::to_string(++stores)); }, 1, true},
  };
  for (const auto& limit : limits) {
    rig.setFileSizeLimit(limit.limit, limit.logBytes);
    if (limit.toolkitLines) setenv("QT_DEBUG_PLUGINS", "1", 1);
    for (const auto& program : programs) {
      SCOPED_TRACE(std::string(program.name) + " with " + limit.what);
      Program& started = program.start();
      if (!program.endsByItself) {
        // Once its window shows, or it ended before.
        EXPECT_TRUE(waitUntil([&] { return started.waitForExit(0ms) >= 0 || rig.waitForWindow(started, 0ms); }, 20s));
        started.signal(SIGTERM);
      }
      const int exit = started.waitForExit(20s);
      EXPECT_NE(exit, 128 + SIGXFSZ) << "ended by SIGXFSZ";
      EXPECT_EQ(exit, limit.limit == 0 ? program.exitWithoutRoom : 0);
      EXPECT_FALSE(std::filesystem::exists(rig.configFolder(started) + "/QtProject.conf.lock"));
    }
    unsetenv("QT_DEBUG_PLUGINS");
  }
  rig.setFileSizeLimit(std::nullopt);
}

// A new store that holds only the language the user chose at the last Exit
// (English): a desk whose engine cannot start shows its box in that
// language (the receiver desk, its plug-ins never registered; the
// multi-stream desk, with no multicast group to join), ends with 1 once the
// box is answered, and leaves no key but its product's behind.
void desksThatCannotStartSpeakTheStoredLanguage(SystemRig& rig) {
  const struct {
    const char* name;
    const char* section;
    Program& (*start)(SystemRig&, const std::string& store);
  } cases[] = {
      {"pellamdesk", "Receiver",
       [](SystemRig& r, const std::string& store) -> Program& { return r.startReceiver(store); }},
      {"tesseldesk", "MultiReceiver",
       [](SystemRig& r, const std::string& store) -> Program& { return r.startMultiReceiverWithoutNetwork(store); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string store = rig.folder() + "/" + c.name + "-store";
    rig.setRegistry(c.section, "Language", "en", store);
    Program& desk = c.start(rig, store);
    ASSERT_TRUE(waitUntil([&] { return rig.windowShowing("Error"); }, 20s))
        << "no box in the stored language; " << rig.output(desk);
    EXPECT_FALSE(rig.windowShowing("エラー"));
    for (const watch::WindowBox& box : rig.screen().windowsNamed("Error"))
      rig.screen().savePng(box.window, rig.folder() + "/" + c.name + "-box.png");
    EXPECT_EQ(desk.waitForExit(0ms), -1) << "ended without the box";
    // Again should the key come before the box had the focus.
    EXPECT_TRUE(waitUntil(
        [&] {
          rig.answerBox("Error", "Escape");
          return desk.waitForExit(1s) >= 0;
        },
        20s));
    EXPECT_EQ(desk.waitForExit(15s), 1) << rig.output(desk);
    EXPECT_NE(rig.output(desk).find(std::string(c.name) + ": the engine did not start"), std::string::npos)
        << rig.output(desk);
    EXPECT_EQ(rig.makersInStore(store), std::vector<std::string>{"Kestova"});
    EXPECT_EQ(rig.registry(c.section, "Language", store).value_or("none"), "en");
  }
}

// The sender's remote control through its proxy library, as the control
// program runs it: the source switched to the still picture and back changes
// what the viewer sees.
void remoteControlThroughTheProxyChangesThePicture(SystemRig& rig) {
  Pair pair(rig);
  expectPictureGoing(rig, pair.receiver);
  setenv("VARZEL_REGISTRY", rig.store().c_str(), 1);  // the proxy's settings: the sender's group
  ASSERT_TRUE(OrrinInitialize());
  int still = -1;
  for (int i = 0; i < OrrinGetNumVideoSources() && still < 0; ++i)
    if (std::string(OrrinGetVideoSourceFriendlyName(i)) == "Still Picture") still = i;
  const int camera = OrrinGetVideoSource();
  EXPECT_GE(still, 0) << "the proxy does not list the sender's sources";
  if (still >= 0) {
    OrrinSetVideoSource(still);
    EXPECT_TRUE(waitUntil([&] { return showsSendersStillPicture(rig, pair.sender, pair.receiver); }, 15s))
        << "the receiver does not show the still picture the proxy chose";
    rig.screenshot(pair.receiver, "still-by-proxy");
    OrrinSetVideoSource(camera);
    EXPECT_TRUE(waitUntil([&] { return OrrinGetVideoSource() == camera; }, 5s));
    expectPictureGoing(rig, pair.receiver);
  }
  EXPECT_TRUE(OrrinShutdown());
}

void lossOfFivePercentWithTwoTransmissions(SystemRig& rig) {
  Pair pair(rig, {"MulticastTransmissionCount=2"});
  const Showing shown = rig.watchFrames(pair.receiver, 25, 20s);
  EXPECT_GE(shown.fresh, 25) << "the picture stalled";
  std::printf("5%% loss, two transmissions: %d frames shown, %d missed\n", shown.figures.shown, shown.figures.missed);
}

void receiverKilledAndRestartedRejoins(SystemRig& rig) {
  Pair pair(rig);
  Program& second = startShown(rig, rig.startReceiver());
  expectPictureGoing(rig, second);
  second.signal(SIGKILL);
  EXPECT_EQ(second.waitForExit(5s), 128 + SIGKILL);
  expectPictureGoing(rig, pair.receiver);
  Program& again = startShown(rig, rig.startReceiver());
  expectPictureGoing(rig, again);
  expectPictureGoing(rig, pair.receiver);
}

void senderRestartedWhileReceiversStay(SystemRig& rig) {
  Pair pair(rig);
  Program& second = startShown(rig, rig.startReceiver());
  expectPictureGoing(rig, pair.receiver);
  EXPECT_EQ(pair.sender.end(), 0);
  EXPECT_TRUE(waitUntil([&] { return !rig.receivers().receiveSenderData(); }, 10s));
  startSender(rig, kCamera);
  for (Program* receiver : {&pair.receiver, &second}) expectPictureGoing(rig, *receiver);
}

// A peer on the stream's group sends whole messages of types that lie about
// their pictures (beyond the system's limit either way up, within it with
// samples of two bytes, or asking for 2 GiB samples) among junk of every
// kind, while the sender's stream goes on: neither desk sizes its window or
// takes memory for a picture that never came (the largest within the limit
// would take 256 MiB), both keep answering and the receiver desk shows the
// sender's picture on.
void lyingPicturesTakeNoMemory(SystemRig& rig) {
  constexpr unsigned short kVideoPort = 8100;  // every receiver's main video
  Pair pair(rig);
  Program& receiver = pair.receiver;
  Program& multiReceiver = startShown(rig, rig.startMultiReceiver());
  expectPictureGoing(rig, receiver);
  rig.multiReceiver()._requestAddMediaReceiver("234.5.6.7");
  ASSERT_TRUE(waitUntil([&] { return rig.multiReceiver().getNumMediaReceiver() == 1; }, 10s));
  const std::vector<const Program*> desks{&receiver, &multiReceiver};
  std::vector<long> before;
  for (const Program* desk : desks) before.push_back(memoryKiB(desk->pid(), "VmHWM:"));

  MediaTypePreset preset;
  preset.setVideoFormat(MediaTypePreset::videoRGB24);
  preset.setVideoResolution(MediaTypePreset::res320x240);
  const AM_MEDIA_TYPE& mt = preset.getMediaType();
  constexpr int32_t kSide = platform::media::kMaxPictureSide;
  {
    // Each lie eight times in a row: enough for a receiver to settle on it.
    JunkFlood flood("234.5.6.7", kVideoPort,
                    {lyingPicture(mt, 16384, 16384, 2), lyingPicture(mt, 16384, -16384, 2),
                     lyingPicture(mt, kSide + 1, 240, 2), lyingPicture(mt, 320, -kSide - 1, 2),
                     lyingPicture(mt, kSide, kSide, 2), lyingPicture(mt, kSide, -kSide, 2),
                     lyingPicture(mt, 4096, 4096, 2), lyingSampleSize(mt)},
                    nullptr, 8);
    for (int i = 0; i < 6; ++i) {
      std::this_thread::sleep_for(1s);
      rig.note("the multi-stream desk's type: " + text(rig.multiReceiver().getMediaReceiverMediaTypeString(0)));
    }
    rig.note("flood: " + std::to_string(flood.sent()) + " datagrams");
  }
  EXPECT_TRUE(rig.waitForReceiverEngine()) << "the receiver desk stopped answering";
  EXPECT_EQ(rig.multiReceiver().getNumMediaReceiver(), 1) << "the multi-stream desk stopped answering";
  for (size_t i = 0; i < desks.size(); ++i) {
    const long grown = memoryKiB(desks[i]->pid(), "VmHWM:") - before[i];
    std::printf("%s: peak resident memory grew %ld KiB under the flood\n", desks[i]->name().c_str(), grown);
    EXPECT_LT(grown, 64 * 1024) << desks[i]->name() << " took memory for a lying picture";
    rig.screenshot(*desks[i], desks[i]->name() + "-after-flood");
  }
  expectPictureGoing(rig, receiver);
}

// Whether a desk's error window shows (in either built-in language).
bool errorWindowShowing(SystemRig& rig) {
  return rig.windowShowing("Error Messages") || rig.windowShowing("\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC");
}

// A new user's machine, set up as the README's by-hand section says: no
// sound card (no audio source), the host's own defaults, the digital clock.
// A desk started while the sender runs shows its picture without an error
// window, and keeps up with it (the stamp camera switched in to tell how
// closely).
void byHandWithoutSoundCard(SystemRig& rig) {
  Program& sender = startShown(rig, rig.startHost({"--source", "clock"}));
  ASSERT_TRUE(rig.waitForSenderEngine()) << "the sender does not answer";
  EXPECT_EQ(rig.sender().getNumAudioSources(), 0) << "the test tone is not registered";
  // The engine answers from its start; the host raises the rates just after.
  const auto hostRate = static_cast<int>(orrinhost::kHostMediaRate);
  EXPECT_TRUE(waitUntil([&] { return rig.sender().getVideoSenderMainMaxTransmissionRate() == hostRate; }, 5s))
      << "the host's first-start rate: " << rig.sender().getVideoSenderMainMaxTransmissionRate();
  const auto begin = Clock::now();
  Program& desk = startShown(rig, rig.startReceiver());
  const bool shows = waitUntil([&] { return rig.showsSendersPicture(sender, desk); }, 20s);
  const auto after = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begin).count();
  rig.note("the desk shows the sender's picture " + std::to_string(after) + " ms after it started");
  rig.screenshot(desk, "desk");
  rig.screenshot(sender, "sender");
  ASSERT_TRUE(shows) << "the desk does not show the sender's picture";
  // Two status ticks on: a build made before the picture settled is no
  // failure to show, and a sender without sound makes none.
  std::this_thread::sleep_for(2500ms);
  EXPECT_FALSE(errorWindowShowing(rig)) << "an error window shows over the picture";
  EXPECT_TRUE(rig.receivers().getValid());
  EXPECT_FALSE(rig.receivers().receiveAudio());

  int camera = -1;
  for (int i = 0; i < rig.sender().getNumVideoSources() && camera < 0; ++i)
    if (text(rig.sender().getVideoSourceFriendlyName(i)) == "Stamp Camera") camera = i;
  ASSERT_GE(camera, 0);
  rig.sender().setVideoSource(camera);
  const Showing shown = rig.watchFrames(desk, 25, 20s);
  EXPECT_GE(shown.fresh, 25) << "the picture does not keep up at the host's rates";
  EXPECT_LT(shown.figures.p99Ms, 1000.0) << "the desk falls more than a second behind";
  std::printf("by hand: first picture %lld ms after the desk started; %d frames shown, p50 %.1f ms, p99 %.1f ms\n",
              static_cast<long long>(after), shown.figures.shown, shown.figures.p50Ms, shown.figures.p99Ms);
  std::this_thread::sleep_for(2500ms);
  EXPECT_FALSE(errorWindowShowing(rig)) << "an error window shows after the source changed";
}

// Counts the datagrams that reach a group on each of some ports, from its
// construction to its destruction (one thread polling every socket).
class DatagramCount {
 public:
  DatagramCount(const char* group, std::initializer_list<unsigned short> ports) {
    for (unsigned short port : ports) {
      _ports.push_back(port);
      _sockets.push_back(plain::openReceiver(group, port, 1 << 20, 100));
      EXPECT_GE(_sockets.back(), 0) << group << ":" << port;
    }
    _counts = std::vector<std::atomic<int>>(_ports.size());
    _thread = std::thread([this] { run(); });
  }
  ~DatagramCount() {
    _stop = true;
    _thread.join();
    for (int socket : _sockets) ::close(socket);
  }
  int at(unsigned short port) const {
    for (std::size_t i = 0; i < _ports.size(); ++i)
      if (_ports[i] == port) return _counts[i];
    return 0;
  }
  // "port: count" of each port that got any, or "none".
  std::string said() const {
    std::string text;
    for (std::size_t i = 0; i < _ports.size(); ++i)
      if (_counts[i] > 0) text += std::to_string(_ports[i]) + ": " + std::to_string(_counts[i]) + "; ";
    return text.empty() ? "none" : text;
  }

 private:
  void run() {
    std::vector<pollfd> polled;
    for (int socket : _sockets) polled.push_back({socket, POLLIN, 0});
    char datagram[65536];
    while (!_stop) {
      if (::poll(polled.data(), polled.size(), 50) <= 0) continue;
      for (std::size_t i = 0; i < polled.size(); ++i)
        while ((polled[i].revents & POLLIN) != 0 && ::recv(_sockets[i], datagram, sizeof datagram, MSG_DONTWAIT) > 0)
          ++_counts[i];
    }
  }

  std::vector<unsigned short> _ports;
  std::vector<int> _sockets;
  std::vector<std::atomic<int>> _counts;
  std::atomic<bool> _stop{false};
  std::thread _thread;
};

// A sender whose settings file names another group sends nothing on the
// default one, from its first datagram on: no status, no media, no reply to
// a remote control that asks there all through its start; whether the file
// is named by --settings or is its own in the configuration folder.
void senderOfAnotherGroupSendsNothingOnTheDefault(SystemRig& rig) {
  constexpr const char* kDefault = "234.5.6.7";
  constexpr const char* kFileGroup = "234.5.6.8";
  // The status, the four media streams (main and second video, sound, the
  // presenter's pointer), the remote control's replies and value mediation,
  // which no sender takes part in.
  constexpr unsigned short kStatus = 8000, kMainVideo = 8100, kReplies = 8011;
  const auto ports = {kStatus, kMainVideo, uint16_t{8101}, uint16_t{8102}, uint16_t{8103}, kReplies, uint16_t{8200}};
  const struct {
    const char* name;
    bool ownFile;  // else --settings
  } cases[] = {{"--settings", false}, {"its own settings file", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "sender" + std::to_string(&c - cases + 1);
    const std::string file = c.ownFile ? rig.folder() + "/" + name + ".config/varzel/orrinhost.ini"
                                       : rig.folder() + "/" + name + ".ini";
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream(file) << "[Sender]\nMulticastAddress=" << kFileGroup << "\n";
    DatagramCount onDefault(kDefault, ports), onFileGroup(kFileGroup, ports);
    // A remote control on the default group, asking as fast as no answer lets it.
    std::atomic<bool> asking{true};
    std::thread control([&] {
      koObjectPtr<Remote<OrrinStub>> stub(new Remote<OrrinStub>);
      stub->open();
      while (asking) stub->getNumVideoSources();
      stub->close();
    });
    Program& sender = rig.startHost(c.ownFile ? std::vector<std::string>{"--source", "clock"}
                                              : std::vector<std::string>{"--settings", file, "--source", "clock"});
    koObjectPtr<Remote<OrrinStub>> there(new Remote<OrrinStub>);
    koObjectPtr<vzRMIProperty> channel = there->getRMIProperty();
    channel->setAddress(kFileGroup);
    channel->setInvokeTimeout(1000);
    there->setRMIProperty(channel);
    there->open();
    EXPECT_TRUE(waitUntil([&] { return there->getNumVideoSources() > 0; }, 20s)) << "no answer on " << kFileGroup;
    EXPECT_TRUE(waitUntil([&] { return onFileGroup.at(kMainVideo) > 0; }, 10s)) << onFileGroup.said();
    std::this_thread::sleep_for(2s);  // two status ticks
    there->close();
    EXPECT_EQ(sender.end(), 0) << rig.output(sender);
    asking = false;
    control.join();
    std::printf("%s: on %s %s; on %s %s\n", c.name, kDefault, onDefault.said().c_str(), kFileGroup,
                onFileGroup.said().c_str());
    EXPECT_EQ(onDefault.said(), "none");
    EXPECT_GT(onFileGroup.at(kStatus), 0);
    EXPECT_GT(onFileGroup.at(kReplies), 0);
  }
}

// --- Hostile calls ----------------------------------------------------------------

// A remote end that sends calls of any name with any argument bytes, one-way;
// an empty name goes out as a hostile peer sends it, which no stub does.
template <typename Stub>
class Forger : public Remote<Stub> {
 public:
  void forge(const std::string& name, const std::vector<unsigned char>& bytes) {
    if (name.empty()) {
      const koObjectPtr<vzRMIProperty>& to = this->getRMIProperty();
      sendForgedRequest(to->getAddress().c_str(), to->getPort(vzRMIProperty::SendPortID), name, bytes);
      return;
    }
    vzInvokeData arguments;
    if (!bytes.empty()) arguments._write(bytes.data(), bytes.size());
    this->_remoteInterface->invoke(koString(name.c_str()), arguments);
  }
  // Whether the query `name`, without arguments, answers `bytes`.
  bool answers(const std::string& name, const std::vector<unsigned char>& bytes) {
    vzInvokeData result;
    std::vector<unsigned char> got(bytes.size());
    return this->_remoteInterface->invoke(koString(name.c_str()), vzInvokeData(), result) &&
           result._read(got.data(), got.size()) && got == bytes;
  }
};

// A remote end on the default channel, waiting `timeoutMs` for each answer.
template <typename End>
koObjectPtr<End> opened(unsigned timeoutMs = 200) {
  koObjectPtr<End> end(new End);
  koObjectPtr<vzRMIProperty> settings = end->getRMIProperty();
  settings->setInvokeTimeout(timeoutMs);
  end->setRMIProperty(settings);
  end->open();
  return end;
}

// A line of the burst: a call, or a wait until a query answers (await) or
// for some milliseconds (pause).
struct ForgedCall {
  enum class Kind { Call, Await, Pause };
  Kind kind = Kind::Call;
  std::string engine;
  std::string name;
  std::vector<unsigned char> bytes;
  int milliseconds = 0;
};

// The recorded burst (tests/data/hostile_calls.txt).
std::vector<ForgedCall> readForgedCalls() {
  std::vector<ForgedCall> calls;
  std::ifstream file(VZ_HOSTILE_CALLS);
  for (std::string line; std::getline(file, line);) {
    std::istringstream words(line);
    ForgedCall call;
    std::string hex;
    if (line.empty() || line[0] == '#' || !(words >> call.engine)) continue;
    if (call.engine == "pause") {
      call.kind = ForgedCall::Kind::Pause;
      if (words >> call.milliseconds) calls.push_back(std::move(call));
      continue;
    }
    if (call.engine == "await") call.kind = ForgedCall::Kind::Await;
    if (call.kind == ForgedCall::Kind::Await && !(words >> call.engine)) continue;
    if (!(words >> call.name >> hex)) continue;
    if (call.name == "\"\"") call.name.clear();  // the empty name
    for (size_t i = 0; hex != "-" && i + 1 < hex.size(); i += 2)
      call.bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    calls.push_back(std::move(call));
  }
  return calls;
}

// How one program's canary fared: the longest it stayed silent, the asks it
// needed again, and the canaries it left unanswered for the whole stall bound.
struct CanaryFigures {
  std::chrono::milliseconds worst{0};
  int asked = 0;
  int again = 0;
  int unanswered = 0;
};

// The sender, a receiver desk and a multi-stream desk take the recorded
// burst of forged calls of every operation, the engines' three kinds in
// turn, while a canary query to each is asked every 20 ms: each answers
// every canary during the burst and for three seconds after, none held up
// for three seconds (the stalls this guards against lasted seconds to
// minutes; a sanitizer build on a machine with a busy process or two per core
// beside it keeps a canary waiting up to about a second behind the burst's
// setters). A canary unanswered for a quarter of a second is asked again: the burst fills
// socket buffers, and on a loaded machine the kernel drops a request or its
// reply there, which no program can answer and no stall is. The worst
// answer is printed beside its goal of 200 ms, a figure that a loaded or
// instrumented build does not keep.
void hostileCallsLeaveEveryProgramAnswering(SystemRig& rig) {
  Pair pair(rig);
  Program& multi = startShown(rig, rig.startMultiReceiver());
  ASSERT_TRUE(waitUntil([&] { return rig.multiReceiver()._requestAddMediaReceiver("234.5.6.7"); }, 15s));
  ASSERT_TRUE(rig.waitForReceiverEngine());
  const std::vector<ForgedCall> calls = readForgedCalls();
  ASSERT_GT(calls.size(), 300u);

  constexpr auto kStall = 3000ms;
  constexpr auto kAsk = 250ms;
  constexpr auto kAskMs = static_cast<unsigned>(kAsk.count());
  auto orrin = opened<CountingStub<OrrinStub>>(kAskMs);
  auto pellam = opened<CountingStub<PellamStub>>(kAskMs);
  auto tessel = opened<CountingStub<TesselStub>>(kAskMs);
  // Each canary asks once and tells whether the answer came.
  const auto answered = [](auto& end, auto ask) {
    const int before = end->unanswered();
    ask();
    return end->unanswered() == before;
  };
  const std::vector<std::pair<const char*, std::function<bool()>>> canaries = {
      {"orrinhost", [&] { return answered(orrin, [&] { orrin->getStart(); }); }},
      {"pellamdesk", [&] { return answered(pellam, [&] { pellam->getValid(); }); }},
      {"tesseldesk", [&] { return answered(tessel, [&] { tessel->getNumMediaReceiver(); }); }}};
  std::vector<CanaryFigures> figures(canaries.size());
  std::atomic<bool> bursting{true};
  std::thread asking([&] {
    Clock::time_point quietUntil = Clock::time_point::max();
    while (Clock::now() < quietUntil) {
      for (size_t i = 0; i < canaries.size(); ++i) {
        const Clock::time_point asked = Clock::now();
        bool answer = canaries[i].second();
        for (; !answer && Clock::now() - asked < kStall; answer = canaries[i].second()) ++figures[i].again;
        figures[i].worst = std::max(figures[i].worst,
                                    std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked));
        ++figures[i].asked;
        figures[i].unanswered += answer ? 0 : 1;
      }
      if (!bursting && quietUntil == Clock::time_point::max()) quietUntil = Clock::now() + 3s;
      std::this_thread::sleep_for(20ms);
    }
  });

  auto toOrrin = opened<Forger<OrrinStub>>();
  auto toPellam = opened<Forger<PellamStub>>();
  auto toTessel = opened<Forger<TesselStub>>();
  rig.note("hostile burst begins");
  for (const ForgedCall& call : calls) {
    switch (call.kind) {
      case ForgedCall::Kind::Pause:
        std::this_thread::sleep_for(std::chrono::milliseconds(call.milliseconds));
        break;
      case ForgedCall::Kind::Await:
        // Only the sender's answers are awaited.
        EXPECT_TRUE(waitUntil([&] { return toOrrin->answers(call.name, call.bytes); }, 30s))
            << "the sender's " << call.name << " never answered what the burst set";
        break;
      case ForgedCall::Kind::Call:
        if (call.engine == "orrin") toOrrin->forge(call.name, call.bytes);
        if (call.engine == "pellam") toPellam->forge(call.name, call.bytes);
        if (call.engine == "tessel") toTessel->forge(call.name, call.bytes);
        break;
    }
  }
  rig.note("hostile burst sent");
  bursting = false;
  asking.join();

  for (size_t i = 0; i < canaries.size(); ++i) {
    std::printf("canary of %s: worst answer %lld ms (goal 200 ms), %d of %d unanswered, %d asked again\n",
                canaries[i].first, static_cast<long long>(figures[i].worst.count()), figures[i].unanswered,
                figures[i].asked, figures[i].again);
    EXPECT_LT(figures[i].worst, kStall) << canaries[i].first;
    EXPECT_EQ(figures[i].unanswered, 0) << canaries[i].first;
  }
  for (Program* program : {&pair.sender, &pair.receiver, &multi})
    EXPECT_EQ(program->waitForExit(0ms), -1) << program->name() << " ended";

  // The burst left the sender's main stream at its lowest rate: a setter is
  // still carried out, and SIGTERM ends it.
  orrin->setPacketSize(4096);
  EXPECT_TRUE(waitUntil([&] { return orrin->getPacketSize() == 4096; }, 10s)) << "a setter after the burst";
  const Clock::time_point asked = Clock::now();
  pair.sender.signal(SIGTERM);
  EXPECT_GE(pair.sender.waitForExit(20s), 0) << "orrinhost does not end on SIGTERM";
  std::printf("SIGTERM ended orrinhost at the lowest rate in %lld ms\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked).count()));
  toOrrin->close();
  toPellam->close();
  toTessel->close();
  orrin->close();
  pellam->close();
  tessel->close();
}

// --- Forged replies ---------------------------------------------------------------

// A peer on an engine's channel that answers every request it sees, with
// four bytes of its own, `late` after it came: a host on the group that
// answers before the engine does, a broken engine, or one that answers
// every call late. Each query of a list's count ("getNum...") the next of
// `counts` in turn, any other 1 (true, a small number, an empty text).
template <typename Stub>
class ReplyForger {
 public:
  explicit ReplyForger(std::vector<int> counts, std::chrono::milliseconds late = 0ms)
      : _counts(std::move(counts)), _late(late), _channel(new vzRemoteObject(&ReplyForger::answer, this)) {
    // Where the engine's skeleton listens and answers: a calling end's ports swapped.
    const koObjectPtr<Remote<Stub>> calling(new Remote<Stub>);
    const koObjectPtr<vzRMIProperty>& to = calling->getRMIProperty();
    koObjectPtr<vzRMIProperty> serving(new vzRMIProperty(*to));
    serving->setPort(vzRMIProperty::SendPortID, to->getPort(vzRMIProperty::ReceivePortID));
    serving->setPort(vzRMIProperty::ReceivePortID, to->getPort(vzRMIProperty::SendPortID));
    _channel->setProperty(serving);
    _channel->open();
  }
  ~ReplyForger() { _channel->close(); }
  ReplyForger(const ReplyForger&) = delete;
  ReplyForger& operator=(const ReplyForger&) = delete;

  // Requests answered so far, and the count queries among them.
  int answered() const { return _answered; }
  int countsForged() const { return _forged; }

 private:
  // The channel's thread (one request after another).
  static void answer(const koString& name, vzInvokeData&, vzInvokeData& result, void* user) {
    auto& self = *static_cast<ReplyForger*>(user);
    std::this_thread::sleep_for(self._late);
    int value = 1;
    if (!name.isEmpty() && std::string_view(name.c_str()).rfind("getNum", 0) == 0)
      value = self._counts[static_cast<size_t>(self._forged++) % self._counts.size()];
    result.writeInt(value);
    ++self._answered;
  }

  const std::vector<int> _counts;
  const std::chrono::milliseconds _late;
  std::atomic<int> _answered{0};
  std::atomic<int> _forged{0};
  koObjectPtr<vzRemoteObject> _channel;
};

// What the peers standing in for the three engines answer: every count of
// a list in turn from the engine's list, each reply `late`; how many count
// queries of the multi-stream panel's status tick come before the panels
// are looked at.
struct Forgery {
  std::vector<int> orrinCounts, pellamCounts, tesselCounts;
  std::chrono::milliseconds late;
  int tesselCountsFirst;
};

// Milliseconds since `since`.
long long millisecondsSince(Clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
}

// SIGTERM ends the program with 0 and writes its language as its Exit
// does. How long the end took is printed beside its goal of 2 s, which a
// loaded or instrumented build does not keep; the scenario fails on a hold
// up of ten seconds or more.
void endsOnSigterm(SystemRig& rig, Program& program, const char* name, const char* section, const char* under) {
  const Clock::time_point asked = Clock::now();
  program.signal(SIGTERM);
  EXPECT_EQ(program.waitForExit(10s), 0) << name << " does not end on SIGTERM";
  std::printf("SIGTERM ended %s under %s in %lld ms (goal 2 s)\n", name, under, millisecondsSince(asked));
  EXPECT_EQ(rig.registry(section, "Language").value_or("none"), "ja") << name << ": its language not written";
}

// The three remote controls, no engine on the group, but a peer answering
// each of their requests first, as `forgery` says. Each control goes on
// while the replies come (tesselpanel through its status tick's counts and
// streams, orrinpanel through its menus' lists read at start): it keeps
// running, its first menu opens and closes, and SIGTERM ends it.
void everyPanelAnsweringUnder(SystemRig& rig, const Forgery& forgery, const char* under) {
  ReplyForger<OrrinStub> toOrrin(forgery.orrinCounts, forgery.late);
  ReplyForger<PellamStub> toPellam(forgery.pellamCounts, forgery.late);
  ReplyForger<TesselStub> toTessel(forgery.tesselCounts, forgery.late);
  const Clock::time_point started = Clock::now();
  Program& senderPanel = startShown(rig, rig.startSenderPanel());
  std::printf("orrinpanel under %s showed its window after %lld ms\n", under, millisecondsSince(started));
  Program& receiverPanel = startShown(rig, rig.startReceiverPanel());
  Program& multiPanel = startShown(rig, rig.startMultiReceiverPanel());
  rig.note(std::string(under) + " flow");
  EXPECT_TRUE(waitUntil([&] { return toTessel.countsForged() >= forgery.tesselCountsFirst; }, 60s))
      << toTessel.countsForged();
  EXPECT_GE(toOrrin.countsForged(), 4);
  EXPECT_GT(toPellam.answered(), 0);

  const struct {
    Program& program;
    const char* name;
    const char* section;
  } panels[] = {{senderPanel, "orrinpanel", "SenderRemote"},
                {receiverPanel, "pellampanel", "ReceiverRemote"},
                {multiPanel, "tesselpanel", "MultiReceiverRemote"}};
  for (const auto& panel : panels) {
    ASSERT_EQ(panel.program.waitForExit(0ms), -1) << panel.name << " ended";
    const Clock::time_point clicked = Clock::now();
    EXPECT_TRUE(rig.answersItsFirstMenu(panel.program)) << panel.name << " is held up";
    std::printf("%s under %s: its first menu opened and closed in %lld ms\n", panel.name, under,
                millisecondsSince(clicked));
    rig.screenshot(panel.program, panel.name);
  }
  for (const auto& panel : panels) endsOnSigterm(rig, panel.program, panel.name, panel.section, under);
  std::printf("%s: %d to orrinpanel, %d to pellampanel, %d to tesselpanel\n", under, toOrrin.answered(),
              toPellam.answered(), toTessel.answered());
}

// Forged counts: every count of a list 2^31 - 1, a million, one more than
// the engine holds and -1 in turn, anything else 1, at once. Twice each
// forged count, then 2^31 - 1 again, reach the panel that asks them on its
// tick (its grid then shows 64 rows for a second).
void forgedRepliesLeaveEveryPanelAnswering(SystemRig& rig) {
  constexpr int kLargest = 2147483647;
  everyPanelAnsweringUnder(rig,
                           {.orrinCounts = {kLargest, 1000000, 257, -1},
                            .pellamCounts = {kLargest, 1000000, 257, -1},
                            .tesselCounts = {kLargest, 1000000, 65, -1},
                            .late = 0ms,
                            .tesselCountsFirst = 9},
                           "forged replies");
}

// An engine that answers every call right but 90 ms late, within the
// proxies' reply wait: the desk's 64 streams, eight entries of each of the
// sender's lists. The multi-stream panel's status tick asks its streams
// for a limited time a turn (it asked them all, 23 s, before). First,
// SIGTERM while orrinpanel reads lists of 256 entries at its start, which
// would take minutes: it ends at once, its language written.
void lateRepliesLeaveEveryPanelAnswering(SystemRig& rig) {
  constexpr auto kLate = 90ms;
  {
    ReplyForger<OrrinStub> longLists({256}, kLate);
    Program& starting = rig.startSenderPanel();
    EXPECT_TRUE(waitUntil([&] { return longLists.answered() >= 20; }, 20s)) << longLists.answered();
    EXPECT_FALSE(rig.registry("SenderRemote", "Language")) << "a language stored before its end";
    EXPECT_EQ(starting.waitForExit(0ms), -1) << "orrinpanel ended";
    endsOnSigterm(rig, starting, "orrinpanel", "SenderRemote", "late replies while it starts");
  }
  everyPanelAnsweringUnder(
      rig, {.orrinCounts = {8}, .pellamCounts = {4}, .tesselCounts = {64}, .late = kLate, .tesselCountsFirst = 3},
      "late replies");
}

const Scenario kScenarios[] = {
    {"StillPictureWithoutFocusDisplay", 0, stillPictureWithoutFocusDisplay},
    {"EachFocusDisplaySwitchedWhileRunning", 0, eachFocusDisplaySwitchedWhileRunning},
    {"SmallPicturesInTheNonLinearZoom", 0, smallPicturesInTheNonLinearZoom},
    {"PartialZoomShowsTheFramedRegion", 0, partialZoomShowsTheFramedRegion},
    {"FocusDisplayChosenAfterASettingsLoad", 0, focusDisplayChosenAfterASettingsLoad},
    {"JoiningDeskBlendsWithThePointerParkedOutside", 0, joiningDeskBlendsWithThePointerParkedOutside},
    {"JoiningDeskBlendsWithThePointerParkedInside", 0, joiningDeskBlendsWithThePointerParkedInside},
    {"CaptionOf70BytesCut", 0, captionOf70BytesCut},
    {"SilentSenderGoneAfterThreeSecondsAndBack", 0, silentSenderGoneAfterThreeSecondsAndBack},
    {"AddressChangeFollowedByEveryReceiver", 0, addressChangeFollowedByEveryReceiver},
    {"TwoReceiversSharePointers", 0, twoReceiversSharePointers},
    {"ThreeReceiversSharePointers", 0, threeReceiversSharePointers},
    {"ClipPlayedToItsEnd", 0, clipPlayedToItsEnd},
    {"EncoderChanges", 0, encoderChanges},
    {"EncodedPicturesKeepTheirSizeAndShape", 0, encodedPicturesKeepTheirSizeAndShape},
    {"RemoteQuitFromTheControlProgram", 0, remoteQuitFromTheControlProgram},
    {"EveryProgramQuitsFromItsMenu", 0, everyProgramQuitsFromItsMenu},
    {"EveryProgramEndsOnASignalAsItsExit", 0, everyProgramEndsOnASignalAsItsExit},
    {"FileSizeLimitEndsNoProgram", 0, fileSizeLimitEndsNoProgram},
    {"DeskWithoutPlugInsEndsWhileItsBoxShows", 0, deskWithoutPlugInsEndsWhileItsBoxShows},
    {"DesksThatCannotStartSpeakTheStoredLanguage", 0, desksThatCannotStartSpeakTheStoredLanguage},
    {"RemoteControlThroughTheProxyChangesThePicture", 0, remoteControlThroughTheProxyChangesThePicture},
    {"LossOfFivePercentWithTwoTransmissions", 5, lossOfFivePercentWithTwoTransmissions},
    {"ReceiverKilledAndRestartedRejoins", 0, receiverKilledAndRestartedRejoins},
    {"SenderRestartedWhileReceiversStay", 0, senderRestartedWhileReceiversStay},
    {"LyingPicturesTakeNoMemory", 0, lyingPicturesTakeNoMemory},
    {"ByHandWithoutSoundCard", 0, byHandWithoutSoundCard, SystemRig::Setup::ByHand},
    {"HostileCallsLeaveEveryProgramAnswering", 0, hostileCallsLeaveEveryProgramAnswering},
    {"ForgedRepliesLeaveEveryPanelAnswering", 0, forgedRepliesLeaveEveryPanelAnswering},
    {"LateRepliesLeaveEveryPanelAnswering", 0, lateRepliesLeaveEveryPanelAnswering},
    {"SenderOfAnotherGroupSendsNothingOnTheDefault", 0, senderOfAnotherGroupSendsNothingOnTheDefault},
};

class System : public ::testing::TestWithParam<Scenario> {};

TEST_P(System, Runs) {
  SKIP_OUTSIDE_NETNS();
  if (!std::getenv(kInside)) {
    EXPECT_EQ(runInOwnNamespace(GetParam().lossPercent), 0);
    return;
  }
  SystemRig rig(scenarioFolder(), std::string(VZ_TEST_OUTPUT_DIR) + "/store-template", GetParam().setup);
  ASSERT_TRUE(rig.ready()) << "store or display missing; see " << rig.folder();
  GetParam().run(rig);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, System, ::testing::ValuesIn(kScenarios),
                         [](const auto& scenario) { return std::string(scenario.param.name); });

}  // namespace
}  // namespace e2e
