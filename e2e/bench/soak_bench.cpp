// The soak: the sender host (stamp camera), two receiver desks, a
// multi-stream desk and the receivers' remote control (asking them every
// second) run for a long time while every process's resident
// memory and open descriptors are sampled; growth after the warm-up is
// fitted per hour. Run by e2e/bench/soak (a private network namespace, a
// virtual X display).
//
//   e2e_soak_bench [--seconds S] [--warm-up S] [--every S]
//
// Samples go to out/soak/samples.csv; the figures to standard output. Exit
// code 1 when a process ended early or grew beyond 1 MiB of memory or any
// descriptor per hour after the warm-up.
#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "system_rig.h"

namespace {

using namespace e2e;

constexpr double kMaxGrowthKiBPerHour = 1024;

long openDescriptors(pid_t pid) {
  std::error_code ec;
  long n = 0;
  for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
    ++n;
  return ec ? -1 : n;
}

// Least-squares slope of y over x.
double slope(const std::vector<double>& x, const std::vector<double>& y) {
  const double n = static_cast<double>(x.size());
  if (n < 2) return 0;
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    sx += x[i];
    sy += y[i];
    sxx += x[i] * x[i];
    sxy += x[i] * y[i];
  }
  const double d = n * sxx - sx * sx;
  return d == 0 ? 0 : (n * sxy - sx * sy) / d;
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = 3600, warmUp = 300, every = 10;
  constexpr char kUsage[] = "usage: e2e_soak_bench [--seconds S] [--warm-up S] [--every S]\n";
  if (helpAsked(argc, argv)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    const int value = std::max(1, std::atoi(argv[i + 1]));
    if (a == "--seconds") seconds = value;
    else if (a == "--warm-up") warmUp = value;
    else if (a == "--every") every = value;
    else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (!std::getenv("VARZEL_NETNS")) {
    std::fputs("run inside tools/netns-run (e2e/bench/soak does)\n", stderr);
    return 2;
  }
  const std::string out = std::filesystem::absolute("out/soak").string();
  SystemRig rig(out + "/run");
  if (!rig.ready()) return 1;
  std::vector<Program*> programs{&rig.startSender("device=Stamp Camera", {"FocusTransmissionOn=true"})};
  for (int i = 0; i < 2; ++i) programs.push_back(&rig.startReceiver());
  programs.push_back(&rig.startMultiReceiver());
  programs.push_back(&rig.startReceiverPanel());
  for (Program* p : programs) rig.waitForWindow(*p);
  rig.multiReceiver()._requestAddMediaReceiver("234.5.6.7");
  const auto senderWindow = rig.waitForWindow(*programs.front());
  if (!senderWindow) return 1;
  PointerCircle presenter(*senderWindow);  // pointer traffic all along

  std::ofstream csv(out + "/samples.csv");
  csv << "seconds";
  for (Program* p : programs) csv << "," << p->name() << "_rss_kib," << p->name() << "_fds";
  csv << "\n";
  std::vector<std::vector<double>> times(programs.size()), rss(programs.size()), fds(programs.size());
  const auto start = Clock::now();
  bool alive = true;
  for (int t = 0; t <= seconds && alive; t += every) {
    std::this_thread::sleep_until(start + std::chrono::seconds(t));
    csv << t;
    for (std::size_t i = 0; i < programs.size(); ++i) {
      const long kib = memoryKiB(programs[i]->pid(), "VmRSS:"), n = openDescriptors(programs[i]->pid());
      alive = alive && kib > 0;
      csv << "," << kib << "," << n;
      if (t >= warmUp) {
        times[i].push_back(t / 3600.0);
        rss[i].push_back(static_cast<double>(kib));
        fds[i].push_back(static_cast<double>(n));
      }
    }
    csv << std::endl;
  }
  std::printf("Soak: %d s, samples every %d s, growth fitted after %d s of warm-up (%s/samples.csv)\n", seconds, every,
              warmUp, out.c_str());
  int failures = alive ? 0 : 1;
  if (!alive) std::printf("  a process ended early\n");
  for (std::size_t i = 0; i < programs.size(); ++i) {
    if (rss[i].empty()) continue;
    const double memoryPerHour = slope(times[i], rss[i]), descriptorsPerHour = slope(times[i], fds[i]);
    const bool ok = memoryPerHour <= kMaxGrowthKiBPerHour && fds[i].back() <= fds[i].front();
    failures += ok ? 0 : 1;
    std::printf("  %-4s %-15s RSS %7.0f -> %7.0f KiB (%+8.1f KiB/h), descriptors %3.0f -> %3.0f (%+.1f/h)\n",
                ok ? "ok" : "GROW", programs[i]->name().c_str(), rss[i].front(), rss[i].back(), memoryPerHour,
                fds[i].front(), fds[i].back(), descriptorsPerHour);
  }
  programs.back()->end();  // the panel first: it has no remote quit of its own
  rig.multiReceiver().quit();
  rig.receivers().quit();
  rig.sender().quit();
  for (Program* p : programs) p->waitForExit(std::chrono::seconds(20));
  return failures ? 1 : 0;
}
