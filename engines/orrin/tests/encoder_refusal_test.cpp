// A video encoder that does not take the sender's picture (as one whose codec
// opens at no size), chosen while another sends: the sender says so and the
// picture goes on as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine_rig.h"
#include "log_capture.h"

using namespace orrintest;
using namespace std::chrono_literals;

namespace {

constexpr const char* kRefusing = "Refusing Test Video Encoder";
constexpr const char* kMotionJpeg = "Varzel Motion JPEG Video Encoder";

// Each layout whose encoder step may refuse (the blended view's main
// stream's first), the encoder chosen by its setter or in a frozen span (a
// settings file's load, built once at the thaw).
const struct {
  int focusDisplay;
  bool frozen;
  const char* step;
} kChoices[] = {{0, false, "Video"}, {1, false, "Video"}, {2, false, "Video"}, {3, false, "Video Main"},
                {0, true, "Video"},  {3, true, "Video Main"}};

// A failure of the wrong-encoder category at the encoder's step, counted
// once, a line in the log naming both encoders, and the encoder before it
// sending again, the engine valid and its graph running.
TEST(EncoderRefusal, TheEncoderBeforeSendsAgainAndTheFailureIsCounted) {
  SKIP_OUTSIDE_NETNS();
  ASSERT_TRUE(registerModulesFrom(VZ_ORRIN_REFUSING_STORE));
  TestEngine engine;
  ASSERT_TRUE(engine.start());
  const int refusing = engine.videoEncoderNamed(kRefusing);
  const int motionJpeg = engine.videoEncoderNamed(kMotionJpeg);
  ASSERT_GT(refusing, 0);
  ASSERT_GT(motionJpeg, 0);
  engine->setVideoSource(engine.videoSourceNamed("Digital Clock"));
  for (const auto& choice : kChoices) {
    SCOPED_TRACE("focus display " + std::to_string(choice.focusDisplay) + (choice.frozen ? ", frozen" : ""));
    engine->setFocusDisplay(choice.focusDisplay);
    engine->setVideoEncoder(motionJpeg);
    ASSERT_TRUE(engine->getValid());
    int before = 0, category = 0;
    koString step;
    engine->getErrorMessage(before, category, step);

    LogCapture log;
    if (choice.frozen) engine->freeze(true);
    engine->setVideoEncoder(refusing);
    if (choice.frozen) engine->freeze(false);
    const std::vector<std::string> lines = log.lines();
    int count = 0;
    engine->getErrorMessage(count, category, step);
    EXPECT_EQ(count, before + 1);
    EXPECT_EQ(category, 2);
    EXPECT_STREQ(step.c_str(), choice.step);
    EXPECT_EQ(engine->getVideoEncoder(), motionJpeg);
    EXPECT_TRUE(engine->getValid());
    EXPECT_TRUE(engine->isGraphRunning());
    const std::string said = std::string("Video encoder ") + kRefusing + " does not take the picture (" +
                             choice.step + "): back to " + kMotionJpeg;
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [&](const std::string& line) { return line.find(said) != std::string::npos; }))
        << ::testing::PrintToString(lines);
    Probe main(engine.group(), MainVideo);
    EXPECT_TRUE(waitFor([&] { return main.mediaType().find("MJPG") != std::string::npos; }, 10s))
        << "the main video is " << main.mediaType();
  }
}

}  // namespace
