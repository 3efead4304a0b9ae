// Pointer sharing between receivers in one namespace, each in an owner
// window of its own on the virtual display: they settle distinct pointer
// ports, every picture shows every participant's pointer where that
// participant points, and a participant that leaves disappears.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <set>
#include <thread>

#include "netns_test.h"
#include "pellam_testing.h"
#include "test_group.h"
#include "vzInfluxFilter.h"

// After gtest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xlib.h>

using namespace pellamtest;

namespace {

constexpr int kWidth = 320, kHeight = 240;
constexpr int kPointerX = 250, kPointerY = 250;  // on the desktop
const std::uint8_t kGrey[3] = {60, 60, 60};

// Owner windows on the display, one per participant, 40 pixels apart.
class Owners {
 public:
  Owners() : _display(XOpenDisplay(nullptr)) {}
  ~Owners() {
    if (!_display) return;
    for (Window w : _windows) XDestroyWindow(_display, w);
    XCloseDisplay(_display);
  }
  Owners(const Owners&) = delete;
  Owners& operator=(const Owners&) = delete;

  bool ok() const { return _display != nullptr; }
  HWND make(int x, int y) {
    const Window w = XCreateSimpleWindow(_display, DefaultRootWindow(_display), x, y, kWidth, kHeight, 0, 0, 0);
    XMapWindow(_display, w);
    XSync(_display, False);
    _windows.push_back(w);
    return static_cast<HWND>(w);
  }
  void pointAt(int x, int y) {
    XWarpPointer(_display, 0, DefaultRootWindow(_display), 0, 0, 0, 0, x, y);
    XSync(_display, False);
  }

 private:
  Display* _display;
  std::vector<Window> _windows;
};

struct Participant {
  std::unique_ptr<Engine> engine;
  int left = 0, top = 0;  // the owner window's place
  std::array<unsigned char, 3> colour{};

  // Where this participant's pointer lands in every picture.
  std::pair<int, int> pointer() const { return {kPointerX - left, kPointerY - top}; }
};

// Whether the picture holds the colour within `reach` of the place.
bool colourNear(const Picture& p, std::pair<int, int> at, const std::array<unsigned char, 3>& c, int reach = 12) {
  for (int y = std::max(0, at.second - reach); y < std::min(p.height, at.second + reach); ++y)
    for (int x = std::max(0, at.first - reach); x < std::min(p.width, at.first + reach); ++x) {
      const std::uint8_t* px = p.at(x, y);
      if (px[0] == c[0] && px[1] == c[1] && px[2] == c[2]) return true;
    }
  return false;
}

class Sharing : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_OUTSIDE_NETNS();
    ASSERT_TRUE(owners.ok()) << "no X display";
    ASSERT_TRUE(registerModules());
    group = testGroup();
    sender = std::make_unique<ScriptedSender>(group);
    sender->setMain(Picture::solid(kWidth, kHeight, kGrey[0], kGrey[1], kGrey[2]));
    sender->start();
    sender->announce(status(0, group));
    sender->repeatEvery(500);
    owners.pointAt(kPointerX, kPointerY);
  }

  void join(int index) {
    Participant p;
    p.left = 100 + 40 * index;
    p.top = 100 + 40 * index;
    p.engine = std::make_unique<Engine>(testOptions(group), owners.make(p.left, p.top));
    ASSERT_TRUE(p.engine->started());
    Pellam& e = **p.engine;
    e.setPointerAutomaticSetupOn(true);
    participants.push_back(std::move(p));
  }

  // Every engine's ports: the own one first, then every other participant's.
  bool portsSettled() {
    std::set<int> all;
    for (Participant& p : participants) {
      (*p.engine)->drainWork();
      all.insert((*p.engine)->pointerPort());
    }
    if (all.size() != participants.size()) return false;
    for (Participant& p : participants) {
      const std::vector<unsigned short> ports = (*p.engine)->pointerReceiverPorts();
      if (ports.empty() || ports[0] != (*p.engine)->pointerPort()) return false;
      if (std::set<int>(ports.begin(), ports.end()) != all) return false;
    }
    return true;
  }

  // What the host does on its status tick; then the picture.
  Picture tick(Participant& p) {
    Pellam& e = **p.engine;
    e.computeVideoWindow();
    e.computePointerRegion();
    return currentPicture(e);
  }

  // Whether every picture shows the pointers of `shown` and none of `gone`
  // (every host ticks first: each maps its own pointer). The pointer moves
  // by a pixel at each look: a still pointer is sent every two seconds only.
  bool everyPictureShows(const std::vector<const Participant*>& shown, const std::vector<const Participant*>& gone) {
    jiggle = !jiggle;
    owners.pointAt(kPointerX + jiggle, kPointerY + jiggle);
    std::vector<Picture> pictures;
    for (Participant& viewer : participants)
      if (viewer.engine->started()) pictures.push_back(tick(viewer));
    for (const Picture& picture : pictures) {
      if (picture.width != kWidth) return false;
      for (const Participant* p : shown)
        if (!colourNear(picture, p->pointer(), p->colour)) return false;
      for (const Participant* p : gone)
        if (colourNear(picture, p->pointer(), p->colour)) return false;
    }
    return true;
  }

  Owners owners;
  bool jiggle = false;
  koString group;
  std::unique_ptr<ScriptedSender> sender;
  std::vector<Participant> participants;
};

// Two receivers, then a third: every picture shows every participant's
// pointer where that participant points; then the last one leaves and its
// pointer goes from every other picture.
TEST_F(Sharing, EveryoneSeesEveryPointer) {
  std::vector<const Participant*> everyone;
  for (int count = 2; count <= 3; ++count) {
    while (static_cast<int>(participants.size()) < count) join(static_cast<int>(participants.size()));
    ASSERT_TRUE(waitFor([&] { return portsSettled(); })) << count << " receivers: distinct ports, received by all";
    everyone.clear();
    for (Participant& p : participants) {
      (*p.engine)->getPointerColor(0, p.colour.data());
      EXPECT_EQ((*p.engine)->getGeneralPointer(), 6) << "the automatic set-up uses the slots";
      everyone.push_back(&p);
    }
    EXPECT_TRUE(waitFor([&] { return everyPictureShows(everyone, {}); }, 15s)) << count << " receivers";
    for (std::size_t i = 0; i < participants.size(); ++i)
      savePicture(currentPicture(**participants[i].engine),
                  "pointers_" + std::to_string(count) + "_seen_by_" + std::to_string(i));
  }

  Participant& leaving = participants.back();
  leaving.engine->shutdown();
  const std::vector<const Participant*> staying(everyone.begin(), everyone.end() - 1);
  EXPECT_TRUE(waitFor([&] { return everyPictureShows(staying, {&leaving}); }, 15s));
  for (std::size_t i = 0; i + 1 < participants.size(); ++i)
    EXPECT_EQ((*participants[i].engine)->getNumPointerReceivers(), participants.size() - 1);
}

// The one rejection list reaches the pointer receivers made later, and goes
// from all of them by its text.
TEST_F(Sharing, RejectionsReachNewPointerReceivers) {
  join(0);
  Pellam& first = **participants[0].engine;
  first.addRejectionAddress("198.18.0.99");
  first.addRejectionAddress("198.18.0.98");
  join(1);
  ASSERT_TRUE(waitFor([&] { return portsSettled(); }));
  for (const char* name : {"PointerReceiver0", "PointerReceiver1", "VideoReceiver(Main)", "AudioReceiver"})
    EXPECT_EQ(static_cast<vzInfluxFilter*>(first.filter(name))->getNumRejectionAddress(), 2u) << name;
  EXPECT_EQ(static_cast<vzInfluxFilter*>(first.filter("PointerFocusReceiver"))->getNumRejectionAddress(), 0u)
      << "the presenter's pointer keeps coming from every sender";
  first.removeRejectionAddress(0);
  for (const char* name : {"PointerReceiver0", "PointerReceiver1", "VideoReceiver(Sub)"}) {
    auto* receiver = static_cast<vzInfluxFilter*>(first.filter(name));
    ASSERT_EQ(receiver->getNumRejectionAddress(), 1u) << name;
    EXPECT_STREQ(receiver->getRejectionAddress(0).c_str(), "198.18.0.98") << name;
  }
  EXPECT_EQ(first.getNumRejectionAddress(), 1u);
  EXPECT_STREQ(first.getRejectionAddress(0).c_str(), "198.18.0.98");
}

// A participant who joins makes every other desk rebuild its graph (the
// pointer ports are dealt out again). Here the presenter's picture and
// pointer pause just before, so whatever the rebuild brings back stays in the
// picture: a desk in the blended view keeps the picture it showed last and
// the sharp region at the presenter's last pointer, never the picture and
// the pointer of its start.
TEST_F(Sharing, ANewcomerBringsNoOldPictureOrPointerBack) {
  using Colour = std::array<unsigned char, 3>;
  const Colour first{200, 60, 60}, later{60, 200, 60}, region{20, 40, 230};
  const auto solid = [](const Colour& c) { return Picture::solid(kWidth, kHeight, c[0], c[1], c[2]); };
  const auto is = [](const Picture& p, int x, int y, const Colour& c) {
    const std::uint8_t* px = p.at(x, y);
    return std::abs(px[0] - c[0]) <= 4 && std::abs(px[1] - c[1]) <= 4 && std::abs(px[2] - c[2]) <= 4;
  };
  // The 176 x 144 region lies at the pointer: at (0, 0) it covers (40, 40),
  // at the middle (280, 200); (280, 40) is the base either way. Clear of
  // the participants' pointers at (150, 150) and (110, 110).
  const std::pair<float, float> start{0.0f, 0.0f}, middle{0.5f, 0.5f};
  sender->setMain(solid(first));
  sender->setSub(Picture::solid(176, 144, region[0], region[1], region[2]));
  sender->setPointer(start);
  sender->announce(status(3, group));
  participants.reserve(2);  // the viewer stays where it is when another joins
  join(0);
  Participant& viewer = participants[0];
  Picture picture;
  ASSERT_TRUE(waitFor([&] {
    picture = tick(viewer);
    return picture.width == kWidth && is(picture, 40, 40, region) && is(picture, 280, 40, first);
  }, 15s)) << "the blended view of the start";
  sender->setMain(solid(later));
  sender->setPointer(middle);
  ASSERT_TRUE(waitFor([&] {
    picture = tick(viewer);
    return picture.width == kWidth && is(picture, 280, 200, region) && is(picture, 280, 40, later) &&
           !is(picture, 40, 40, region);
  })) << "the picture and the pointer moved on";
  sender->setMain({});
  sender->setPointer(std::nullopt);
  std::this_thread::sleep_for(300ms);

  const unsigned builds = (*viewer.engine)->getNumBuilds();
  join(1);
  ASSERT_TRUE(waitFor([&] { return portsSettled() && (*viewer.engine)->getNumBuilds() > builds; }, 15s));
  bool old = false;
  for (int i = 0; i < 30 && !old; ++i) {
    std::this_thread::sleep_for(50ms);
    picture = tick(viewer);
    old = picture.width == kWidth && (is(picture, 40, 40, region) || is(picture, 280, 40, first));
  }
  savePicture(picture, "newcomer_rebuild");
  EXPECT_FALSE(old) << "the start's picture or pointer shown again";
  EXPECT_TRUE(is(picture, 280, 200, region)) << "the region at the presenter's last pointer";
}

}  // namespace
