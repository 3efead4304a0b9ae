// Time from a remote focus display change to the queries that follow it, on
// a machine set up as the README's by-hand section says: the sender host
// with the digital clock and its own defaults (channel rate included), the
// change made through the sender's proxy library as a remote control
// program makes it. Each change is followed at once by queries of the focus
// display, back to back; timed are the change's own call, the first query's
// answer (whatever it says) and the first answer that names the new display.
// The changes cycle through the four displays, a second apart. Run inside a
// private network namespace on an X display:
//
//   tools/netns-run -- tools/with-display build/gcc-o3/bin/e2e_focus_change_bench [--changes N]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "orrin_flat.h"
#include "system_rig.h"

using namespace e2e;

namespace {

double msSince(Clock::time_point begin) {
  return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}

struct Figures {
  std::vector<double> ms;
  void print(const char* what) {
    std::sort(ms.begin(), ms.end());
    std::printf("%-34s p50 %7.1f ms, worst %7.1f ms\n", what, ms[ms.size() / 2], ms.back());
  }
};

}  // namespace

int main(int argc, char** argv) {
  int exitCode = 0;
  ByHandBench bench = startByHandBench(argc, argv, "focus-change", "changes", 20, 1000, &exitCode);
  if (!bench.rig) return exitCode;
  SystemRig& rig = *bench.rig;
  const int changes = bench.count;
  const std::string& folder = rig.folder();
  // The proxy finds the sender's group in the store the programs share.
  setenv("VARZEL_REGISTRY", rig.store().c_str(), 1);
  if (!OrrinInitialize()) {
    std::fputs("the sender's proxy does not start\n", stderr);
    return 1;
  }
  const std::string loadBefore = loadAverage();
  Figures call, firstAnswer, newValue;
  int display = OrrinGetFocusDisplay();
  for (int i = 0; i < changes; ++i) {
    std::this_thread::sleep_for(1s);
    display = (display + 1) % 4;
    const auto begin = Clock::now();
    OrrinSetFocusDisplay(display);
    call.ms.push_back(msSince(begin));
    int answer = OrrinGetFocusDisplay();
    firstAnswer.ms.push_back(msSince(begin));
    while (answer != display && Clock::now() - begin < 10s) answer = OrrinGetFocusDisplay();
    if (answer != display) {
      std::fprintf(stderr, "change %d: the sender still answers %d, not %d, after 10 s (see %s)\n", i + 1, answer,
                   display, folder.c_str());
      OrrinShutdown();
      return 1;
    }
    newValue.ms.push_back(msSince(begin));
    std::printf("change %2d to focus display %d: call %.1f ms, first answer %.1f ms, new display answered %.1f ms\n",
                i + 1, display, call.ms.back(), firstAnswer.ms.back(), newValue.ms.back());
  }
  OrrinShutdown();
  std::printf("%d focus display changes through the proxy (load average before %s, after %s):\n", changes,
              loadBefore.c_str(), loadAverage().c_str());
  call.print("the change's call");
  firstAnswer.print("first query answered");
  newValue.print("new display answered (goal 300)");
  return 0;
}
