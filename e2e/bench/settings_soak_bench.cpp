// Memory through a long run of setting changes, on a machine set up as the
// README's by-hand section says: the sender host with the digital clock, two
// receiver desks and a multi-stream desk on the sender's group, and a script
// that changes a random sender setting every 2 to 4 s through the sender's
// proxy library, as a presenter trying the menus does (focus displays,
// picture sizes, encoders, rates, captions, sources). Every `--every`
// seconds the script puts the setting the sender started with back, waits
// `--settle` seconds once the sender answers it, and takes every program's
// resident memory there, and the private part of it (anonymous and shared
// memory: what the program allocated, not the code of its libraries): after
// any number of changes each program should hold what the same setting takes
// after a fresh start. (Libraries a program loads for an encoder or decoder
// it meets stay loaded: their code pages count in its resident memory.) Each
// receiver is alive when it still runs; what it drew meanwhile is counted
// too. Run inside a private network namespace on an X display
// (e2e/bench/settings-soak does both):
//
//   e2e_settings_soak_bench [--seconds S] [--every S] [--settle S] [--sample S] [--seed N]
//
// Defaults: 2700 s, the fixed setting every 900 s, 30 s to settle, memory
// sampled every 10 s (out/settings-soak/samples.csv), changes in
// out/settings-soak/changes.txt. Exit code 1 when a program ended, or held
// more than kFewMiB of private memory above its first figure at a later one.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "orrin_flat.h"
#include "system_rig.h"

using namespace e2e;

namespace {

constexpr long kFewMiB = 8;
constexpr const char* kGroup = "234.5.6.7";
// The rates of orrinpanel's menus (binary units), "unlimited" last.
constexpr int kRates[] = {102400, 307200, 1048576, 10485760, 31457280, 104857600, 1073741824};
constexpr int kResolutions = 17;  // the size table, "keep the input size" last
constexpr int kFocusDisplays = 4;

struct Options {
  int seconds = 2700, every = 900, settle = 30, sample = 10;
  unsigned seed = 0;
};

bool parse(int argc, char** argv, Options* o) {
  o->seed = static_cast<unsigned>(std::random_device{}());
  for (int i = 1; i < argc; i += 2) {
    if (i + 1 >= argc) return false;
    const std::string a = argv[i];
    const int value = std::max(1, std::atoi(argv[i + 1]));
    if (a == "--seconds") o->seconds = value;
    else if (a == "--every") o->every = value;
    else if (a == "--settle") o->settle = value;
    else if (a == "--sample") o->sample = value;
    else if (a == "--seed") o->seed = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
    else return false;
  }
  o->settle = std::min(o->settle, o->every);
  return true;
}

// What the script changes, as the sender answers it now.
struct Setting {
  int focusDisplay, resolution, partialSource, partialOutput, bulgelensOutput, compoundBase, compoundAdditional;
  int videoEncoder, audioEncoder, videoSource, mainRate, subRate, audioRate;
  bool captionOn;
  std::string caption;

  static Setting read() {
    return {OrrinGetFocusDisplay(),
            OrrinGetVideoResolution(),
            OrrinGetPartialZoomSourceVideoResolution(),
            OrrinGetPartialZoomOutputVideoResolution(),
            OrrinGetBulgelensOutputVideoResolution(),
            OrrinGetImageCompoundBaseVideoResolution(),
            OrrinGetImageCompoundAdditionalVideoResolution(),
            OrrinGetVideoEncoder(),
            OrrinGetAudioEncoder(),
            OrrinGetVideoSource(),
            OrrinGetVideoSenderMainMaxTransmissionRate(),
            OrrinGetVideoSenderSubMaxTransmissionRate(),
            OrrinGetAudioSenderMaxTransmissionRate(),
            OrrinGetCaptionOn(),
            OrrinGetCaption()};
  }

  // Each setter does nothing for an unchanged value.
  void apply() const {
    OrrinSetVideoSource(videoSource);
    OrrinSetVideoEncoder(videoEncoder);
    OrrinSetAudioEncoder(audioEncoder);
    OrrinSetVideoResolution(resolution);
    OrrinSetPartialZoomSourceVideoResolution(partialSource);
    OrrinSetPartialZoomOutputVideoResolution(partialOutput);
    OrrinSetBulgelensOutputVideoResolution(bulgelensOutput);
    OrrinSetImageCompoundBaseVideoResolution(compoundBase);
    OrrinSetImageCompoundAdditionalVideoResolution(compoundAdditional);
    OrrinSetVideoSenderMainMaxTransmissionRate(mainRate);
    OrrinSetVideoSenderSubMaxTransmissionRate(subRate);
    OrrinSetAudioSenderMaxTransmissionRate(audioRate);
    OrrinSetCaption(caption.c_str());
    OrrinSetCaptionOn(captionOn);
    OrrinSetFocusDisplay(focusDisplay);
    OrrinComputeVideoWindow();
  }

  bool operator==(const Setting&) const = default;

  // The names of the fields that differ from `other`.
  std::string differences(const Setting& other) const {
    std::string d;
    const auto field = [&](const char* name, bool same) {
      if (!same) d += std::string(d.empty() ? "" : ", ") + name;
    };
    field("focus display", focusDisplay == other.focusDisplay);
    field("picture size", resolution == other.resolution);
    field("partial zoom source size", partialSource == other.partialSource);
    field("partial zoom output size", partialOutput == other.partialOutput);
    field("non-linear zoom size", bulgelensOutput == other.bulgelensOutput);
    field("blended base size", compoundBase == other.compoundBase);
    field("blended focus size", compoundAdditional == other.compoundAdditional);
    field("video encoder", videoEncoder == other.videoEncoder);
    field("audio encoder", audioEncoder == other.audioEncoder);
    field("video source", videoSource == other.videoSource);
    field("main video rate", mainRate == other.mainRate);
    field("second video rate", subRate == other.subRate);
    field("audio rate", audioRate == other.audioRate);
    field("caption switch", captionOn == other.captionOn);
    field("caption", caption == other.caption);
    return d;
  }
};

struct Change {
  const char* what;
  std::function<std::string(std::mt19937&)> make;  // makes the change; its value as text
};

int pick(std::mt19937& random, int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); }

std::vector<Change> changes() {
  const auto resolution = [](void (*set)(int)) {
    return [set](std::mt19937& r) {
      const int v = pick(r, kResolutions);
      set(v);
      OrrinComputeVideoWindow();
      return std::to_string(v);
    };
  };
  const auto listed = [](int (*count)(), void (*set)(int)) {
    return [count, set](std::mt19937& r) {
      const int n = count();
      if (n <= 0) return std::string("none listed");
      const int v = pick(r, n);
      set(v);
      return std::to_string(v);
    };
  };
  const auto rate = [](void (*set)(int)) {
    return [set](std::mt19937& r) {
      const int v = kRates[pick(r, static_cast<int>(std::size(kRates)))];
      set(v);
      return std::to_string(v);
    };
  };
  return {
      {"focus display", [](std::mt19937& r) {
         const int v = pick(r, kFocusDisplays);
         OrrinSetFocusDisplay(v);
         return std::to_string(v);
       }},
      {"picture size", resolution(OrrinSetVideoResolution)},
      {"partial zoom source size", resolution(OrrinSetPartialZoomSourceVideoResolution)},
      {"partial zoom output size", resolution(OrrinSetPartialZoomOutputVideoResolution)},
      {"non-linear zoom size", resolution(OrrinSetBulgelensOutputVideoResolution)},
      {"blended base size", resolution(OrrinSetImageCompoundBaseVideoResolution)},
      {"blended focus size", resolution(OrrinSetImageCompoundAdditionalVideoResolution)},
      {"video encoder", listed(OrrinGetNumVideoEncoder, OrrinSetVideoEncoder)},
      {"audio encoder", listed(OrrinGetNumAudioEncoder, OrrinSetAudioEncoder)},
      {"video source", listed(OrrinGetNumVideoSources, OrrinSetVideoSource)},
      {"main video rate", rate(OrrinSetVideoSenderMainMaxTransmissionRate)},
      {"second video rate", rate(OrrinSetVideoSenderSubMaxTransmissionRate)},
      {"audio rate", rate(OrrinSetAudioSenderMaxTransmissionRate)},
      {"caption", [](std::mt19937& r) {
         std::string text = "caption " + std::to_string(r());
         text.resize(std::min<std::size_t>(text.size(), 62));
         OrrinSetCaption(text.c_str());
         const bool on = pick(r, 4) != 0;
         OrrinSetCaptionOn(on);
         std::string said = on ? "on: " : "off: ";
         said += text;
         return said;
       }},
  };
}

// The private part of a process's resident memory in KiB (anonymous and
// shared memory), -1 once it is gone.
long privateKiB(pid_t pid) {
  const long anonymous = memoryKiB(pid, "RssAnon:"), shared = memoryKiB(pid, "RssShmem:");
  return anonymous < 0 || shared < 0 ? -1 : anonymous + shared;
}

// Calls of the sender's proxy that got no answer ("InvokeFailed" to its UI callback).
unsigned long unanswered = 0;
int countUnanswered(const char* event, intptr_t, void*) {
  if (std::strcmp(event, "InvokeFailed") == 0) ++unanswered;
  return 0;
}

double secondsSince(Clock::time_point begin) {
  return std::chrono::duration<double>(Clock::now() - begin).count();
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  constexpr char kUsage[] =
      "usage: e2e_settings_soak_bench [--seconds S] [--every S] [--settle S] [--sample S] [--seed N]\n";
  if (helpAsked(argc, argv)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (!parse(argc, argv, &o)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (!std::getenv("VARZEL_NETNS")) {
    std::fputs("run inside tools/netns-run (e2e/bench/settings-soak does)\n", stderr);
    return 2;
  }
  const std::string out = std::filesystem::absolute("out/settings-soak").string();
  SystemRig rig(out + "/run", std::string(), SystemRig::Setup::ByHand);
  if (!rig.ready()) {
    std::fprintf(stderr, "cannot start the system (see %s/run)\n", out.c_str());
    return 1;
  }
  Program& sender = rig.startHost({"--source", "clock"});
  if (!rig.waitForWindow(sender) || !rig.waitForSenderEngine()) {
    std::fputs("the sender does not start\n", stderr);
    return 1;
  }
  std::vector<Program*> programs{&sender};
  for (int i = 0; i < 2; ++i) programs.push_back(&rig.startReceiver());
  programs.push_back(&rig.startMultiReceiver());
  for (Program* p : programs) rig.waitForWindow(*p);
  // Under loss the request or its reply may be lost: asked again until the desk lists the stream.
  bool listed = false;
  for (int i = 0; i < 6 && !listed; ++i) {
    rig.multiReceiver()._requestAddMediaReceiver(kGroup);
    listed = waitUntil([&] { return rig.multiReceiver().getNumMediaReceiver() >= 1; }, 5s);
  }
  if (!listed) {
    std::fputs("the multi-stream desk does not take the sender's group\n", stderr);
    return 1;
  }
  // The proxy finds the sender's group in the store the programs share.
  setenv("VARZEL_REGISTRY", rig.store().c_str(), 1);
  if (!OrrinInitialize()) {
    std::fputs("the sender's proxy does not start\n", stderr);
    return 1;
  }
  // Under loss a query may go unanswered (and read 0): read until every query
  // of a read was answered.
  OrrinSetUICallbackFunction(&countUnanswered, nullptr);
  Setting fixed{};
  for (int i = 0; i < 20; ++i) {
    const unsigned long before = unanswered;
    fixed = Setting::read();
    if (unanswered == before) break;
  }
  std::printf("the fixed setting: focus display %d, picture size %d, video encoder %d, video source %d, "
              "main video rate %d, caption %s\n",
              fixed.focusDisplay, fixed.resolution, fixed.videoEncoder, fixed.videoSource, fixed.mainRate,
              fixed.captionOn ? "on" : "off");
  const std::vector<Change> all = changes();
  std::mt19937 random(o.seed);
  std::ofstream csv(out + "/samples.csv"), log(out + "/changes.txt");
  csv << "seconds,phase";
  for (Program* p : programs) csv << "," << p->name() << "_rss_kib," << p->name() << "_private_kib";
  csv << "\n";
  const std::vector<Program*> receivers(programs.begin() + 1, programs.end());

  struct Point {
    int at = 0;
    std::vector<long> rss, own;      // KiB, -1 once ended: resident, and its private part
    std::vector<long long> drew;     // frames each receiver drew while the setting settled
    bool setting = false;            // the sender answered the fixed setting
  };
  std::vector<Point> points;
  const auto begin = Clock::now();
  auto nextSample = begin;
  bool allAlive = true;
  const auto sampleUntil = [&](Clock::time_point until, const char* phase) {
    while (Clock::now() < until) {
      std::this_thread::sleep_until(std::min(until, nextSample));
      if (Clock::now() < nextSample) continue;
      nextSample += std::chrono::seconds(o.sample);
      csv << static_cast<long>(secondsSince(begin)) << "," << phase;
      for (Program* p : programs) csv << "," << memoryKiB(p->pid(), "VmRSS:") << "," << privateKiB(p->pid());
      csv << std::endl;
    }
  };
  int made = 0;
  for (int at = 0; at <= o.seconds && allAlive; at += o.every) {
    // Random changes up to the fixed point's settling.
    const auto settleFrom = begin + std::chrono::seconds(std::max(0, at - o.settle));
    while (Clock::now() + 4s < settleFrom) {
      const Change& c = all[static_cast<std::size_t>(pick(random, static_cast<int>(all.size())))];
      const std::string value = c.make(random);
      log << static_cast<long>(secondsSince(begin)) << " s  " << c.what << " " << value << std::endl;
      ++made;
      sampleUntil(Clock::now() + std::chrono::milliseconds(2000 + pick(random, 2001)), "changing");
    }
    sampleUntil(settleFrom, "changing");
    // The fixed setting, settled: the receivers rebuild to it and show it.
    // The sender carries a setter out after the call returns (a rebuild may
    // take a while), and under loss a call may be lost: the setting is sent
    // again every 5 s until the sender answers it, for up to 30 s.
    Point point;
    point.at = at;
    std::string differs;
    const auto applied = Clock::now();
    for (int i = 0; !point.setting && Clock::now() - applied < 30s; ++i) {
      if (i % 10 == 0) fixed.apply();
      std::this_thread::sleep_for(500ms);
      const Setting now = Setting::read();
      point.setting = now == fixed;
      differs = now.differences(fixed);
    }
    log << static_cast<long>(secondsSince(begin)) << " s  the fixed setting" << std::endl;
    // Settled from when the sender answered it.
    const auto answered = Clock::now();
    sampleUntil(answered + std::chrono::seconds(o.settle) / 2, "fixed");
    std::vector<std::uint64_t> before;
    for (Program* p : receivers) before.push_back(rig.framesDrawn(*p).value_or(0));
    sampleUntil(answered + std::chrono::seconds(o.settle), "fixed");
    for (std::size_t i = 0; i < receivers.size(); ++i)
      point.drew.push_back(static_cast<long long>(rig.framesDrawn(*receivers[i]).value_or(0) - before[i]));
    for (Program* p : programs) {
      point.rss.push_back(memoryKiB(p->pid(), "VmRSS:"));
      point.own.push_back(privateKiB(p->pid()));
      allAlive = allAlive && point.rss.back() > 0;
    }
    rig.note("fixed setting at " + std::to_string(at) + " s");
    std::printf("%5d s: fixed setting%s;", at, point.setting ? "" : (" (NOT answered: " + differs + ")").c_str());
    for (std::size_t i = 0; i < programs.size(); ++i)
      std::printf(" %s %.1f (%.1f) MiB", programs[i]->name().c_str(), point.rss[i] / 1024.0, point.own[i] / 1024.0);
    std::printf("\n");
    std::fflush(stdout);
    points.push_back(point);
  }

  std::printf("\nSetting changes: %d over %.0f s (seed %u), the fixed setting every %d s, %d s to settle (%s)\n", made,
              secondsSince(begin), o.seed, o.every, o.settle, out.c_str());
  std::printf("resident memory (its private part), MiB:\n%-16s", "program");
  for (const Point& p : points) std::printf(" %13d s", p.at);
  std::printf("  %s\n", "last - first");
  int failures = allAlive ? 0 : 1;
  for (std::size_t i = 0; i < programs.size(); ++i) {
    std::printf("%-16s", programs[i]->name().c_str());
    long worst = 0;
    bool ended = false;
    for (const Point& p : points) {
      std::printf(" %6.1f (%5.1f)", p.rss[i] / 1024.0, p.own[i] / 1024.0);
      ended = ended || p.rss[i] <= 0 || p.own[i] < 0;
      worst = std::max(worst, p.own[i] - points.front().own[i]);
    }
    const bool ok = !ended && worst <= kFewMiB * 1024;
    failures += ok ? 0 : 1;
    std::printf("  %+6.1f (%+5.1f)  %s\n", (points.back().rss[i] - points.front().rss[i]) / 1024.0,
                (points.back().own[i] - points.front().own[i]) / 1024.0, ended ? "ENDED" : ok ? "ok" : "GREW");
  }
  std::printf("%-16s", "frames drawn");
  for (const Point& p : points) {
    std::string drew;
    for (long long n : p.drew) {
      if (!drew.empty()) drew += "/";
      drew += std::to_string(n);
    }
    std::printf(" %10s", drew.c_str());
  }
  std::printf("  (each receiver over the last %d s of each settling)\n", o.settle / 2);
  OrrinShutdown();
  rig.multiReceiver().quit();
  rig.receivers().quit();
  rig.sender().quit();
  for (Program* p : programs) p->waitForExit(std::chrono::seconds(20));
  return failures ? 1 : 0;
}
