// The blended view at every source size: a sender engine with the stamp
// camera at a size in the size table or outside it, blended views chosen, and
// a receiver engine on its group. For each main resolution setting the
// receiver shows the whole picture at the size the sender's main format
// transformer gives: for Through the camera's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "netns_test.h"
#include "orrin_testing.h"
#include "pellam_testing.h"
#include "test_group.h"

namespace {

using namespace std::chrono_literals;

struct Size {
  int width, height;
};

void PrintTo(const Size& s, std::ostream* os) { *os << s.width << "x" << s.height; }

// The main resolution settings tried, with the sizes they give (0 x 0: the source's).
const struct {
  int code;
  Size size;
} kSettings[] = {{16, {0, 0}}, {1, {176, 144}}, {6, {640, 480}}, {14, {852, 480}}};

constexpr int kBlended = 3;

// The camera's picture is grey rising from 64 at the left to 192 at the right
// (e2e/stamp/stamp_code.h): along a row a third down, below its stamp and
// above its moving square, the shown picture holds that grey in its place
// wherever it is grey (a pointer or the sharp region's edge aside). Empty when so.
std::string whole(const pellamtest::Picture& shown) {
  const int y = shown.height / 3;
  int grey = 0, placed = 0, samples = 0;
  for (int x = 0; x < shown.width; x += std::max(1, shown.width / 97)) {
    ++samples;
    const std::uint8_t* p = shown.at(x, y);
    if (std::abs(p[0] - p[1]) > 6 || std::abs(p[1] - p[2]) > 6) continue;
    ++grey;
    const int expected = 64 + 128 * x / shown.width;
    placed += std::abs(p[1] - expected) <= 8;
  }
  if (grey * 10 < samples * 9) return std::to_string(samples - grey) + " of " + std::to_string(samples) + " not grey";
  if (placed * 10 < grey * 9)
    return std::to_string(grey - placed) + " of " + std::to_string(grey) + " grey samples out of place";
  return {};
}

class BlendedView : public ::testing::TestWithParam<Size> {};

TEST_P(BlendedView, ShowsTheWholePictureAtTheSendersMainSize) {
  SKIP_OUTSIDE_NETNS();
  const Size source = GetParam();
  // Read when the sender's engine makes the camera; no thread runs yet.
  const std::string format = std::to_string(source.width) + "x" + std::to_string(source.height) + "@10";
  setenv("VARZEL_STAMP_CAMERA", format.c_str(), 1);
  ASSERT_TRUE(orrintest::registerModulesFrom(VZ_PELLAM_BLENDED_STORE));
  orrintest::Engine sender(testGroup());
  ASSERT_TRUE(sender.start());
  const int camera = sender.videoSourceNamed("Stamp Camera");
  ASSERT_GE(camera, 0);
  sender->setVideoSource(camera);
  sender->setFocusDisplay(kBlended);
  pellamtest::Engine receiver(pellamtest::testOptions(sender.group()));
  ASSERT_TRUE(receiver.started());

  for (const auto& setting : kSettings) {
    const Size expected = setting.size.width ? setting.size : source;
    SCOPED_TRACE("main resolution " + std::to_string(setting.code));
    sender->setVideoResolution(setting.code);
    pellamtest::Picture picture;
    auto announced = std::chrono::steady_clock::now();
    const bool shown = pellamtest::waitFor(
        [&] {
          // As the sender's host does, more often than every 3 s.
          if (std::chrono::steady_clock::now() - announced > 1s) {
            sender->sendStatus();
            announced = std::chrono::steady_clock::now();
          }
          picture = pellamtest::currentPicture(*receiver);
          return picture.width == expected.width && picture.height == expected.height && whole(picture).empty();
        },
        30s);
    if (!shown)
      pellamtest::savePicture(picture, "blended_" + format.substr(0, format.find('@')) + "_main" +
                                           std::to_string(setting.code));
    int count = 0, category = 0;
    koString error;
    receiver->getErrorMessage(count, category, error);
    EXPECT_TRUE(shown) << "shows " << picture.width << "x" << picture.height << ", not " << expected.width << "x"
                       << expected.height << (picture.empty() ? "" : ": " + whole(picture)) << "; the receiver's last error ("
                       << count << ", category " << category << "): " << (error.isEmpty() ? "" : error.c_str());
  }
}

// In the size table and outside it: the sizes of cameras, clips and screens,
// those whose rows are padded (widths no multiple of 4), one below the
// smallest entry.
INSTANTIATE_TEST_SUITE_P(Sources, BlendedView,
                         ::testing::Values(Size{320, 240}, Size{1280, 720}, Size{400, 300}, Size{848, 480},
                                           Size{960, 540}, Size{1280, 800}, Size{401, 299}, Size{1366, 768},
                                           Size{97, 75}),
                         [](const ::testing::TestParamInfo<Size>& p) {
                           return std::to_string(p.param.width) + "x" + std::to_string(p.param.height);
                         });

}  // namespace
