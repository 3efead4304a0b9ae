// How fast the receiver follows its sender, at 640 x 480 and 25 frames per
// second from a scripted sender: from a status change on the wire to the
// first frame of the new layout rendered, and from the sender's start to
// the first picture, and how long a query waits for the engine lock while
// those layout changes rebuild the graph. Prints the figures with the
// sender's frame period.
// Run inside tools/netns-run.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "bench_usage.h"
#include "com_ptr.h"
#include "graph_interfaces.h"
#include "pellam_testing.h"
#include "vzVideoRenderFilter.h"

using namespace pellamtest;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kFramesPerSecond = 25;
constexpr int kRounds = 10;

// The size of the picture the renderer holds (a frame of that size was
// rendered), 0 x 0 before the first; nothing copied.
std::pair<int, int> shownSize(const Pellam& engine) {
  platform::com::ComPtr<IBasicVideo> video;
  IBaseFilter* renderer = engine.videoRender()->getBaseFilter();
  if (renderer->QueryInterface(IID_IBasicVideo, video.putVoid()) != S_OK || !video) return {0, 0};
  LONG size = 0;
  if (video->GetCurrentImage(&size, nullptr) != S_OK) return {0, 0};
  LONG width = 0, height = 0;
  video->GetVideoSize(&width, &height);
  return static_cast<LONG>(sizeof(BITMAPINFOHEADER)) + width * height * 3 <= size
             ? std::pair{static_cast<int>(width), static_cast<int>(height)}
             : std::pair{0, 0};
}

// Milliseconds until the renderer holds a frame of that size; -1 on time-out.
double until(const Pellam& engine, int width, int height, Clock::time_point from) {
  const bool shown = waitFor([&] { return shownSize(engine) == std::pair{width, height}; }, 10s);
  return shown ? std::chrono::duration<double, std::milli>(Clock::now() - from).count() : -1;
}

void print(const char* what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  std::printf("%-44s median %7.1f ms  max %7.1f ms  (%zu rounds; frame period %d ms)\n", what, ms[ms.size() / 2],
              ms.back(), ms.size(), 1000 / kFramesPerSecond);
}

koString group(int n) {
  char text[32];
  std::snprintf(text, sizeof text, "239.77.%d.%d", 1 + n / 200, 1 + n % 200);
  return koString(text);
}

}  // namespace

int main(int argc, char** argv) {
  if (vzbench::printedUsage(argc, argv,
                            "usage: pellam_bench\n"
                            "Run inside tools/netns-run; how fast the receiver follows its sender, on\n"
                            "standard output.\n"))
    return 0;
  if (!std::getenv("VARZEL_NETNS")) {
    std::fprintf(stderr, "run inside tools/netns-run\n");
    return 2;
  }
  if (!registerModules()) {
    std::fprintf(stderr, "the plug-in modules could not be registered\n");
    return 1;
  }

  // A status change to the first frame of the new layout: None (640 x 480)
  // and the non-linear zoom (320 x 240) in turn.
  {
    const koString g = group(0);
    ScriptedSender sender(g, kFramesPerSecond);
    sender.setMain(Picture::coordinates(640, 480));
    sender.setPointer(std::pair{0.5f, 0.5f});
    sender.start();
    Engine engine(testOptions(g));
    if (!engine.started()) return 1;
    sender.announce(status(0, g));
    if (until(*engine, 640, 480, Clock::now()) < 0) return 1;
    // A query every millisecond meanwhile, as a remote panel or the host's
    // ticks ask.
    std::atomic<bool> asking{true};
    std::vector<double> waits;
    std::thread query([&] {
      while (asking) {
        const auto at = Clock::now();
        engine->getValid();
        waits.push_back(std::chrono::duration<double, std::milli>(Clock::now() - at).count());
        std::this_thread::sleep_for(1ms);
      }
    });
    std::vector<double> change;
    for (int i = 0; i < kRounds; ++i) {
      const bool zoom = i % 2 == 0;
      const auto at = Clock::now();
      sender.announce(status(zoom ? 2 : 0, g));
      const double ms = until(*engine, zoom ? 320 : 640, zoom ? 240 : 480, at);
      if (ms < 0) break;
      change.push_back(ms);
    }
    asking = false;
    query.join();
    if (change.size() < kRounds) return 1;
    print("status change -> first frame of the new layout", change);
    print("query during those rebuilds: lock wait", waits);
  }

  // The sender's start to the first picture, each round on a group of its
  // own with a receiver already listening.
  std::vector<double> first;
  for (int i = 0; i < kRounds / 2; ++i) {
    const koString g = group(1 + i);
    Engine engine(testOptions(g));
    if (!engine.started()) return 1;
    ScriptedSender sender(g, kFramesPerSecond);
    sender.setMain(Picture::coordinates(640, 480));
    const auto at = Clock::now();
    sender.start();
    sender.announce(status(0, g));
    const double ms = until(*engine, 640, 480, at);
    if (ms < 0) return 1;
    first.push_back(ms);
  }
  print("sender start -> first picture", first);
  return 0;
}
