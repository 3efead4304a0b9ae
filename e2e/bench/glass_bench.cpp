// Glass-to-glass latency, fan-out and CPU per frame of the whole system,
// beside a plain RTP multicast pipeline of GStreamer showing the same
// picture, unpaced and with udpsink's max-bitrate at the rig's rate. Every
// picture carries a time stamp drawn when it is made (stamp_code.h); the
// watcher reads it back from the receiver window's pixels, so a figure
// covers capture, sending, receiving, decoding and drawing. Beside what the
// watcher saw, each receiver counts the frames it drew into its window and
// the stamp camera the frames it made (frame_tally.h), over the same span;
// a socket on the anchor's group times how long each of its frames takes to
// leave (first datagram to last). Run by e2e/bench/glass-to-glass (a
// private network namespace, a virtual X display large enough for every
// window).
//
//   e2e_glass_bench [--seconds S] [--runs N] [--size WxH@R] [--rate BITS] [--fan-out-size WxH@R]
//                   [--fan-out N,N,...|none] [--no-gstreamer] [--encoder NAME|all] [--desk pellamdesk|tesseldesk]
//                   [--switch]
//
// --rate: the senders' rate for the one-receiver run (default the rig's
// 400,000,000 bit/s; raw 1080p at 30 frames/s needs about 1.5 Gbit/s).
// --encoder: the sender's video encoder for the one-receiver run, by a part
// of its name ("H.264", "Motion JPEG"; default none: uncompressed pictures);
// "all": a run with each encoder the sender lists, none first.
// --switch: the encoder chosen once the desk shows the uncompressed
// pictures, as a user switches it (default: before the desk starts).
// --desk: the receiver of the one-receiver run (default pellamdesk); the
// multi-stream desk shows the sender's group in its one panel.
// --runs: every run N times in turn, then the median and the spread (least
// to most) of each figure over the runs, with the machine's load average.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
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
  double load = 0;                   // the machine's load average (1 min) at the end
  std::vector<double> departureMs;  // the anchor's: how long each frame took to leave
  std::string encoder;              // the sender's video encoder ("none")
  int encoders = 0;                 // how many the sender lists, none among them
};

// An RTP stream's datagrams as a receiver on its group gets them, stamped by
// the kernel when they arrive: how long each frame takes to leave, from its
// first datagram to its last (the one with the marker bit).
class DepartureMeter {
 public:
  DepartureMeter(const char* group, unsigned short port) {
    _socket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int on = 1, buffer = 16 << 20;
    setsockopt(_socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);  // beside the anchor's receiver
    setsockopt(_socket, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    setsockopt(_socket, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    inet_pton(AF_INET, group, &address.sin_addr);
    ip_mreq join{};
    join.imr_multiaddr = address.sin_addr;
    if (bind(_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        setsockopt(_socket, IPPROTO_IP, IP_ADD_MEMBERSHIP, &join, sizeof join) != 0)
      std::perror("departure meter");
    _thread = std::thread([this] { receive(); });
  }
  ~DepartureMeter() {
    _stop = true;
    _thread.join();
    close(_socket);
  }
  DepartureMeter(const DepartureMeter&) = delete;
  DepartureMeter& operator=(const DepartureMeter&) = delete;

  // The frames' spans in ms from now on.
  void restart() {
    const std::lock_guard lock(_mutex);
    _spans.clear();
  }
  std::vector<double> spansMs() const {
    const std::lock_guard lock(_mutex);
    return _spans;
  }

 private:
  void receive() {
    std::uint8_t header[12];
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
    std::uint32_t frame = 0;
    double first = -1;  // the frame's first datagram (s); -1: none yet
    while (!_stop) {
      pollfd ready{_socket, POLLIN, 0};
      if (poll(&ready, 1, 100) <= 0) continue;
      iovec part{header, sizeof header};
      msghdr message{};
      message.msg_iov = &part;
      message.msg_iovlen = 1;
      message.msg_control = control;
      message.msg_controllen = sizeof control;
      if (recvmsg(_socket, &message, MSG_TRUNC) < static_cast<ssize_t>(sizeof header)) continue;
      const cmsghdr* stamp = CMSG_FIRSTHDR(&message);
      if (stamp == nullptr || stamp->cmsg_type != SCM_TIMESTAMPNS) continue;
      timespec at;
      std::memcpy(&at, CMSG_DATA(stamp), sizeof at);
      const double seconds = static_cast<double>(at.tv_sec) + static_cast<double>(at.tv_nsec) / 1e9;
      const std::uint32_t time = static_cast<std::uint32_t>(header[4]) << 24 | static_cast<std::uint32_t>(header[5]) << 16 |
                                 static_cast<std::uint32_t>(header[6]) << 8 | header[7];
      if (first < 0 || time != frame) {
        frame = time;
        first = seconds;
      }
      if (header[1] & 0x80) {  // the frame's last datagram
        const std::lock_guard lock(_mutex);
        _spans.push_back(1000 * (seconds - first));
        first = -1;
      }
    }
  }

  int _socket = -1;
  std::atomic<bool> _stop{false};
  mutable std::mutex _mutex;
  std::vector<double> _spans;
  std::thread _thread;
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
      std::printf("  %-15s receiver %-2zu no stamped frame read from its window (see its log and timeline.txt)%s\n", name, i + 1,
                  drawnText(run, i).c_str());
      continue;
    }
    const double loss = f.shown + f.missed ? 100.0 * f.missed / (f.shown + f.missed) : 0;
    std::printf("  %-15s receiver %-2zu p50 %6.1f ms  p99 %6.1f ms  seen %5d  missed %4d (%4.1f %%)%s\n", name, i + 1,
                f.p50Ms, f.p99Ms, f.shown, f.missed, loss, drawnText(run, i).c_str());
  }
  std::printf("  %-15s CPU per frame: sender %.2f ms, receiver %.2f ms (%d frames made; load average %.1f)\n", name,
              run.senderCpuMs, run.receiverCpuMs, run.framesMade, run.load);
  if (!run.departureMs.empty())
    std::printf("  %-15s a frame leaves in p50 %.2f ms, p99 %.2f ms (first to last datagram, %zu frames)\n", name,
                watch::nearestRank(run.departureMs, 0.5), watch::nearestRank(run.departureMs, 0.99), run.departureMs.size());
  if (run.made > 0 && !run.drawn.empty() && run.drawn[0] >= 0)
    std::printf("  %-15s frames per second: made %.1f, drawn by receiver 1 %.1f\n", name,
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
  getloadavg(&run.load, 1);
  return run;
}

// The sender host's default group (its settings' defaults).
constexpr const char* kSenderGroup = "234.5.6.7";

// The sender's video encoder of a run: by its place in the sender's list
// (0: none), or by a part of its name.
struct Encoder {
  int index = 0;
  std::string name;
};

// An encoder's name without the maker's word and "Video Encoder".
std::string shortName(std::string name) {
  for (const std::string& word : {std::string("Varzel "), std::string(" Video Encoder")})
    if (const auto at = name.find(word); at != std::string::npos) name.erase(at, word.size());
  return name;
}

// The encoder the sender lists at `index`, or whose name holds `name`: its
// place, -1 when none is.
int findEncoder(SystemRig& rig, const Encoder& encoder) {
  const int count = rig.sender().getNumVideoEncoder();
  if (encoder.name.empty()) return encoder.index < count ? encoder.index : -1;
  for (int i = 1; i < count; ++i)
    if (text(rig.sender().getVideoEncoderFriendlyName(i)).find(encoder.name) != std::string::npos) return i;
  return -1;
}

// The sender with `encoder`, then the receivers (`multiDesk`: tesseldesks
// showing the sender's group, else pellamdesks). Rate 0: the rig's own.
Run runVarzel(const std::string& folder, const Format& format, int receivers, int seconds, std::uint32_t rate = 0,
              const Encoder& encoder = {}, bool multiDesk = false, bool switchLater = false) {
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
  Run run;
  if (!rig.waitForSenderEngine()) {
    std::fprintf(stderr, "the sender does not answer (see %s)\n", folder.c_str());
    std::exit(1);
  }
  run.encoders = rig.sender().getNumVideoEncoder();
  const int chosen = findEncoder(rig, encoder);
  if (chosen < 0) {
    std::fprintf(stderr, "the sender lists no such video encoder\n");
    std::exit(2);
  }
  run.encoder = chosen == 0 ? "none" : shortName(text(rig.sender().getVideoEncoderFriendlyName(chosen)));
  const auto chooseEncoder = [&] {
    if (chosen == 0) return;
    rig.sender().setVideoEncoder(chosen);
    if (!waitUntil([&] { return rig.sender().getVideoEncoder() == chosen; }, 20s)) {
      std::fprintf(stderr, "the sender does not take %s\n", run.encoder.c_str());
      std::exit(1);
    }
  };
  if (!switchLater) chooseEncoder();
  std::vector<const Program*> desks;
  for (int i = 0; i < receivers; ++i) {
    desks.push_back(multiDesk ? &rig.startMultiReceiver() : &rig.startReceiver());
    rig.waitForWindow(*desks.back());
  }
  // One stream in each multi-stream desk (the rig's remote control reaches them all).
  bool listed = !multiDesk;
  for (int i = 0; i < 6 && !listed; ++i) {
    rig.multiReceiver()._requestAddMediaReceiver(kSenderGroup);
    listed = waitUntil([&] { return rig.multiReceiver().getNumMediaReceiver() >= 1; }, 5s);
  }
  if (!listed) {
    std::fprintf(stderr, "the multi-stream desk does not take the sender's group\n");
    std::exit(1);
  }
  if (switchLater) {
    // The desks show the uncompressed pictures a while, then rebuild their graphs for the encoder's.
    std::this_thread::sleep_for(3s);
    chooseEncoder();
    std::this_thread::sleep_for(3s);
  }
  Run measured = measure(rig, sender, desks, format, seconds);
  measured.encoder = run.encoder;
  measured.encoders = run.encoders;
  return measured;
}

// The rate the rig's senders are paced to (e2e/rig), for the anchor with max-bitrate.
constexpr long kRigRate = 400'000'000;
constexpr const char* kAnchorGroup = "239.255.0.1";
constexpr unsigned short kAnchorPort = 5004;

// maxBitrate 0: none; else udpsink's max-bitrate, which spaces the frames it
// sends (not the datagrams within one: DepartureMeter shows it).
Run runGstreamer(const std::string& folder, const Format& format, int seconds, long maxBitrate) {
  SystemRig rig(folder);  // the display and the watcher; no program of ours
  DepartureMeter departures(kAnchorGroup, kAnchorPort);
  const std::string caps = "application/x-rtp,media=video,clock-rate=90000,encoding-name=RAW,sampling=BGR,depth=(string)8,width=(string)" +
                           std::to_string(format.width) + ",height=(string)" + std::to_string(format.height);
  Program receiver("/usr/bin/gst-launch-1.0",
                   {"-q", "udpsrc", std::string("address=") + kAnchorGroup, "port=" + std::to_string(kAnchorPort),
                    "buffer-size=16777216", "caps=" + caps, "!", "rtpvrawdepay", "!", "videoconvert", "!", "ximagesink",
                    "sync=false"},
                   {}, folder + "/gst-receiver.log");
  Program sender(VZ_GST_STAMP_SENDER,
                 {format.text(), kAnchorGroup, std::to_string(kAnchorPort), std::to_string(maxBitrate)}, {},
                 folder + "/gst-sender.log");
  rig.waitForWindow(receiver);
  departures.restart();
  Run run = measure(rig, sender, {&receiver}, format, seconds);
  run.departureMs = departures.spansMs();
  return run;
}

// A figure over the runs: its median and spread.
class Spread {
 public:
  void add(double value) { _values.push_back(value); }
  // "median (least..most)" with that many decimals.
  std::string text(int decimals) const {
    char out[96];
    std::snprintf(out, sizeof out, "%.*f (%.*f..%.*f)", decimals, watch::nearestRank(_values, 0.5), decimals,
                  *std::min_element(_values.begin(), _values.end()), decimals,
                  *std::max_element(_values.begin(), _values.end()));
    return out;
  }
  bool empty() const { return _values.empty(); }

 private:
  std::vector<double> _values;
};

// Each run's figures of one setup, for the summary over the runs.
struct Series {
  Spread p50, p99, senderCpu, receiverCpu, departure, load;
  void add(double runP50, double runP99, const Run& run) {
    p50.add(runP50);
    p99.add(runP99);
    senderCpu.add(run.senderCpuMs);
    receiverCpu.add(run.receiverCpuMs);
    load.add(run.load);
    if (!run.departureMs.empty()) departure.add(watch::nearestRank(run.departureMs, 0.5));
  }
  void print(const std::string& name) const {
    std::printf("  %-15s p50 %s ms, p99 %s ms, CPU per frame sender %s ms, receiver %s ms, load average %s\n",
                name.c_str(), p50.text(1).c_str(), p99.text(1).c_str(), senderCpu.text(2).c_str(),
                receiverCpu.text(2).c_str(), load.text(1).c_str());
    if (!departure.empty())
      std::printf("  %-15s a frame leaves in (p50) %s ms\n", name.c_str(), departure.text(2).c_str());
  }
};

}  // namespace

int main(int argc, char** argv) {
  int seconds = 10, runs = 1;
  Format size, fanOutSize{320, 240, 30};
  std::vector<int> fanOut{1, 4, 16};
  bool gstreamer = true, multiDesk = false, allEncoders = false, switchLater = false;
  std::uint32_t rate = 0;
  Encoder encoder;
  constexpr char kUsage[] =
      "usage: e2e_glass_bench [--seconds S] [--runs N] [--size WxH@R] [--rate BITS] [--fan-out-size WxH@R] "
      "[--fan-out N,...|none] [--no-gstreamer] [--encoder NAME|all|none] [--desk pellamdesk|tesseldesk] "
      "[--switch]\n";
  if (helpAsked(argc, argv)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool value = i + 1 < argc;
    if (a == "--seconds" && value) seconds = std::max(1, std::atoi(argv[++i]));
    else if (a == "--runs" && value) runs = std::max(1, std::atoi(argv[++i]));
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
    else if (a == "--encoder" && value) {
      const std::string name = argv[++i];
      allEncoders = name == "all";
      if (name != "all" && name != "none") encoder.name = name;
    } else if (a == "--desk" && value && (std::string(argv[i + 1]) == "pellamdesk" || std::string(argv[i + 1]) == "tesseldesk"))
      multiDesk = std::string(argv[++i]) == "tesseldesk";
    else if (a == "--switch")
      switchLater = true;
    else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (!std::getenv("VARZEL_NETNS")) {
    std::fputs("run inside tools/netns-run (e2e/bench/glass-to-glass does)\n", stderr);
    return 2;
  }
  const std::string out = std::filesystem::absolute("out/bench").string();
  // Each setup's figures over the runs, in the order first run.
  std::vector<std::pair<std::string, Series>> series;
  const auto add = [&](const std::string& name, double p50, double p99, const Run& run) {
    auto it = std::find_if(series.begin(), series.end(), [&](const auto& s) { return s.first == name; });
    if (it == series.end()) it = series.insert(series.end(), {name, Series{}});
    it->second.add(p50, p99, run);
  };
  const auto oneReceiver = [&](const char* name, const Run& run) {
    printRun(name, run);
    const auto& f = run.shown.front().figures;
    add(name, f.p50Ms, f.p99Ms, run);
  };
  for (int round = 1; round <= runs; ++round) {
    if (runs > 1) std::printf("Run %d of %d\n", round, runs);
    const char* desk = multiDesk ? "tesseldesk" : "pellamdesk";
    if (!allEncoders) {
      const Run run = runVarzel(out + "/varzel", size, 1, seconds, rate, encoder, multiDesk, switchLater);
      std::printf("Glass to glass, %s, video encoder %s, one %s, %d s (stamp to window pixels, read every 3 ms)\n",
                  size.text().c_str(), run.encoder.c_str(), desk, seconds);
      oneReceiver("varzel", run);
    }
    // Each encoder the sender lists, none first.
    for (int e = 0, count = 1; allEncoders && e < count; ++e) {
      const Run run = runVarzel(out + "/varzel", size, 1, seconds, rate, Encoder{e, {}}, multiDesk, switchLater);
      count = run.encoders;
      std::printf("Glass to glass, %s, video encoder %s, one %s, %d s\n", size.text().c_str(), run.encoder.c_str(),
                  desk, seconds);
      oneReceiver(run.encoder.c_str(), run);
    }
    if (gstreamer) {
      oneReceiver("gstreamer", runGstreamer(out + "/gstreamer", size, seconds, 0));
      oneReceiver("gst-max-bitrate", runGstreamer(out + "/gstreamer-max-bitrate", size, seconds, kRigRate));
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
                  "receiver %.2f ms, load average %.1f\n",
                  n, p50, p99, worstP99, shown + missed ? 100.0 * missed / (shown + missed) : 0.0, run.made, leastDrawn,
                  meanDrawn, run.senderCpuMs, run.receiverCpuMs, run.load);
      add("fan-out " + std::to_string(n), p50, p99, run);
    }
  }
  if (runs > 1) {
    std::printf("Over %d runs: median (least..most); fan-out p50 and p99 are the means over its receivers\n", runs);
    for (const auto& [name, figures] : series) figures.print(name);
  }
  return 0;
}
