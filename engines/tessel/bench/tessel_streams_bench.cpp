// What a stream costs the multi-stream receiver: 1, 4 and 16 streams of
// 640 x 480 Motion JPEG at 10 frames/s from a sender process, received by
// one engine process against one receiver process per stream (each an
// engine with one stream, as users would otherwise run them). Both receive
// the same streams from the same sender, on the same groups and port, with
// the same library, decoder and renderer. For each it prints the CPU time
// per delivered frame, the frames delivered per stream and second, the
// frames lost, the CPU load and the resident memory of the receivers: of each
// the run with the median CPU time per frame.
//
// Run inside tools/netns-run, with a display for the renderers' windows
// (tools/with-display); build without sanitizers for figures that mean
// something:
//
//   tessel_streams_bench [seconds measured, default 5] [runs, default 3]
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_usage.h"
#include "runtime.h"
#include "stream_sender.h"
#include "temporary_registry.h"
#include "tessel_flat.h"
#include "tessel_testing.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using tesseltest::StreamSender;

constexpr int kFrameRate = 10;
constexpr int kResolution = 6;  // 640 x 480

std::string group(int n) { return "239.77." + std::to_string(n / 250) + "." + std::to_string(n % 250 + 1); }

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

long residentKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// --send n: n senders until standard input closes.
int runSenders(int count) {
  CoInitialize(nullptr);
  std::vector<std::unique_ptr<StreamSender>> senders;
  for (int n = 0; n < count; ++n) {
    StreamSender::Options options;
    options.group = group(n).c_str();
    options.encoding = StreamSender::Encoding::MotionJpeg;
    options.resolution = kResolution;
    options.frameRate = kFrameRate;
    options.background[0] = static_cast<unsigned char>(40 * n);
    senders.push_back(std::make_unique<StreamSender>(options));
    if (!senders.back()->start()) {
      std::fprintf(stderr, "sender %d: %s\n", n, senders.back()->error().c_str());
      return 1;
    }
  }
  char byte;
  while (read(STDIN_FILENO, &byte, 1) > 0) {
  }
  senders.clear();
  CoUninitialize();
  return 0;
}

// --receive count first seconds: one engine with `count` streams from group
// `first` on; prints "frames cpu dropped rss" of the measured span.
int runReceiver(int count, int first, int seconds) {
  if (!TesselInitialize()) return 1;
  for (int n = 0; n < count; ++n) TesselAddMediaReceiver(group(first + n).c_str());
  const auto limit = std::chrono::steady_clock::now() + 30s;
  for (int n = 0; n < count; ++n)
    while (!(TesselGetMediaReceiverValid(n) && TesselGetMediaReceiverFrameRate(n) > 0) &&
           std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(50ms);
  std::this_thread::sleep_for(1s);  // the first frames settle
  auto dropped = [&] {
    long total = 0;
    for (int n = 0; n < count; ++n) total += TesselGetMediaReceiverNumDropFrames(n);
    return total;
  };
  const long droppedBefore = dropped();
  const double cpuBefore = cpuSeconds();
  double frames = 0;
  constexpr int kSamplesPerSecond = 4;
  for (int s = 0; s < seconds * kSamplesPerSecond; ++s) {
    std::this_thread::sleep_for(1000ms / kSamplesPerSecond);
    for (int n = 0; n < count; ++n) frames += TesselGetMediaReceiverFrameRate(n) / double{kSamplesPerSecond};
  }
  const double cpu = cpuSeconds() - cpuBefore;
  std::printf("%f %f %ld %ld\n", frames, cpu, dropped() - droppedBefore, residentKb());
  std::fflush(stdout);
  TesselShutdown();
  return 0;
}

struct Child {
  pid_t pid = 0;
  int out = -1;  // its standard output (receivers)
  int in = -1;   // its standard input (the sender)
};

Child spawn(const std::string& self, const std::vector<std::string>& arguments, bool feedStdin) {
  int out[2], in[2];
  if (pipe(out) != 0 || pipe(in) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, in[1]);
  std::vector<char*> argv{const_cast<char*>(self.c_str())};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  Child child;
  if (posix_spawn(&child.pid, self.c_str(), &actions, nullptr, argv.data(), environ) != 0) child.pid = 0;
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  close(in[0]);
  child.out = out[0];
  child.in = in[1];
  if (!feedStdin) {
    close(child.in);
    child.in = -1;
  }
  return child;
}

struct Figures {
  double frames = 0, cpu = 0;
  long dropped = 0, residentKb = 0;
  bool ok = true;

  double cpuPerFrame() const { return frames > 0 ? cpu / frames : 1e9; }
  void add(const Figures& f) {
    frames += f.frames;
    cpu += f.cpu;
    dropped += f.dropped;
    residentKb += f.residentKb;
    ok = ok && f.ok;
  }
};

// The run with the median CPU time per frame.
Figures median(std::vector<Figures> runs) {
  std::sort(runs.begin(), runs.end(), [](const Figures& a, const Figures& b) { return a.cpuPerFrame() < b.cpuPerFrame(); });
  return runs[runs.size() / 2];
}

Figures collect(const Child& child) {
  Figures f;
  char line[256] = {};
  FILE* out = fdopen(child.out, "r");
  f.ok = out && std::fgets(line, sizeof line, out) &&
         std::sscanf(line, "%lf %lf %ld %ld", &f.frames, &f.cpu, &f.dropped, &f.residentKb) == 4;
  if (out) std::fclose(out);
  int status = 0;
  waitpid(child.pid, &status, 0);
  f.ok = f.ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return f;
}

void report(int streams, const char* mode, const Figures& f, int seconds) {
  if (!f.ok) {
    std::printf("%7d  %-20s  failed\n", streams, mode);
    return;
  }
  const double perStream = f.frames / seconds / streams;
  std::printf("%7d  %-20s  %12.2f  %10.1f / %d  %7ld  %8.1f  %8.1f\n", streams, mode, 1e3 * f.cpuPerFrame(),
              perStream, kFrameRate, f.dropped,
              100.0 * f.cpu / seconds, f.residentKb / 1024.0);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (vzbench::printedUsage(argc, argv,
                            "usage: tessel_streams_bench [seconds measured, default 5] [runs, default 3]\n"
                            "Run inside tools/netns-run, on an X display (tools/with-display) for the\n"
                            "renderers' windows.\n"))
    return 0;
  if (argc == 3 && std::strcmp(argv[1], "--send") == 0) return runSenders(std::atoi(argv[2]));
  if (argc == 5 && std::strcmp(argv[1], "--receive") == 0)
    return runReceiver(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
  if (!std::getenv("VARZEL_NETNS")) {
    std::fprintf(stderr, "run inside tools/netns-run\n");
    return 2;
  }
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  const std::string me = [] {
    char path[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return std::string(path, n > 0 ? static_cast<size_t>(n) : 0);
  }();
  TemporaryRegistry registry;  // the children inherit it
  if (!registry.registerBuild()) {
    std::fprintf(stderr, "the plug-ins could not be registered\n");
    return 1;
  }
  std::printf("640 x 480 Motion JPEG at %d frames/s per stream, %d s measured, median of %d runs%s\n", kFrameRate,
              seconds, runs, std::getenv("DISPLAY") ? ", drawn on the display" : ", off screen");
  std::printf("%7s  %-20s  %12s  %15s  %7s  %8s  %8s\n", "streams", "receivers", "cpu ms/frame", "frames/s each",
              "lost", "cpu %", "rss MB");
  const std::string span = std::to_string(seconds);
  for (int streams : {1, 4, 16}) {
    const Child sender = spawn(me, {"--send", std::to_string(streams)}, true);
    std::vector<Figures> engine, separate;
    for (int run = 0; run < runs; ++run) {
      engine.push_back(collect(spawn(me, {"--receive", std::to_string(streams), "0", span}, false)));
      std::vector<Child> singles;
      for (int n = 0; n < streams; ++n) singles.push_back(spawn(me, {"--receive", "1", std::to_string(n), span}, false));
      Figures sum;
      for (const Child& child : singles) sum.add(collect(child));
      separate.push_back(sum);
    }
    report(streams, "one engine", median(engine), seconds);
    report(streams, "process per stream", median(separate), seconds);
    close(sender.in);
    int status = 0;
    waitpid(sender.pid, &status, 0);
  }
  return 0;
}
