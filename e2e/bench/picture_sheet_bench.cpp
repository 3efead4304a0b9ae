// The sheet of what the viewers show of the stamp camera's picture, size by
// size (in the size table and outside it, odd ones), through every video
// encoder and no encoder, in every focus display, at a desk and on the
// multi-stream wall. For each size the sender host runs on the camera (main
// resolution Through); for each encoder a desk and a wall start once the
// sender sends through it (so that neither shows a picture from before);
// the presenter points at the sender's picture in the blended view. Each row
// gives the viewer's window size, the picture found in it and the judge's
// verdict (picture_check.h): the source's picture whole at the size the
// focus display shows it at; or, where the view without an encoder shows
// no whole picture (the partial zoom's region, the non-linear zoom's lens),
// a window of that view's size (their screenshots side by side tell the
// rest). The windows are saved in out/picture-sheet/. A desk and a wall
// the size of a 1366 x 768 picture need a screen larger than
// tools/with-display's; sizes given as arguments replace the sheet's:
//
//   tools/netns-run -- xvfb-run -a -s "-screen 0 3200x2400x24" build/gcc-o3/bin/e2e_picture_sheet_bench [WxH ...]
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <filesystem>
#include <map>
#include <utility>
#include <optional>
#include <string>
#include <vector>

#include "picture_check.h"
#include "system_rig.h"

using namespace e2e;

namespace {

struct Size {
  int width, height;
};

const Size kSizes[] = {{97, 75}, {401, 299}, {640, 480}, {1366, 768}};

// The picture sizes of the sender's resolution codes (16: the source's own).
Size sizeOf(int code, Size source) {
  static const Size kTable[] = {{128, 96},  {176, 144}, {352, 288},  {160, 120},   {320, 240},  {360, 240},
                                {640, 480}, {720, 480}, {800, 600},  {1024, 768},  {1280, 1024}, {1600, 1200},
                                {1280, 720}, {1920, 1080}, {852, 480}, {852, 480}};
  return code >= 0 && code < 16 ? kTable[code] : source;
}

std::string text(Size s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

// What a viewer shows in a focus display: the whole picture at a size,
// judged (picture_check.h); or, where the view without an encoder is no
// whole picture at a size (the partial zoom's region, the non-linear zoom's
// lens), a window of the size that view's window has.
struct Expected {
  Size size;
  bool whole = true;
};

Expected deskShows(int focus, Size source) {
  return focus == 1 || focus == 2 ? Expected{source, false} : Expected{source};
}

Expected wallShows(SystemRig& rig, int focus, Size source) {
  switch (focus) {
    case 1: return {source, false};
    case 3: return {sizeOf(rig.sender().getImageCompoundBaseVideoResolution(), source)};
    default: return {source};
  }
}

// Judges the viewer's window until it shows what is expected or 20 s passed;
// prints the row and saves the window. `uncompressed`: the window's size in
// the view without an encoder (none: this is that view, taken once its size
// held for a second). True when as expected.
bool judge(SystemRig& rig, const Program& viewer, const std::string& row, Expected expected,
           std::optional<std::pair<int, int>>& uncompressed) {
  watch::PictureCheck check;
  watch::WindowBox box{};
  std::pair<int, int> lastSize{-1, -1};
  auto sizeSince = Clock::now();
  const bool reference = !expected.whole && !uncompressed;
  const auto begin = Clock::now();
  const bool right = waitUntil([&] {
    rig.layOutAgain();  // a window that grew to its picture covers its neighbour
    const auto windows = rig.screen().windowsOf(viewer.pid());
    if (windows.empty()) return false;
    box = windows.front();
    const std::pair size{box.width, box.height};
    if (size != lastSize) lastSize = size, sizeSince = Clock::now();
    if (!expected.whole) {
      // Past the desk's next status record and rebuild, the size holding.
      const bool settled = Clock::now() - begin >= 4s && Clock::now() - sizeSince >= 1s;
      return settled && (reference || size == *uncompressed);
    }
    const auto shown = rig.screen().pixels(box.window);
    check = shown ? watch::checkPicture(*shown, expected.size.width, expected.size.height)
                  : watch::PictureCheck{.fault = "window not all on the screen"};
    return check.fault.empty();
  }, 20s);
  if (reference) uncompressed = lastSize;
  rig.screenshot(viewer, row);
  std::string verdict = right ? "ok" : "FAILS: " + check.fault;
  if (!expected.whole) {
    verdict = reference ? "the view without an encoder (see its screenshot)"
              : right   ? "ok: the window of the view without an encoder"
                        : "FAILS: not the window of the view without an encoder";
    std::printf("%-30s window %4dx%-4d  %s\n", row.c_str(), box.width, box.height, verdict.c_str());
  } else {
    std::printf("%-30s window %4dx%-4d picture %4dx%-4d square %.2f grey off %3d of %3d  %s\n", row.c_str(),
                box.width, box.height, check.width, check.height, check.squareAspect, check.misplaced, check.sampled,
                verdict.c_str());
  }
  std::fflush(stdout);
  return right;
}

// The usage, on `to`.
void usage(std::FILE* to, const char* program) {
  std::fprintf(to, "usage: %s [WxH ...] (64x16 to 4096x4096, the stamp camera's sizes)\n", program);
}

}  // namespace

int main(int argc, char** argv) {
  if (helpAsked(argc, argv)) {
    usage(stdout, argv[0]);
    return 0;
  }
  // Sizes given as WxH arguments replace the sheet's own.
  std::vector<Size> sizes(std::begin(kSizes), std::end(kSizes));
  if (argc > 1) sizes.clear();
  for (int i = 1; i < argc; ++i) {
    Size s{};
    if (std::sscanf(argv[i], "%dx%d", &s.width, &s.height) != 2 || s.width < 64 || s.height < 16 || s.width > 4096 ||
        s.height > 4096) {
      usage(stderr, argv[0]);
      return 2;
    }
    sizes.push_back(s);
  }
  if (!std::getenv("VARZEL_NETNS")) {
    std::fputs("run inside tools/netns-run\n", stderr);
    return 2;
  }
  const std::string folder = std::filesystem::absolute("out/picture-sheet").string();
  SystemRig rig(folder);
  if (!rig.ready()) {
    std::fprintf(stderr, "cannot start the system (see %s)\n", folder.c_str());
    return 1;
  }
  int rows = 0, failed = 0;
  for (const Size source : sizes) {
    rig.setCameraFormat(text(source) + "@10");
    Program& sender = rig.startSender("device=Stamp Camera", {"FocusDisplayVideoResolution=Through", "FocusTransmissionOn=true"});
    const auto senderWindow = rig.waitForWindow(sender);
    if (!senderWindow || !rig.waitForSenderEngine()) {
      std::fprintf(stderr, "the sender does not start (see %s)\n", folder.c_str());
      return 1;
    }
    // The windows of the views without an encoder that show no whole picture.
    std::map<std::pair<int, bool>, std::optional<std::pair<int, int>>> uncompressed;
    const int encoders = rig.sender().getNumVideoEncoder();
    for (int encoder = 0; encoder < encoders; ++encoder) {
      const std::string name = text(rig.sender().getVideoEncoderFriendlyName(encoder));
      const std::string codec = encoder == 0 ? "none" : name.substr(7, name.find(" Video") - 7);
      rig.sender().setVideoEncoder(encoder);
      rig.sender().setFocusDisplay(0);
      waitUntil([&] { return rig.sender().getVideoEncoder() == encoder && rig.sender().getFocusDisplay() == 0; }, 10s);
      rig.layOutAgain();
      Program& desk = rig.startReceiver();
      Program& wall = rig.startMultiReceiver();
      rig.waitForWindow(desk);
      rig.waitForWindow(wall);
      waitUntil([&] { return rig.multiReceiver()._requestAddMediaReceiver("234.5.6.7"); }, 15s);
      for (int focus : {0, 1, 2, 3}) {
        // The presenter points at the picture in the blended view, and away
        // from it otherwise.
        std::optional<PointerCircle> presenter;
        if (focus == 3) {
          presenter.emplace(*senderWindow);
        } else {
          const auto [screenWidth, screenHeight] = rig.screen().screenSize();
          rig.screen().movePointer(screenWidth - 1, screenHeight - 1);
        }
        rig.sender().setFocusDisplay(focus);
        waitUntil([&] { return rig.sender().getFocusDisplay() == focus; }, 10s);
        // The desk's blended layout is built once its second picture's receiver counts frames.
        waitUntil([&] { return focus != 3 || rig.receivers().getVideoReceiverSubFrameRate() > 0; }, 15s);
        rig.layOutAgain();
        const std::string row = text(source) + "-" + codec + "-focus" + std::to_string(focus);
        for (const bool atDesk : {true, false}) {
          const Expected expected = atDesk ? deskShows(focus, source) : wallShows(rig, focus, source);
          failed += !judge(rig, atDesk ? desk : wall, row + (atDesk ? "-desk" : "-wall"), expected,
                           uncompressed[{focus, atDesk}]);
          ++rows;
        }
      }
      desk.end();
      wall.end();
    }
    sender.end();
  }
  std::printf("%d of %d views as expected\n", rows - failed, rows);
  return failed == 0 ? 0 : 1;
}
