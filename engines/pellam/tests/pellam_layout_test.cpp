// The graph layouts a sender's status asks for, each over the registered
// modules with a scripted sender: the graph as built, and the received
// picture as the renderer shows it (the zoom and the blend where the
// presenter's pointer is).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "netns_test.h"
#include "pellam_testing.h"
#include "test_group.h"

using namespace pellamtest;

namespace {

constexpr int kMainWidth = 640, kMainHeight = 480;
const std::uint8_t kSubColour[3] = {20, 40, 230};

struct LayoutCase {
  const char* name;
  int focusDisplay;
  bool directVideo;
  bool dvInterleaved;
  int width, height;  // of the picture shown
  // Whether the picture shows what the layout is for (polled until it does).
  bool (*shows)(const Picture& picture);
  // Checks the graph and the picture.
  void (*check)(const Pellam& engine, const Picture& picture);
};

bool samePixel(const std::uint8_t* a, const std::uint8_t* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

// The place in the main picture that the shown pixel came from.
bool sourceOf(const Picture& p, int x, int y, int& sx, int& sy) { return Picture::placeOf(p.at(x, y), sx, sy); }

// The common tail: every participant's pointer into the mixer, the mixer
// through the caption to the renderer, the own pointer out.
void expectCommonTail(const Pellam& e) {
  EXPECT_TRUE(joined(e.filter("PointerReceiver0"), e.filter("PointerMixer"), 1));
  EXPECT_TRUE(joined(e.filter("PointerMixer"), e.filter("DrawCaption"), 0));
  EXPECT_TRUE(e.filter("VideoRender")->isInputConnected(0));
  EXPECT_TRUE(joined(e.filter("Cursorpin"), e.filter("PointerSender"), 0));
}

void expectAudio(const Pellam& e) {
  EXPECT_TRUE(joined(e.filter("Loudmeter"), e.filter("AudioRender"), 0));
  EXPECT_TRUE(connected(e.filter("AudioReceiver")));
}

void checkNone(const Pellam& e, const Picture& p) {
  expectCommonTail(e);
  expectAudio(e);
  EXPECT_FALSE(connected(e.filter("Bulgelens")));
  EXPECT_FALSE(connected(e.filter("Layerblend")));
  const Picture sent = Picture::coordinates(kMainWidth, kMainHeight);
  for (const auto& at : {std::pair{0, 0}, std::pair{639, 0}, std::pair{300, 200}, std::pair{639, 479}})
    EXPECT_TRUE(samePixel(p.at(at.first, at.second), sent.at(at.first, at.second))) << at.first << "," << at.second;
}

void checkPartialZoom(const Pellam& e, const Picture& p) {
  expectCommonTail(e);
  EXPECT_TRUE(joined(e.filter("Reshaper1"), e.filter("PointerMixer"), 0));
  // 640 x 480 scaled to 176 x 144: the far corner comes from the far corner.
  int sx = 0, sy = 0;
  ASSERT_TRUE(sourceOf(p, 175, 143, sx, sy));
  EXPECT_GT(sx, 620);
  EXPECT_GT(sy, 460);
}

bool anyPicture(const Picture&) { return true; }

// The region at the presenter's pointer (its top-left corner at the pointer,
// the middle of the picture, 64 x 48) is copied pixel for pixel: nearly all
// of it lies in one block of the picture. The pointers the mixer draws over
// the picture (the desk's own among them, where the display's pointer is)
// may hide some of it; a region still centred for want of a position holds
// a quarter of it.
bool zoomsAtPointer(const Picture& p) {
  constexpr int kLeft = kMainWidth / 2, kTop = kMainHeight / 2, kWidth = 64, kHeight = 48;
  std::map<std::pair<int, int>, int> blocks;  // where the region's corner would lie, and how many pixels say so
  int most = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      int sx = 0, sy = 0;
      if (!sourceOf(p, x, y, sx, sy) || sx < kLeft || sx >= kLeft + kWidth || sy < kTop || sy >= kTop + kHeight)
        continue;
      most = std::max(most, ++blocks[{x - (sx - kLeft), y - (sy - kTop)}]);
    }
  return most * 10 >= kWidth * kHeight * 9;
}

// The rest is squeezed about twofold.
void checkBulgelens(const Pellam& e, const Picture& p) {
  expectCommonTail(e);
  EXPECT_TRUE(joined(e.filter("PointerFocusReceiver"), e.filter("Bulgelens"), 1));
  EXPECT_TRUE(joined(e.filter("Bulgelens"), e.filter("PointerMixer"), 0));
  EXPECT_TRUE(zoomsAtPointer(p));
  int sx = 0, sy = 0, nx = 0, ny = 0;
  ASSERT_TRUE(sourceOf(p, 20, 20, sx, sy));
  ASSERT_TRUE(sourceOf(p, 21, 20, nx, ny));
  EXPECT_GE(nx - sx, 2) << "squeezed away from the pointer";
}

// The added (second) video lies over the base at the pointer, the base
// shows away from it (until the base arrives the blender shows its own
// plain picture).
bool blendsAtPointer(const Picture& p) {
  int sx = 0, sy = 0;
  return samePixel(p.at(170, 130), kSubColour) && sourceOf(p, 10, 10, sx, sy);
}

void checkImageCompound(const Pellam& e, const Picture& p) {
  expectCommonTail(e);
  EXPECT_TRUE(joined(e.filter("Reshaper2"), e.filter("Layerblend"), 0));
  EXPECT_TRUE(connected(e.filter("VideoReceiver(Sub)")));
  EXPECT_TRUE(joined(e.filter("PointerFocusReceiver"), e.filter("Layerblend"), 2));
  EXPECT_TRUE(samePixel(p.at(170, 130), kSubColour)) << "the added video at the pointer (160, 120)";
  int sx = 0, sy = 0;
  EXPECT_TRUE(sourceOf(p, 10, 10, sx, sy)) << "the base video away from it";
}

void checkDirectVideo(const Pellam& e, const Picture& p) {
  checkNone(e, p);
  EXPECT_FALSE(connected(e.filter("Reshaper1"))) << "the focus display is not used in direct video";
}

void checkDV(const Pellam& e, const Picture& p) {
  expectCommonTail(e);
  EXPECT_TRUE(joined(e.filter("VideoReceiver(Main)"), e.filter("DVSplitter"), 0));
  EXPECT_TRUE(e.filter("DVSplitter")->isOutputConnected(1)) << "the sound to the audio renderer";
  EXPECT_FALSE(connected(e.filter("AudioReceiver")));
  EXPECT_FALSE(connected(e.filter("Loudmeter")));
  EXPECT_EQ(p.width, 720) << "the DV decoder at full resolution";
}

// Rows in an order where each changes the picture's size; every row is
// built by a rebuild of the one engine.
const LayoutCase kLayouts[] = {
    {"None", 0, false, false, kMainWidth, kMainHeight, &anyPicture, &checkNone},
    {"PartialZoom", 1, false, false, 176, 144, &anyPicture, &checkPartialZoom},
    {"Bulgelens", 2, false, false, 320, 240, &zoomsAtPointer, &checkBulgelens},
    {"DirectVideo", 2, true, false, kMainWidth, kMainHeight, &anyPicture, &checkDirectVideo},
    {"ImageCompound", 3, false, false, 320, 240, &blendsAtPointer, &checkImageCompound},
    {"DVInterleaved", 0, true, true, 720, 576, &anyPicture, &checkDV},
};

TEST(Layouts, EachStatusBuildsAndShowsItsLayout) {
  SKIP_OUTSIDE_NETNS();
  ASSERT_TRUE(registerModules());
  const koString group = testGroup();
  ScriptedSender sender(group);
  sender.setMain(Picture::coordinates(kMainWidth, kMainHeight));
  sender.setSub(Picture::solid(176, 144, kSubColour[0], kSubColour[1], kSubColour[2]));
  sender.setPointer(std::pair{0.5f, 0.5f});
  sender.start();
  Engine engine(testOptions(group));
  ASSERT_TRUE(engine.started());
  for (const LayoutCase& c : kLayouts) {
    SCOPED_TRACE(c.name);
    if (c.dvInterleaved) {
      ASSERT_FALSE(dvFrames().empty());
      sender.setDV(dvFrames());
    }
    Heralda record = status(c.focusDisplay, group);
    record.directVideoModeOn = c.directVideo;
    record.dvInterleavedModeOn = c.dvInterleaved;
    const unsigned builds = engine->getNumBuilds();
    sender.announce(record);
    ASSERT_TRUE(waitFor([&] { return engine->getNumBuilds() > builds; }));
    Picture picture;
    waitFor([&] {
      picture = currentPicture(*engine);
      return picture.width == c.width && picture.height == c.height && c.shows(picture);
    });
    savePicture(picture, std::string("layout_") + c.name);
    ASSERT_EQ(picture.width, c.width);
    ASSERT_EQ(picture.height, c.height);
    EXPECT_TRUE(c.shows(picture));
    // A build before the sound's type arrived fails its audio part; the
    // rebuild that type asks for clears it.
    EXPECT_TRUE(waitFor([&] { return engine->getValid(); })) << [&] {
      int count = 0, category = 0;
      koString text;
      engine->getErrorMessage(count, category, text);
      return std::to_string(category) + " " + (text.isEmpty() ? "" : text.c_str());
    }();
    EXPECT_TRUE(engine->isGraphRunning());
    c.check(*engine, picture);
  }
}

}  // namespace
