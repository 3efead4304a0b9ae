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
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "system_rig.h"

using namespace e2e;

int main(int argc, char** argv) {
  int runs = 5;
  if (argc == 3 && std::string(argv[1]) == "--runs") runs = std::clamp(std::atoi(argv[2]), 1, 100);
  else if (argc != 1) {
    std::fputs("usage: e2e_first_picture_bench [--runs N]\n", stderr);
    return 2;
  }
  if (!std::getenv("VARZEL_NETNS")) {
    std::fputs("run inside tools/netns-run\n", stderr);
    return 2;
  }
  const std::string folder = std::filesystem::absolute("out/first-picture").string();
  SystemRig rig(folder, {}, SystemRig::Setup::ByHand);
  if (!rig.ready()) {
    std::fprintf(stderr, "cannot start the system (see %s)\n", folder.c_str());
    return 1;
  }
  Program& sender = rig.startHost({"--source", "clock"});
  if (!rig.waitForWindow(sender) || !rig.waitForSenderEngine()) {
    std::fputs("the sender does not start\n", stderr);
    return 1;
  }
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
