// Time from starting a receiver desk to its first picture, on a machine set
// up as the README's by-hand section says: the sender host with the digital
// clock and its own defaults, no sound source. Each run starts a fresh
// `pellamdesk` while the sender runs and times until the desk's window shows
// the sender's picture (read back from both windows' pixels). Run inside a
// private network namespace on an X display:
//
//   tools/netns-run -- tools/with-display build/gcc-o3/bin/e2e_first_picture_bench [--runs N]
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "system_rig.h"

using namespace e2e;

int main(int argc, char** argv) {
  int exitCode = 0;
  ByHandBench bench = startByHandBench(argc, argv, "first-picture", "runs", 5, 100, &exitCode);
  if (!bench.rig) return exitCode;
  SystemRig& rig = *bench.rig;
  Program& sender = *bench.sender;
  const int runs = bench.count;
  const std::string& folder = rig.folder();
  std::vector<double> seconds;
  for (int i = 0; i < runs; ++i) {
    const auto begin = Clock::now();
    Program& desk = rig.startReceiver();
    const bool shown = waitUntil([&] { return rig.showsSendersPicture(sender, desk); }, 60s);
    const double s = std::chrono::duration<double>(Clock::now() - begin).count();
    if (!shown) {
      std::fprintf(stderr, "run %d: no picture within 60 s (see %s)\n", i + 1, folder.c_str());
      return 1;
    }
    std::printf("run %d: first picture after %.2f s\n", i + 1, s);
    seconds.push_back(s);
    desk.end();
  }
  std::sort(seconds.begin(), seconds.end());
  std::printf("desk start to first picture, %d runs: min %.2f s, median %.2f s, max %.2f s\n", runs, seconds.front(),
              seconds[seconds.size() / 2], seconds.back());
  return 0;
}
