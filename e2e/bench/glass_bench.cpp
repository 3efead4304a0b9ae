// Glass-to-glass latency, fan-out and CPU per frame of the whole system,
// beside a plain RTP multicast pipeline of GStreamer's command-line tools
// showing the same picture, unpaced and paced to the rig's rate. Every picture carries a time stamp drawn when it
// is made (stamp_code.h); the watcher reads it back from the receiver
// window's pixels, so a figure covers capture, sending, receiving, decoding
// and drawing. Beside what the watcher saw, each receiver counts the frames
// it drew into its window and the stamp camera the frames it made
// (frame_tally.h), over the same span. Run by e2e/bench/glass-to-glass (a private network
// namespace, a virtual X display large enough for every window).
//
//   e2e_glass_bench [--seconds S] [--size WxH@R] [--rate BITS] [--fan-out-size WxH@R] [--fan-out N,N,...|none]
//                   [--no-gstreamer]
//
// --rate: the senders' rate for the one-receiver run (default the rig's
// 400,000,000 bit/s; raw 1080p at 30 frames/s needs about 1.5 Gbit/s).
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "system_rig.h"

namespace {

using namespace e2e;

// CPU seconds (user and system) a process and all its descendants used so far.
double cpuSecondsOfTree(pid_t root) {
  struct Entry {
    pid_t pid, parent;
    double seconds;
  };
  std::vector<Entry> all;
  const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
  std::error_code ec;
  for (const auto& dir : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = dir.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(dir.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(line.substr(close + 2));
    std::string state;
    long parent = 0;
    fields >> state >> parent;
    std::string skip;
    for (int i = 0; i < 9; ++i) fields >> skip;  // fields 5 to 13
    unsigned long utime = 0, stime = 0;
    fields >> utime >> stime;
    all.push_back({static_cast<pid_t>(std::stol(name)), static_cast<pid_t>(parent), (utime + stime) / tick});
  }
  double total = 0;
  std::vector<pid_t> tree{root};
  for (std::size_t i = 0; i < tree.size(); ++i)
    for (const Entry& e : all) {
      if (e.pid == tree[i]) total += e.seconds;
      if (e.parent == tree[i]) tree.push_back(e.pid);
    }
  return total;
}

struct Format {
  int width = 640, height = 480, rate = 30;
  std::string text() const { return std::to_string(width) + "x" + std::to_string(height) + "@" + std::to_string(rate); }
};

bool parseFormat(const char* text, Format& f) {
  return std::sscanf(text, "%dx%d@%d", &f.width, &f.height, &f.rate) == 3 && f.width >= 64 && f.height >= 16 &&
         f.rate >= 1;
}

struct Run {
  std::vector<Showing> shown;
  // Counted inside the programs over the watched span: the frames each
  // receiver drew (-1: it counted none) and the sender's camera made (0: none).
  std::vector<long> drawn;
  long made = 0;
  int seconds = 0;
  double senderCpuMs = 0;    // per frame made
  double receiverCpuMs = 0;  // per frame shown, mean over receivers
  int framesMade = 0;
};

// What receiver i drew of the frames made, as text ("" when not counted).
std::string drawnText(const Run& run, std::size_t i) {
  if (run.drawn[i] < 0 || run.made <= 0) return "";
  char text[80];
  std::snprintf(text, sizeof text, "  drew %5ld of %5ld made (%5.1f %%)", run.drawn[i], run.made,
                100.0 * static_cast<double>(run.drawn[i]) / static_cast<double>(run.made));
  return text;
}

void printRun(const char* name, const Run& run) {
  for (std::size_t i = 0; i < run.shown.size(); ++i) {
    const auto& f = run.shown[i].figures;
    if (f.shown == 0) {
      std::printf("  %-10s receiver %-2zu no stamped frame read from its window (see its log and timeline.txt)%s\n", name, i + 1,
                  drawnText(run, i).c_str());
      continue;
    }
    const double loss = f.shown + f.missed ? 100.0 * f.missed / (f.shown + f.missed) : 0;
    std::printf("  %-10s receiver %-2zu p50 %6.1f ms  p99 %6.1f ms  seen %5d  missed %4d (%4.1f %%)%s\n", name, i + 1,
                f.p50Ms, f.p99Ms, f.shown, f.missed, loss, drawnText(run, i).c_str());
  }
  std::printf("  %-10s CPU per frame: sender %.2f ms, receiver %.2f ms (%d frames made)\n", name, run.senderCpuMs,
              run.receiverCpuMs, run.framesMade);
  if (run.made > 0 && !run.drawn.empty() && run.drawn[0] >= 0)
    std::printf("  %-10s frames per second: made %.1f, drawn by receiver 1 %.1f\n", name,
                static_cast<double>(run.made) / run.seconds, static_cast<double>(run.drawn[0]) / run.seconds);
}

// The frames counted inside each program so far (-1 where none were).
std::vector<long> drawnCounts(const SystemRig& rig, const std::vector<const Program*>& receivers) {
  std::vector<long> counts;
  for (const Program* r : receivers) counts.push_back(static_cast<long>(rig.framesDrawn(*r).value_or(-1)));
  return counts;
}

// Watches the receivers for `seconds` after a warm-up, with the CPU their
// processes (and the sender's) used meanwhile and the frames counted inside them.
Run measure(SystemRig& rig, const Program& sender, const std::vector<const Program*>& receivers,
            const Format& format, int seconds) {
  auto shownEverywhere = [&] {
    for (const Program* r : receivers) rig.watchFrames(*r, 10, std::chrono::seconds(30));
  };
  shownEverywhere();
  rig.layOutAgain();  // the desks grew to their pictures: none covers another
  shownEverywhere();  // a desk moved draws again before the count starts
  const double senderBefore = cpuSecondsOfTree(sender.pid());
  std::vector<double> before;
  for (const Program* r : receivers) before.push_back(cpuSecondsOfTree(r->pid()));
  const std::vector<long> drawnBefore = drawnCounts(rig, receivers);
  const long madeBefore = static_cast<long>(rig.framesMade(sender).value_or(0));
  Run run;
  run.seconds = seconds;
  run.shown = rig.watchAll(receivers, std::chrono::seconds(seconds));
  run.made = static_cast<long>(rig.framesMade(sender).value_or(0)) - madeBefore;
  run.drawn = drawnCounts(rig, receivers);
  for (std::size_t i = 0; i < receivers.size(); ++i)
    if (run.drawn[i] >= 0) run.drawn[i] -= std::max(0L, drawnBefore[i]);
  run.framesMade = run.made > 0 ? static_cast<int>(run.made) : format.rate * seconds;
  run.senderCpuMs = 1000 * (cpuSecondsOfTree(sender.pid()) - senderBefore) / run.framesMade;
  // Per frame the receiver drew, where it counted them; else per frame the watcher saw.
  double perFrame = 0;
  for (std::size_t i = 0; i < receivers.size(); ++i)
    perFrame += 1000 * (cpuSecondsOfTree(receivers[i]->pid()) - before[i]) /
                static_cast<double>(std::max(1L, run.drawn[i] >= 0 ? run.drawn[i] : run.shown[i].figures.shown));
  run.receiverCpuMs = perFrame / static_cast<double>(receivers.size());
  return run;
}

// rate 0: the rig's own.
Run runVarzel(const std::string& folder, const Format& format, int receivers, int seconds, std::uint32_t rate = 0) {
  SystemRig rig(folder);
  if (!rig.ready()) {
    std::fprintf(stderr, "cannot start the system (see %s)\n", folder.c_str());
    std::exit(1);
  }
  rig.setCameraFormat(format.text());
  if (rate != 0) rig.setSenderRates(rate);
  // Uncompressed pictures (no encoder, the default), as the GStreamer pipeline
  // sends them; the rig's rates let them out in time.
  Program& sender = rig.startSender("device=Stamp Camera");
  rig.waitForWindow(sender);
  std::vector<const Program*> desks;
  for (int i = 0; i < receivers; ++i) {
    desks.push_back(&rig.startReceiver());
    rig.waitForWindow(*desks.back());
  }
  return measure(rig, sender, desks, format, seconds);
}

// The rate the rig's senders are paced to (e2e/rig), for the paced anchor.
constexpr long kRigRate = 400'000'000;

// maxBitrate 0: unpaced; else udpsink paces its packets to it, as Varzel's sender does.
Run runGstreamer(const std::string& folder, const Format& format, int seconds, long maxBitrate) {
  SystemRig rig(folder);  // the display and the watcher; no program of ours
  const std::string caps = "application/x-rtp,media=video,clock-rate=90000,encoding-name=RAW,sampling=BGR,depth=(string)8,width=(string)" +
                           std::to_string(format.width) + ",height=(string)" + std::to_string(format.height);
  Program receiver("/usr/bin/gst-launch-1.0",
                   {"-q", "udpsrc", "address=239.255.0.1", "port=5004", "buffer-size=16777216", "caps=" + caps, "!",
                    "rtpvrawdepay", "!", "videoconvert", "!", "ximagesink", "sync=false"},
                   {}, folder + "/gst-receiver.log");
  const std::string source = std::string(VZ_STAMP_SOURCE) + " " + format.text();
  const std::string pipeline = "exec " + source + " | exec gst-launch-1.0 -q fdsrc blocksize=" +
                               std::to_string(format.width * format.height * 3) +
                               " ! rawvideoparse width=" + std::to_string(format.width) +
                               " height=" + std::to_string(format.height) + " format=bgr framerate=" +
                               std::to_string(format.rate) + "/1 ! rtpvrawpay ! udpsink host=239.255.0.1 port=5004 auto-multicast=true ttl-mc=1 sync=false" +
                               " max-bitrate=" + std::to_string(maxBitrate);
  Program sender("/bin/sh", {"-c", pipeline}, {}, folder + "/gst-sender.log");
  rig.waitForWindow(receiver);
  return measure(rig, sender, {&receiver}, format, seconds);
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = 10;
  Format size, fanOutSize{320, 240, 30};
  std::vector<int> fanOut{1, 4, 16};
  bool gstreamer = true;
  std::uint32_t rate = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool value = i + 1 < argc;
    if (a == "--seconds" && value) seconds = std::max(1, std::atoi(argv[++i]));
    else if (a == "--size" && value && parseFormat(argv[++i], size)) continue;
    else if (a == "--fan-out-size" && value && parseFormat(argv[++i], fanOutSize)) continue;
    else if (a == "--rate" && value) rate = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    else if (a == "--fan-out" && value && std::string(argv[i + 1]) == "none") {
      fanOut.clear();
      ++i;
    } else if (a == "--fan-out" && value) {
      fanOut.clear();
      std::istringstream list(argv[++i]);
      for (std::string n; std::getline(list, n, ',');) fanOut.push_back(std::max(1, std::atoi(n.c_str())));
    } else if (a == "--no-gstreamer") gstreamer = false;
    else {
      std::fputs("usage: e2e_glass_bench [--seconds S] [--size WxH@R] [--rate BITS] [--fan-out-size WxH@R] "
                 "[--fan-out N,...|none] [--no-gstreamer]\n",
                 stderr);
      return 2;
    }
  }
  if (!std::getenv("VARZEL_NETNS")) {
    std::fputs("run inside tools/netns-run (e2e/bench/glass-to-glass does)\n", stderr);
    return 2;
  }
  const std::string out = std::filesystem::absolute("out/bench").string();
  std::printf("Glass to glass, %s uncompressed, one receiver, %d s (stamp to window pixels, read every 3 ms)\n",
              size.text().c_str(), seconds);
  printRun("varzel", runVarzel(out + "/varzel", size, 1, seconds, rate));
  if (gstreamer) {
    printRun("gstreamer", runGstreamer(out + "/gstreamer", size, seconds, 0));
    printRun("gst-paced", runGstreamer(out + "/gstreamer-paced", size, seconds, kRigRate));
  }
  if (!fanOut.empty()) std::printf("Fan-out, %s uncompressed, %d s\n", fanOutSize.text().c_str(), seconds);
  for (int n : fanOut) {
    const Run run = runVarzel(out + "/fanout" + std::to_string(n), fanOutSize, n, seconds);
    double p50 = 0, p99 = 0, worstP99 = 0;
    int shown = 0, missed = 0;
    double leastDrawn = 100, meanDrawn = 0;
    for (long d : run.drawn) {
      const double share = run.made > 0 && d >= 0 ? 100.0 * static_cast<double>(d) / static_cast<double>(run.made) : 0;
      leastDrawn = std::min(leastDrawn, share);
      meanDrawn += share / n;
    }
    for (const Showing& s : run.shown) {
      p50 += s.figures.p50Ms / n;
      p99 += s.figures.p99Ms / n;
      worstP99 = std::max(worstP99, s.figures.p99Ms);
      shown += s.figures.shown;
      missed += s.figures.missed;
    }
    std::printf("  %2d receivers: mean p50 %6.1f ms, mean p99 %6.1f ms, worst p99 %6.1f ms, watcher missed %4.1f %%, "
                "drawn in the receivers of %ld made: least %5.1f %%, mean %5.1f %%, CPU per frame: sender %.2f ms, "
                "receiver %.2f ms\n",
                n, p50, p99, worstP99, shown + missed ? 100.0 * missed / (shown + missed) : 0.0, run.made, leastDrawn,
                meanDrawn, run.senderCpuMs, run.receiverCpuMs);
  }
  return 0;
}
