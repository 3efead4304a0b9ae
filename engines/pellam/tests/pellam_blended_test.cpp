// The blended view at every source size: a sender engine with the stamp
// camera at a size in the size table or outside it, blended views chosen, and
// a receiver engine on its group. For each main resolution setting the
// receiver shows the whole picture at the size the sender's main format
// transformer gives: for Through the camera's own. So it does through the
// encoders whose frames have sizes of their own, with no focus display and
// with the blended view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>
#include <tuple>

#include "netns_test.h"
#include "orrin_testing.h"
#include "pellam_testing.h"
#include "scripted_sender.h"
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

constexpr int kNone = 0, kBlended = 3;
constexpr int kThrough = 16;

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

// A sender engine on the stamp camera at `source` (read when the engine
// makes the camera, so before it starts) and the camera selected.
void startSenderOnCamera(orrintest::Engine& sender, Size source) {
  const std::string format = std::to_string(source.width) + "x" + std::to_string(source.height) + "@10";
  setenv("VARZEL_STAMP_CAMERA", format.c_str(), 1);
  ASSERT_TRUE(orrintest::registerModulesFrom(VZ_PELLAM_BLENDED_STORE));
  ASSERT_TRUE(sender.start());
  const int camera = sender.videoSourceNamed("Stamp Camera");
  ASSERT_GE(camera, 0);
  sender->setVideoSource(camera);
}

// Waits until the receiver shows the whole picture at `expected`, the
// sender announcing its status meanwhile; a picture shown otherwise goes to
// `<name>.png`.
void expectWholePicture(orrintest::Engine& sender, pellamtest::Engine& receiver, Size expected,
                        const std::string& name) {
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
  if (!shown) pellamtest::savePicture(picture, name);
  int count = 0, category = 0;
  koString error;
  receiver->getErrorMessage(count, category, error);
  EXPECT_TRUE(shown) << "shows " << picture.width << "x" << picture.height << ", not " << expected.width << "x"
                     << expected.height << (picture.empty() ? "" : ": " + whole(picture)) << "; the receiver's last error ("
                     << count << ", category " << category << "): " << (error.isEmpty() ? "" : error.c_str());
}

std::string sizeText(Size s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

class BlendedView : public ::testing::TestWithParam<Size> {};

TEST_P(BlendedView, ShowsTheWholePictureAtTheSendersMainSize) {
  SKIP_OUTSIDE_NETNS();
  const Size source = GetParam();
  orrintest::Engine sender(testGroup());
  startSenderOnCamera(sender, source);
  if (HasFatalFailure()) return;
  sender->setFocusDisplay(kBlended);
  pellamtest::Engine receiver(pellamtest::testOptions(sender.group()));
  ASSERT_TRUE(receiver.started());

  for (const auto& setting : kSettings) {
    const Size expected = setting.size.width ? setting.size : source;
    SCOPED_TRACE("main resolution " + std::to_string(setting.code));
    sender->setVideoResolution(setting.code);
    expectWholePicture(sender, receiver, expected, "blended_" + sizeText(source) + "_main" + std::to_string(setting.code));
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

// The encoders whose frames have sizes of their own, at sizes those frames
// keep and sizes they do not (in the size table, outside it, odd).
const char* const kFrameSizeEncoders[] = {"Varzel DV Video Encoder", "Varzel H.261 Video Encoder",
                                          "Varzel H.263 Video Encoder"};
const Size kEncodedSources[] = {{97, 75}, {401, 299}, {640, 480}, {1366, 768}};

// "Varzel H.263 Video Encoder" -> "H263".
std::string shortName(const std::string& encoder) {
  std::string name = encoder.substr(7, encoder.size() - 7 - 14);  // between "Varzel " and " Video Encoder"
  name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return !std::isalnum(c); }), name.end());
  return name;
}

class EncodedView : public ::testing::TestWithParam<std::tuple<const char*, Size>> {};

// With no focus display and with the blended view, main resolution Through:
// the receiver shows the camera's whole picture at its own size and shape.
TEST_P(EncodedView, ShowsTheWholePictureAtTheSourcesSize) {
  SKIP_OUTSIDE_NETNS();
  const auto [encoderName, source] = GetParam();
  orrintest::Engine sender(testGroup());
  startSenderOnCamera(sender, source);
  if (HasFatalFailure()) return;
  const int encoder = sender.videoEncoderNamed(encoderName);
  ASSERT_GT(encoder, 0) << encoderName;
  sender->setVideoEncoder(encoder);
  sender->setVideoResolution(kThrough);
  pellamtest::Engine receiver(pellamtest::testOptions(sender.group()));
  ASSERT_TRUE(receiver.started());
  // The presenter points at the picture's middle: the blended view shows the
  // sharp region there, from the second picture.
  pellamtest::ScriptedSender presenter(sender.group());
  presenter.setAudio(false);
  presenter.setPointer(std::pair{0.5f, 0.5f});
  presenter.start();
  for (int focus : {kNone, kBlended}) {
    SCOPED_TRACE("focus display " + std::to_string(focus));
    sender->setFocusDisplay(focus);
    expectWholePicture(sender, receiver, source,
                       "encoded_" + shortName(encoderName) + "_" + sizeText(source) + "_focus" + std::to_string(focus));
  }
}

INSTANTIATE_TEST_SUITE_P(Encoders, EncodedView,
                         ::testing::Combine(::testing::ValuesIn(kFrameSizeEncoders), ::testing::ValuesIn(kEncodedSources)),
                         [](const auto& p) { return shortName(std::get<0>(p.param)) + "_" + sizeText(std::get<1>(p.param)); });

}  // namespace
