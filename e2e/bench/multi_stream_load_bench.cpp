// Two settings files of 64 streams (the list's maximum) read in a row
// through the multi-stream proxy into the multi-stream desk, the second
// replacing every stream, as the remote control program reads them. Each run
// starts a desk of its own (the README's by-hand defaults); timed is each
// read, and after it the desk's list is read back (each query asked until it
// is answered) and compared with the file's. Run inside a private network
// namespace that loses datagrams, on an X display:
//
//   tools/netns-run --loss 10 -- tools/with-display build/gcc-o3/bin/e2e_multi_stream_load_bench [--runs N]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "system_rig.h"
#include "tessel_flat.h"

using namespace e2e;

namespace {

constexpr int kStreams = 64;

// What the proxy told the program through its UI callback.
struct Told {
  unsigned long failed = 0;
  std::vector<std::string> notApplied;
};

int told(const char* event, intptr_t datum, void* user) {
  auto& t = *static_cast<Told*>(user);
  if (std::strcmp(event, "InvokeFailed") == 0) ++t.failed;
  if (std::strcmp(event, "SettingNotApplied") == 0 && datum != 0)
    t.notApplied.emplace_back(reinterpret_cast<const char*>(datum));
  return 0;
}

// A query asked again until it is answered (at most 50 times).
template <typename Query>
auto answered(Told& t, Query query) {
  for (int attempt = 0;; ++attempt) {
    const unsigned long before = t.failed;
    auto answer = query();
    if (t.failed == before || attempt == 50) return answer;
  }
}

// The desk's streams, each query answered.
std::vector<std::string> deskStreams(Told& t) {
  const int count = answered(t, [] { return TesselGetNumMediaReceiver(); });
  std::vector<std::string> streams;
  for (int i = 0; i < count; ++i) streams.emplace_back(answered(t, [i] { return std::string(TesselGetMediaReceiverAddress(i)); }));
  return streams;
}

std::vector<std::string> writeFile(const std::string& path, int third) {
  std::vector<std::string> groups;
  std::ofstream file(path, std::ios::trunc);
  file << "[MultiReceiver]\nNumberOfMediaReceiver=" << kStreams << "\n";
  for (int i = 0; i < kStreams; ++i) {
    groups.push_back("239.1." + std::to_string(third) + "." + std::to_string(i + 1));
    file << "MediaReceiver" << i << "Address=" << groups.back() << "\n";
  }
  return groups;
}

struct Read {
  double seconds = 0;
  bool answered = false;
  bool whole = false;  // the desk shows each of the file's streams once, no other
  int shown = 0;       // of the file's streams
  std::size_t named = 0;
};

void summary(const char* what, const std::vector<Read>& reads) {
  if (reads.empty()) return;
  double sum = 0, least = reads.front().seconds, most = least;
  int trues = 0, wholes = 0;
  for (const Read& r : reads) {
    sum += r.seconds;
    least = std::min(least, r.seconds);
    most = std::max(most, r.seconds);
    trues += r.answered;
    wholes += r.whole;
  }
  std::printf("%-24s %2zu reads: %5.1f to %5.1f s, mean %5.1f s; true %d, whole %d\n", what, reads.size(), least, most,
              sum / static_cast<double>(reads.size()), trues, wholes);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 20;
  if (helpAsked(argc, argv)) {
    std::printf("usage: %s [--runs N]\nRun inside tools/netns-run --loss 10 on an X display (tools/with-display).\n",
                argv[0]);
    return 0;
  }
  if (argc == 3 && std::string(argv[1]) == "--runs") {
    runs = std::clamp(std::atoi(argv[2]), 1, 1000);
  } else if (argc != 1) {
    std::fprintf(stderr, "usage: %s [--runs N]\n", argv[0]);
    return 2;
  }
  if (!std::getenv("VARZEL_NETNS")) {
    std::fputs("run inside tools/netns-run (--loss 10)\n", stderr);
    return 2;
  }
  const std::string folder = std::filesystem::absolute("out/multi-stream-load").string();
  SystemRig rig(folder, std::string(), SystemRig::Setup::ByHand);
  if (!rig.ready()) {
    std::fprintf(stderr, "cannot start the system (see %s)\n", folder.c_str());
    return 1;
  }
  setenv("VARZEL_REGISTRY", rig.store().c_str(), 1);
  if (!TesselInitialize()) {
    std::fputs("the multi-stream proxy does not start\n", stderr);
    return 1;
  }
  Told t;
  TesselSetUICallbackFunction(&told, &t);
  const std::string files[2] = {folder + "/first.ini", folder + "/second.ini"};
  const std::vector<std::string> groups[2] = {writeFile(files[0], 3), writeFile(files[1], 4)};
  std::vector<Read> reads[2];
  std::printf("load average before: %s\n", loadAverage().c_str());
  for (int run = 1; run <= runs; ++run) {
    Program& desk = rig.startMultiReceiver();
    if (!rig.waitForWindow(desk) || !waitUntil([&] {
          const unsigned long before = t.failed;
          return TesselGetNumMediaReceiver() == 0 && t.failed == before;
        }, 20s)) {
      std::fprintf(stderr, "run %d: the desk does not answer (see %s)\n", run, folder.c_str());
      TesselShutdown();
      return 1;
    }
    std::printf("run %2d:", run);
    for (int f = 0; f < 2; ++f) {
      t.notApplied.clear();
      const auto begin = Clock::now();
      Read r;
      r.answered = TesselReadIniFile(files[f].c_str());
      r.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
      r.named = t.notApplied.size();
      const std::vector<std::string> streams = deskStreams(t);
      const std::multiset<std::string> shown(streams.begin(), streams.end());
      r.whole = shown == std::multiset<std::string>(groups[f].begin(), groups[f].end());
      r.shown = static_cast<int>(std::count_if(groups[f].begin(), groups[f].end(),
                                               [&](const std::string& g) { return shown.count(g) > 0; }));
      std::printf("  %s %5.1f s, %s, %d of %d shown, %zu streams, %zu named;", f == 0 ? "first" : "second", r.seconds,
                  r.answered ? "true" : "FALSE", r.shown, kStreams, streams.size(), r.named);
      reads[f].push_back(r);
      rig.note("run " + std::to_string(run) + " file " + std::to_string(f + 1) + " read");
    }
    std::printf("  load %s\n", loadAverage().c_str());
    std::fflush(stdout);
    // A remote quit is one-way: sent again until the desk ends.
    const bool quit = waitUntil([&] {
      TesselQuit();
      return desk.waitForExit(2s) >= 0;
    }, 30s);
    if (!quit) desk.end();
  }
  TesselShutdown();
  std::printf("%d runs, two files of %d streams in a row (load average after: %s):\n", runs, kStreams,
              loadAverage().c_str());
  summary("into an empty desk", reads[0]);
  summary("replacing every stream", reads[1]);
  return 0;
}
