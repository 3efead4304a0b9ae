// A remote setter round trip on a running sender engine: the stub sets a
// value (one-way) and reads it back (a query), so the time covers the
// request to the skeleton, the engine's work under its lock and the reply.
// At the channel's default settings (1024-byte packets, 10 Mbit/s, every
// message twice) and its fastest (each message once, 1 Gbit/s), against a
// plain UDP exchange of the same datagrams (two requests, one reply).
// Prints p50 and p99 in microseconds and the process CPU per round.
// Run inside tools/netns-run.
//
//   orrin_remote_bench [rounds]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "OrrinStub.h"
#include "bench_usage.h"
#include "udp_ping_pong.h"
#include "orrin_library.h"
#include "orrin_skeleton.h"
#include "orrin_testing.h"

using namespace orrintest;
using Clock = std::chrono::steady_clock;

namespace {

// "setFocusCoordinate" and "getFocusCoordinate" requests (16-byte header,
// name, argument length, argument) and a 4-byte reply.
constexpr size_t kSetSize = 16 + 18 + 4 + 4;
constexpr size_t kGetSize = 16 + 18 + 4;
constexpr size_t kReplySize = 16 + 4;

double cpuMicros() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e6 + static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

void report(const char* what, std::vector<double>& micros, double cpuPerRound, int failures) {
  std::sort(micros.begin(), micros.end());
  std::printf("%-58s p50 %8.1f us   p99 %8.1f us   cpu %7.1f us/round   (%zu rounds, %d lost)\n", what,
              micros[micros.size() / 2], micros[micros.size() * 99 / 100], cpuPerRound, micros.size(), failures);
}

template <typename End>
void configure(End& end, unsigned count, unsigned rate) {
  koObjectPtr<vzRMIProperty> settings = end.getRMIProperty();
  settings->setTransmissionCount(count);
  settings->setMaximumTransmissionRate(rate);
  end.setRMIProperty(settings);
}

void benchEngine(const char* what, QuietStub& stub, int rounds) {
  std::vector<double> micros;
  int failures = 0;
  const double cpu = cpuMicros();
  for (int i = 0; i < rounds; ++i) {
    const auto start = Clock::now();
    stub.setFocusCoordinate(i % 2);
    const bool ok = stub.getFocusCoordinate() == i % 2;
    const auto end = Clock::now();
    if (!ok) {
      ++failures;
      continue;
    }
    micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }
  if (!micros.empty()) report(what, micros, (cpuMicros() - cpu) / rounds, failures);
}

void benchUdp(int rounds) {
  const double cpu = cpuMicros();
  std::vector<double> micros = udpPingPong({kSetSize, kGetSize}, kReplySize, rounds, 8030);
  if (micros.empty()) {
    std::printf("udp: bind failed\n");
    return;
  }
  report("plain UDP: 42- and 38-byte requests, 20-byte reply", micros, (cpuMicros() - cpu) / rounds, 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (vzbench::printedUsage(argc, argv,
                            "usage: orrin_remote_bench [rounds, default 1000, at least 10]\n"
                            "Run inside tools/netns-run; p50 and p99 in microseconds on standard output.\n"))
    return 0;
  const int rounds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 1000;
  if (const int failed = prepareBenchmark()) return failed;
  if (!OrrinInitialize(0)) {
    std::fprintf(stderr, "the engine did not start\n");
    return 1;
  }
  koObjectPtr<QuietStub> stub(new QuietStub);
  stub->open();
  if (!waitFor([&] { return stub->getStart(); }, std::chrono::seconds(5))) {
    std::fprintf(stderr, "the skeleton does not answer\n");
    return 1;
  }
  benchUdp(rounds);
  benchEngine("engine setter + getter, default channel (twice, 10 Mbit/s)", *stub, rounds);
  configure(*orrin::skeleton(), 1, 1u << 30);
  configure(*stub, 1, 1u << 30);
  waitFor([&] { return stub->getStart(); }, std::chrono::seconds(5));
  benchEngine("engine setter + getter, fastest channel (once, 1 Gbit/s)", *stub, rounds);
  stub->close();
  stub = nullptr;
  OrrinShutdown();
  return 0;
}
