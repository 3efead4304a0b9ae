// Round trip of a remote invocation (4-byte argument, 4-byte result), beside
// its anchor: a plain UDP ping-pong of one datagram each way between sockets
// joined to the same multicast group. The two take turns round by round, so
// that both see the same machine. Settings:
//  - default: 1024-byte packets at 10 Mbit/s, every message twice; calls 5 ms
//    apart (a program polling its engine), and back to back (then the rate
//    decides: each call owes 1.7 ms of pacing);
//  - fastest: 128-byte packets at the highest rate (not paced), every message once.
// Prints p50 and p99 in microseconds and the ratio of the p50s. Run inside
// tools/netns-run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "bench_usage.h"
#include "koObjectPtr.h"
#include "udp_ping_pong.h"
#include "vzRemoteInterface.h"
#include "vzRemoteObject.h"

namespace {

using Clock = std::chrono::steady_clock;
// "increment": 16 + 10 name bytes + 4 + 4 argument bytes; the reply 16 + 4.
constexpr size_t kRequestSize = 34;
constexpr size_t kReplySize = 20;

double microsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(static_cast<double>(v.size() - 1) * p)];
}

void increment(const koString&, vzInvokeData& arguments, vzInvokeData& result, void*) {
  result.writeInt(arguments.readInt() + 1);
}

koObjectPtr<vzRMIProperty> settings(unsigned short sendPort, unsigned short receivePort, unsigned packetSize,
                                    unsigned rate, unsigned count) {
  koObjectPtr<vzRMIProperty> p = new vzRMIProperty();
  p->setAddress("234.5.6.7");
  p->setPort(vzRMIProperty::SendPortID, sendPort);
  p->setPort(vzRMIProperty::ReceivePortID, receivePort);
  p->setTimeToLive(1);
  p->setPacketSize(packetSize);
  p->setMaximumTransmissionRate(rate);
  p->setTransmissionCount(count);
  p->setInvokeTimeout(100);
  return p;
}

void bench(UdpPingPong& anchor, const char* what, unsigned packetSize, unsigned rate, unsigned count, int rounds,
           std::chrono::microseconds apart) {
  koObjectPtr<vzRemoteObject> server = new vzRemoteObject(&increment, nullptr);
  server->setProperty(settings(8011, 8010, packetSize, rate, count));
  koObjectPtr<vzRemoteInterface> client = new vzRemoteInterface(nullptr, nullptr);
  client->setProperty(settings(8010, 8011, packetSize, rate, count));
  if (!server->open() || !client->open()) {
    std::printf("%s: channels did not open\n", what);
    return;
  }
  std::vector<double> ours, plainRounds;
  int failures = 0;
  vzInvokeData arguments, result;
  for (int i = 0; i < rounds; ++i) {
    if (apart.count() > 0) std::this_thread::sleep_for(apart);
    if (const double t = anchor.round(); t >= 0) plainRounds.push_back(t);
    if (apart.count() > 0) std::this_thread::sleep_for(apart);
    arguments.reset();
    arguments.writeInt(i);
    const auto start = Clock::now();
    const bool ok = client->invoke("increment", arguments, result);
    const double t = microsSince(start);
    if (ok && result.readInt() == i + 1)
      ours.push_back(t);
    else
      ++failures;
  }
  const double p50 = percentile(ours, 0.5), anchorP50 = percentile(plainRounds, 0.5);
  std::printf("%s\n  invoke            p50 %8.1f us   p99 %8.1f us   (%zu calls, %d failed)\n", what, p50,
              percentile(ours, 0.99), ours.size(), failures);
  std::printf("  anchor ping-pong  p50 %8.1f us   p99 %8.1f us   ratio of p50s %.1f\n", anchorP50,
              percentile(plainRounds, 0.99), anchorP50 > 0 ? p50 / anchorP50 : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  if (vzbench::printedUsage(argc, argv,
                            "usage: flockit_invoke_bench\n"
                            "Run inside tools/netns-run; p50 and p99 in microseconds on standard output.\n"))
    return 0;
  if (std::getenv("VARZEL_NETNS") == nullptr) {
    std::printf("run inside tools/netns-run\n");
    return 0;
  }
  UdpPingPong anchor({kRequestSize}, kReplySize);
  if (!anchor.ok()) {
    std::printf("ping-pong sockets did not open\n");
    return 1;
  }
  using std::chrono::microseconds;
  bench(anchor, "default settings, calls 5 ms apart", 1024, 10'485'760, 2, 500, microseconds(2500));
  bench(anchor, "default settings, back to back", 1024, 10'485'760, 2, 500, microseconds(0));
  bench(anchor, "fastest settings (128-byte packets, not paced, once)", 128, 0xFFFFFFFF, 1, 2000, microseconds(0));
  return 0;
}
