// How long the multi-stream receiver keeps its callers waiting while its
// streams change: 4 streams of raw 640 x 480 pictures at 25 frames/s, each
// sender switching size in turn (every switch a rebuild of that stream's
// graph), then each stream removed and added again while it receives. A
// thread asks the engine every 2 ms, as the host's ticks and remote callers
// do: the number of streams (the engine lock alone), a stream's window size
// (its graph too) and its reception (its receiver filter). Prints the worst
// and the 99th percentile answer of each kind in each phase, and how long the
// host's removals and additions took. An uncontended mutex taken the same
// way shows what the machine's own scheduling costs.
//
// Run inside tools/netns-run, with a display for the renderers' windows
// (tools/with-display):
//
//   tessel_lock_bench [rounds, default 3]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Tessel.h"
#include "bench_usage.h"
#include "runtime.h"
#include "stream_sender.h"
#include "tessel_testing.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using tesseltest::StreamSender;

constexpr int kStreams = 4;

std::string group(int n) { return "239.78.0." + std::to_string(n + 1); }

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The answer times of one kind of query in the current phase.
class Times {
 public:
  void add(Clock::duration d) {
    std::lock_guard<std::mutex> guard(_mutex);
    _times.push_back(d);
  }
  // "worst / 99th percentile" in ms, and clears.
  std::string take() {
    std::lock_guard<std::mutex> guard(_mutex);
    if (_times.empty()) return "-";
    std::sort(_times.begin(), _times.end());
    const Clock::duration worst = _times.back();
    const Clock::duration p99 = _times[_times.size() * 99 / 100];
    char text[64];
    std::snprintf(text, sizeof text, "%7.1f / %5.1f", ms(worst), ms(p99));
    _times.clear();
    return text;
  }

 private:
  std::mutex _mutex;
  std::vector<Clock::duration> _times;
};

template <typename Query>
void timed(Times& times, Query query) {
  const Clock::time_point asked = Clock::now();
  query();
  times.add(Clock::now() - asked);
}

}  // namespace

int main(int argc, char** argv) {
  if (vzbench::printedUsage(argc, argv,
                            "usage: tessel_lock_bench [rounds, default 3]\n"
                            "Run inside tools/netns-run on an X display (tools/with-display).\n"))
    return 0;
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  if (!tesseltest::registerModules()) {
    std::fprintf(stderr, "no settings store with the modules\n");
    return 1;
  }
  CoInitialize(nullptr);
  std::vector<std::unique_ptr<StreamSender>> senders;
  for (int n = 0; n < kStreams; ++n) {
    StreamSender::Options options;
    options.group = group(n).c_str();
    options.resolution = 6;
    options.frameRate = 25;
    senders.push_back(std::make_unique<StreamSender>(options));
    if (!senders.back()->start()) {
      std::fprintf(stderr, "sender: %s\n", senders.back()->error().c_str());
      return 1;
    }
  }
  koObjectPtr<Tessel> engine = new Tessel;
  if (!engine->initialize()) return 1;
  for (int n = 0; n < kStreams; ++n) engine->addMediaReceiver(group(n).c_str());
  tesseltest::waitFor([&] {
    for (int n = 0; n < kStreams; ++n)
      if (!engine->getMediaReceiverValid(n)) return false;
    return true;
  });

  Times count, size, reception, control;
  std::atomic<bool> asking{true};
  std::mutex idle;  // nobody else takes it: what the machine alone costs
  std::thread asker([&] {
    for (int i = 0; asking; ++i) {
      const int index = i % kStreams;
      timed(count, [&] { engine->getNumMediaReceiver(); });
      timed(size, [&] {
        int w = 0, h = 0;
        engine->getMediaReceiverVideoSize(index, w, h);
      });
      timed(reception, [&] { engine->getMediaReceiverStreaming(index); });
      timed(control, [&] { std::lock_guard<std::mutex> alone(idle); });
      std::this_thread::sleep_for(2ms);
    }
  });

  std::printf("%-24s %-16s %-16s %-16s %-16s %s\n", "phase (ms: worst / p99)", "stream count", "window size",
              "reception", "uncontended", "host's call");
  auto report = [&](const char* phase, const std::string& host) {
    std::printf("%-24s %-16s %-16s %-16s %-16s %s\n", phase, count.take().c_str(), size.take().c_str(),
                reception.take().c_str(), control.take().c_str(), host.c_str());
  };
  std::this_thread::sleep_for(1s);
  report("receiving", "-");
  for (int round = 0; round < rounds; ++round) {
    for (int n = 0; n < kStreams; ++n) {
      senders[static_cast<size_t>(n)]->setResolution(round % 2 ? 6 : 4);
      std::this_thread::sleep_for(1s);
    }
    report("rebuilds", "-");
    Clock::duration removal{}, addition{};
    for (int n = 0; n < kStreams; ++n) {
      Clock::time_point start = Clock::now();
      engine->removeMediaReceiver(0);
      removal = std::max(removal, Clock::now() - start);
      start = Clock::now();
      engine->addMediaReceiver(group(n).c_str());
      addition = std::max(addition, Clock::now() - start);
      std::this_thread::sleep_for(700ms);
    }
    char host[96];
    std::snprintf(host, sizeof host, "remove %.1f, add %.1f", ms(removal), ms(addition));
    report("removals and additions", host);
  }
  asking = false;
  asker.join();
  const Clock::time_point start = Clock::now();
  engine->shutdown();
  std::printf("shutdown of %d streams: %.1f ms\n", kStreams, ms(Clock::now() - start));
  engine = nullptr;
  senders.clear();
  CoUninitialize();
  return 0;
}
