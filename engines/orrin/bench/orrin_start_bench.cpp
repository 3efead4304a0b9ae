// The sender engine's start and rebuild against the same graph built by hand
// through Graphery, with the same filters, group, ports and rates:
//   start: from OrrinInitialize (or the first wrapper made) until the first
//     main-video message arrives at a receiving Influx, which a thread of its
//     own waits for (the engine opens its remote control after its graph
//     runs); beside it, when the start returned;
//   rebuild: one focus display change at 640 x 480 (stop, tear down, build,
//     start) against stopping, emptying and rebuilding the graph by hand.
// Prints the median of the runs in milliseconds with the process CPU time of
// the same span. Run inside tools/netns-run.
//
//   orrin_start_bench [runs]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <vector>

#include "bench_usage.h"
#include "orrin_library.h"
#include "orrin_testing.h"
#include "runtime.h"
#include "vzFilterEnumerator.h"
#include "vzGraphManager.h"
#include "vzInfPinTeeFilter.h"
#include "vzLoudmeterFilter.h"
#include "vzOutfluxFilter.h"
#include "vzReshaperFilter.h"
#include "vzStillPictureFilter.h"
#include "vzVideoRenderFilter.h"
#include "wire_protocol.h"

using namespace orrintest;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kGroup = "234.5.6.7";  // where an engine starts
constexpr unsigned kRate = 200'000'000;      // as useTestRates

double cpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

struct Span {
  double wallMs = 0;
  double cpuMs = 0;
};

// Measures `work` (which returns false on failure).
template <typename Work>
bool measure(Span& span, Work work) {
  const double cpu = cpuMs();
  const auto start = Clock::now();
  const bool ok = work();
  span.wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  span.cpuMs = cpuMs() - cpu;
  return ok;
}

// Measures `start` (which returns false on failure) until the probe's first
// message; `returnedMs` is when `start` returned.
template <typename Start>
bool measureFirstMessage(Probe& probe, Span& span, double& returnedMs, Start start) {
  const double cpu = cpuMs();
  const auto begin = Clock::now();
  auto arrived = std::async(std::launch::async, [&] {
    const bool ok = probe.waitForStream(std::chrono::seconds(10));
    span.wallMs = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    span.cpuMs = cpuMs() - cpu;
    return ok;
  });
  const bool started = start();
  returnedMs = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
  return arrived.get() && started;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

Span median(std::vector<Span> spans) {
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.wallMs < b.wallMs; });
  return spans.empty() ? Span{} : spans[spans.size() / 2];
}

// The engine's None layout on the still picture and the test tone, by hand.
class HandGraph {
 public:
  HandGraph() : _graph(new vzGraphManager(nullptr, nullptr, nullptr, nullptr)) { _graph->initialize(false); }
  ~HandGraph() {
    _graph->stop();
    _graph->removeAllFilters();
    _graph->shutdown();
  }

  // Makes the filters as the engine would (one sender per stream).
  void make() {
    _picture = new vzStillPictureFilter("StillPictureFilter");
    _picture->setOutputVideoResolution(4);
    _reshaper = new vzReshaperFilter("Reshaperform(Main)");
    _reshaper->setOutputVideoResolution(16);
    _reshaper->setInputVideoColor(3);
    _render = new vzVideoRenderFilter("VideoRender");
    _video = sender("VideoSender(Main)", engines::MainVideoPort);
    _audio = sender("AudioSender", engines::AudioPort);
    _loudmeter = new vzLoudmeterFilter("Loudmeter");
    koObjectPtr<vzFilterEnumerator> devices(new vzFilterEnumerator(vzFilterEnumerator::AudioInputDeviceCategory));
    devices->nextFilter(_tone);
  }

  bool build() {
    _tee = new vzInfPinTeeFilter("Video InfPinTee");
    for (const vzFilter* f : {static_cast<vzFilter*>(_picture.get()), static_cast<vzFilter*>(_reshaper.get()),
                              static_cast<vzFilter*>(_tee.get()), static_cast<vzFilter*>(_video.get()),
                              static_cast<vzFilter*>(_render.get()), _tone.get(),
                              static_cast<vzFilter*>(_loudmeter.get()), static_cast<vzFilter*>(_audio.get())})
      _graph->addFilter(f);
    return _graph->connectFilterIndirect(_picture, 0, _reshaper, 0) &&
           _graph->connectFilterDirect(_reshaper, 0, _tee, 0) && _graph->connectFilterDirect(_tee, 0, _video, 0) &&
           _graph->connectFilterIndirect(_tee, 1, _render, 0) &&
           _graph->connectFilterIndirect(_tone, 0, _loudmeter, 0) &&
           _graph->connectFilterDirect(_loudmeter, 0, _audio, 0) && _graph->start();
  }

  bool rebuild() {
    _graph->stop();
    _graph->removeAllFilters();
    return build();
  }

  vzReshaperFilter* reshaper() { return _reshaper; }

 private:
  koObjectPtr<vzOutfluxFilter> sender(const char* name, unsigned short port) {
    koObjectPtr<vzOutfluxFilter> s(new vzOutfluxFilter(name));
    s->setAddress(kGroup);
    s->setPort(port);
    s->setTimeToLive(1);
    s->setMaximumTransmissionRate(kRate);
    s->setMaximumPacketSize(1024);
    return s;
  }

  koObjectPtr<vzGraphManager> _graph;
  koObjectPtr<vzStillPictureFilter> _picture;
  koObjectPtr<vzReshaperFilter> _reshaper;
  koObjectPtr<vzInfPinTeeFilter> _tee;
  koObjectPtr<vzVideoRenderFilter> _render;
  koObjectPtr<vzOutfluxFilter> _video;
  koObjectPtr<vzOutfluxFilter> _audio;
  koObjectPtr<vzLoudmeterFilter> _loudmeter;
  koObjectPtr<vzFilter> _tone;
};

void report(const char* what, const Span& engine, const Span& hand, double goalMs, int runs) {
  std::printf("%-46s engine %7.1f ms (cpu %7.1f ms)   by hand %7.1f ms (cpu %7.1f ms)   goal < %.0f ms  %s  [median of %d]\n",
              what, engine.wallMs, engine.cpuMs, hand.wallMs, hand.cpuMs, goalMs,
              engine.wallMs < goalMs ? "met" : "MISSED", runs);
}

}  // namespace

int main(int argc, char** argv) {
  if (vzbench::printedUsage(argc, argv,
                            "usage: orrin_start_bench [runs]\n"
                            "Run inside tools/netns-run; medians in milliseconds on standard output.\n"))
    return 0;
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  if (const int failed = prepareBenchmark()) return failed;
  setenv("VARZEL_MESSAGEBOX_ANSWER", "Ignore", 1);
  CoInitialize(nullptr);

  std::vector<Span> engineStart, handStart, engineRebuild, engineRebuildZoom, handRebuild;
  std::vector<double> engineReturned, handReturned;
  for (int i = 0; i < runs; ++i) {
    Probe probe(kGroup, MainVideo);
    Span span;
    double returned = 0;
    if (!measureFirstMessage(probe, span, returned, [] { return OrrinInitialize(0); })) {
      std::fprintf(stderr, "the engine did not start sending\n");
      return 1;
    }
    engineStart.push_back(span);
    engineReturned.push_back(returned);
    // 640 x 480, then focus display changes.
    koObjectPtr<Orrin> engine = orrin::engine();
    engine->setVideoResolution(6);
    for (int j = 0; j < 2; ++j) {
      measure(span, [&] {
        engine->setFocusDisplay(j % 2 == 0 ? 2 : 0);
        return engine->getValid();
      });
      (j % 2 == 0 ? engineRebuildZoom : engineRebuild).push_back(span);
    }
    engine = nullptr;
    OrrinShutdown();
  }
  for (int i = 0; i < runs; ++i) {
    Probe probe(kGroup, MainVideo);
    Span span;
    double returned = 0;
    HandGraph* hand = nullptr;
    if (!measureFirstMessage(probe, span, returned, [&] {
          hand = new HandGraph;
          hand->make();
          return hand->build();
        })) {
      std::fprintf(stderr, "the graph built by hand did not send\n");
      return 1;
    }
    handStart.push_back(span);
    handReturned.push_back(returned);
    hand->reshaper()->setOutputVideoResolution(6);
    for (int j = 0; j < 2; ++j) {
      measure(span, [&] { return hand->rebuild(); });
      handRebuild.push_back(span);
    }
    delete hand;
  }
  report("start to the first main-video message", median(engineStart), median(handStart), 1000, runs);
  std::printf("%-46s engine %7.1f ms                  by hand %7.1f ms\n", "start returned", median(engineReturned),
              median(handReturned));
  // Into None, the same graph as by hand; into Bulgelens adds the focus
  // frame, its pointer receiver and the pointer sender.
  report("rebuild, focus display to None, 640x480", median(engineRebuild), median(handRebuild), 300,
         static_cast<int>(engineRebuild.size()));
  report("rebuild, focus display to Bulgelens, 640x480", median(engineRebuildZoom), median(handRebuild), 300,
         static_cast<int>(engineRebuildZoom.size()));
  CoUninitialize();
  return 0;
}
