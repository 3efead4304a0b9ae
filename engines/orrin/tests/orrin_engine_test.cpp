// The engine object over the registered modules, in a real graph: every
// layout running and delivering its streams, freezing, failed builds, the
// end of a clip, missing priority files.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine_rig.h"
#include "freed_memory.h"
#include "koFile.h"

using namespace orrintest;
using namespace std::chrono_literals;

namespace {

struct LayoutCase {
  const char* name;
  const char* source;  // friendly name of the video source
  int focusDisplay;
  bool frameVisible;
  bool directVideo;
  const char* encoder;  // video encoder, null for none
  std::vector<unsigned short> streams;  // ports that must deliver
  const char* mainType;                 // what the main video's type text holds
};

// Every layout built from the registered modules runs and sends what its
// focus display asks for to a receiving Influx; one engine goes through
// them all, each set up while frozen and built once.
TEST(OrrinLayouts, EachRunsAndDelivers) {
  SKIP_OUTSIDE_NETNS();
  ASSERT_TRUE(registerModules());
  TestEngine engine;
  ASSERT_TRUE(engine.start());
  const LayoutCase cases[] = {
      {"None, still picture", "Still Picture", 0, true, false, nullptr, {MainVideo, Audio}, "RGB 320x240"},
      {"None, clock, MJPEG", "Digital Clock", 0, true, false, "Varzel Motion JPEG Video Encoder", {MainVideo, Audio},
       "MJPG"},
      {"PartialZoom", "Digital Clock", 1, true, false, nullptr, {MainVideo, Pointer, Audio}, "RGB 176x144"},
      {"PartialZoom, frame hidden", "Still Picture", 1, false, false, nullptr, {MainVideo, Pointer}, "RGB 176x144"},
      {"Bulgelens", "Digital Clock", 2, true, false, nullptr, {MainVideo, Pointer, Audio}, "RGB 320x240"},
      {"ImageCompound", "Digital Clock", 3, true, false, nullptr, {MainVideo, SubVideo, Pointer, Audio}, "RGB 128x96"},
      {"ImageCompound, H.263", "Digital Clock", 3, true, false, "Varzel H.263 Video Encoder", {MainVideo, SubVideo},
       "m263"},
      {"DirectVideo", "Digital Clock", 0, true, true, nullptr, {MainVideo, Audio}, "RGB 320x240"},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int source = engine.videoSourceNamed(c.source);
    ASSERT_GE(source, 0) << c.source;
    const int encoder = c.encoder ? engine.videoEncoderNamed(c.encoder) : 0;
    ASSERT_GE(encoder, 0) << c.encoder;
    engine->freeze(true);
    engine->setVideoSource(source);
    engine->setVideoEncoder(encoder);
    engine->setFocusDisplay(c.focusDisplay);
    engine->setFocusFrameVisible(c.frameVisible);
    engine->setDirectVideoModeOn(c.directVideo);
    std::vector<std::unique_ptr<Probe>> probes;
    for (unsigned short port : c.streams) probes.push_back(std::make_unique<Probe>(engine.group(), port));
    engine->freeze(false);

    int count = 0, category = 0;
    koString text;
    engine->getErrorMessage(count, category, text);
    EXPECT_TRUE(engine->getValid()) << text.c_str();
    EXPECT_EQ(count, 0) << text.c_str();
    for (std::size_t i = 0; i < probes.size(); ++i)
      EXPECT_TRUE(probes[i]->waitForStream()) << "port " << c.streams[i];
    EXPECT_TRUE(waitFor([&] { return probes[0]->mediaType().find(c.mainType) != std::string::npos; }, 5s))
        << probes[0]->mediaType();
  }
}

}  // namespace

namespace {

void errorState(Engine& engine, int& count, int& category, std::string& text) {
  koString step;
  engine->getErrorMessage(count, category, step);
  text = step.isEmpty() ? "" : step.c_str();
}

class OrrinEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("VARZEL_NETNS")) GTEST_SKIP() << "needs tools/netns-run";
    ASSERT_TRUE(registerModules());
    ASSERT_TRUE(engine.start());
  }
  TestEngine engine;
};

// DV interleaved mode with a source that is no DV camcorder: the source is
// added but not joined, so every build fails at the tee's first output.
TEST_F(OrrinEngine, FailedBuildCountsKeepsTheStepAndStopsTheGraph) {
  engine->setDirectVideoModeOn(true);
  engine->setDVInterleavedModeOn(true);
  int count = 0, category = 0;
  std::string text;
  errorState(engine, count, category, text);
  EXPECT_FALSE(engine->getValid());
  EXPECT_EQ(count, 1);
  EXPECT_EQ(category, 5);
  EXPECT_EQ(text, "Connect: VideoInfPinTee->VideoSenderMain");

  EXPECT_FALSE(engine->isGraphRunning());
  engine->setStart(false);
  engine->setStart(true);  // the wish is kept, the failed graph stays stopped
  EXPECT_FALSE(engine->isGraphRunning());

  // A later good build neither clears the count nor the last step.
  engine->setDVInterleavedModeOn(false);
  errorState(engine, count, category, text);
  EXPECT_TRUE(engine->getValid());
  EXPECT_TRUE(engine->isGraphRunning());
  EXPECT_EQ(count, 1);
  EXPECT_EQ(text, "Connect: VideoInfPinTee->VideoSenderMain");
}

// Rebuilding setters while frozen only store; unfreezing builds once (a
// failing layout counts each build it makes).
TEST_F(OrrinEngine, FreezeThenUnfreezeBuildsOnce) {
  engine->setDirectVideoModeOn(true);
  engine->setDVInterleavedModeOn(true);
  int before = 0, category = 0, after = 0;
  std::string text;
  errorState(engine, before, category, text);
  ASSERT_EQ(before, 1);

  engine->freeze(true);
  EXPECT_TRUE(engine->getValid());  // torn down
  engine->setFocusDisplay(2);
  engine->setFocusFrameVisible(false);
  engine->setVideoEncoder(1);
  engine->setAudioEncoder(1);
  engine->setVideoResolution(4);
  errorState(engine, after, category, text);
  EXPECT_EQ(after, before);
  EXPECT_EQ(engine->getFocusDisplay(), 2);
  EXPECT_EQ(engine->getVideoResolution(), 4);

  engine->freeze(false);
  errorState(engine, after, category, text);
  EXPECT_EQ(after, before + 1);
  engine->freeze(false);  // not frozen: nothing
  errorState(engine, after, category, text);
  EXPECT_EQ(after, before + 1);
}

// What a rebuilt graph freed is the host's to give back: the engine offers
// it to the handler the program installed (and sets nothing of the allocator).
TEST_F(OrrinEngine, RebuildOffersWhatItFreedToTheHost) {
  static std::atomic<int> offers{0};
  platform::setFreedMemoryHandler([] { ++offers; });
  engine->setVideoEncoder(1);
  EXPECT_TRUE(waitFor([] { return offers.load() > 0; }, 10s));
  platform::setFreedMemoryHandler(nullptr);
}

// A clip replaces the video source and its sound the audio source; at its
// end the graph goes back to the live source on its own.
TEST_F(OrrinEngine, ClipPlaysToItsEndThenTheLiveSourceReturns) {
  const std::string clip = shortClip(0.6);
  ASSERT_FALSE(clip.empty());
  Probe main(engine.group(), MainVideo);
  ASSERT_TRUE(main.waitForStream());
  EXPECT_TRUE(engine->playVideoClip(clip.c_str()));
  EXPECT_TRUE(engine->isPlayVideoClip());
  EXPECT_TRUE(engine->getValid());
  EXPECT_TRUE(waitFor([&] { return !engine->isPlayVideoClip(); }, 5s));
  EXPECT_TRUE(engine->getValid());
  int count = 0, category = 0;
  std::string text;
  errorState(engine, count, category, text);
  EXPECT_EQ(count, 0) << text;
  Probe again(engine.group(), MainVideo);
  EXPECT_TRUE(again.waitForStream());

  // A file that is no clip: false, and the live source stays.
  EXPECT_FALSE(engine->playVideoClip((scratchDirectory() + "/missing.avi").c_str()));
  EXPECT_FALSE(engine->isPlayVideoClip());
  EXPECT_TRUE(engine->getValid());
}

// The caption rides as user data on every main-video sample: one zero
// byte until the first caption operation, then a block of 64 bytes.
TEST_F(OrrinEngine, CaptionRidesOnTheMainVideo) {
  Probe main(engine.group(), MainVideo);
  EXPECT_TRUE(waitFor([&] { return main.userData() == std::string(1, '\0'); }, 5s));
  std::string block = "Hello viewers";
  block.resize(64, '\0');
  engine->setCaption("Hello viewers");
  EXPECT_TRUE(waitFor([&] { return main.userData() == block; }, 5s));
  EXPECT_EQ(engine->getCaption(), "Hello viewers");
  engine->setCaptionOn(false);
  EXPECT_TRUE(waitFor([&] { return main.userData() == std::string(64, '\0'); }, 5s));
  EXPECT_FALSE(engine->getCaptionOn());
}

}  // namespace

namespace {

// A top-level X window of its own connection, as a host's owner window.
class OwnerWindow {
 public:
  OwnerWindow(unsigned width, unsigned height) : _x(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(_x)) return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(_x)).data;
    _window = xcb_generate_id(_x);
    xcb_create_window(_x, XCB_COPY_FROM_PARENT, _window, screen->root, 0, 0, static_cast<uint16_t>(width),
                      static_cast<uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_map_window(_x, _window);
    free(xcb_get_input_focus_reply(_x, xcb_get_input_focus(_x), nullptr));  // the server knows it now
  }
  ~OwnerWindow() { xcb_disconnect(_x); }
  OwnerWindow(const OwnerWindow&) = delete;
  OwnerWindow& operator=(const OwnerWindow&) = delete;
  HWND id() const { return _window; }

 private:
  xcb_connection_t* _x;
  xcb_window_t _window = 0;
};

struct Resized {
  std::atomic<int> count{0};
  std::atomic<unsigned> width{0}, height{0};
  static int callback(const char* event, intptr_t datum, void* user) {
    auto* self = static_cast<Resized*>(user);
    if (std::strcmp(event, "ResizeForm") != 0) return 0;
    self->width = VZ_RESIZE_FORM_WIDTH(datum);
    self->height = VZ_RESIZE_FORM_HEIGHT(datum);
    ++self->count;
    return 0;
  }
};

// With the original size and fitting asked for, the host hears the video's
// size by value; the engine's local view lies in the owner window.
TEST(OrrinVideoWindow, ResizeFormCarriesTheVideoSize) {
  SKIP_OUTSIDE_NETNS();
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
  ASSERT_TRUE(registerModules());
  OwnerWindow owner(800, 400);
  ASSERT_NE(owner.id(), 0u);
  TestEngine engine;
  ASSERT_TRUE(engine.start(owner.id()));
  Resized resized;
  engine->setUICallbackFunction(&Resized::callback, &resized);
  engine->computeVideoWindow();  // fitting is off: no event
  EXPECT_EQ(resized.count, 0);
  engine->setFitWindowToVideo(true);
  EXPECT_TRUE(waitFor([&] {
    engine->computeVideoWindow();  // nothing until the first frame told the video's size
    return resized.count > 0;
  }, 5s));
  EXPECT_EQ(resized.width, 320u);
  EXPECT_EQ(resized.height, 240u);
  engine->setFocusDisplay(1);
  engine->setFocusCoordinate(1);
  engine->computeFocusRegion();  // a real window: a finite region
  EXPECT_TRUE(engine->getValid());
}

}  // namespace
