// Round trip of a remote invocation (4-byte argument, 4-byte result) against a plain
// UDP ping-pong of the same message sizes. Prints p50 and p99 in microseconds.
// Run inside tools/netns-run.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "udp_ping_pong.h"
#include "koObjectPtr.h"
#include "vzRemoteInterface.h"
#include "vzRemoteObject.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 2000;
// "increment": 16 + 10 name bytes + 4 + 4 argument bytes; the reply 16 + 4.
constexpr size_t kRequestSize = 34;
constexpr size_t kReplySize = 20;

void report(const char* what, std::vector<double>& micros) {
  std::sort(micros.begin(), micros.end());
  std::printf("%-48s p50 %8.1f us   p99 %8.1f us   (%zu rounds)\n", what,
              micros[micros.size() / 2], micros[micros.size() * 99 / 100], micros.size());
}

void increment(const koString&, vzInvokeData& arguments, vzInvokeData& result, void*) {
  result.writeInt(arguments.readInt() + 1);
}

koObjectPtr<vzRMIProperty> settings(unsigned short sendPort, unsigned short receivePort,
                                    unsigned packetSize, unsigned count) {
  koObjectPtr<vzRMIProperty> p = new vzRMIProperty();
  p->setAddress("234.5.6.7");
  p->setPort(vzRMIProperty::SendPortID, sendPort);
  p->setPort(vzRMIProperty::ReceivePortID, receivePort);
  p->setTimeToLive(1);
  p->setPacketSize(packetSize);
  p->setMaximumTransmissionRate(10485760);
  p->setTransmissionCount(count);
  p->setInvokeTimeout(100);
  return p;
}

void benchInvoke(const char* what, unsigned packetSize, unsigned count) {
  koObjectPtr<vzRemoteObject> server = new vzRemoteObject(&increment, nullptr);
  server->setProperty(settings(8011, 8010, packetSize, count));
  koObjectPtr<vzRemoteInterface> client = new vzRemoteInterface(nullptr, nullptr);
  client->setProperty(settings(8010, 8011, packetSize, count));
  if (!server->open() || !client->open()) {
    std::printf("%s: channels did not open\n", what);
    return;
  }
  std::vector<double> micros;
  int failures = 0;
  vzInvokeData arguments;
  vzInvokeData result;
  for (int i = 0; i < kRounds; ++i) {
    arguments.reset();
    arguments.writeInt(i);
    const auto start = Clock::now();
    const bool ok = client->invoke("increment", arguments, result);
    const auto end = Clock::now();
    if (!ok || result.readInt() != i + 1) {
      ++failures;
      continue;
    }
    micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }
  if (failures > 0) std::printf("%s: %d calls failed\n", what, failures);
  if (!micros.empty()) report(what, micros);
}

void benchUdp() {
  std::vector<double> micros = udpPingPong({kRequestSize}, kReplySize, kRounds);
  if (micros.empty()) {
    std::printf("udp: bind failed\n");
    return;
  }
  report("plain UDP ping-pong (34-byte request, 20-byte reply)", micros);
}

}  // namespace

int main() {
  if (std::getenv("VARZEL_NETNS") == nullptr) {
    std::printf("run inside tools/netns-run\n");
    return 0;
  }
  benchUdp();
  benchInvoke("invoke, 1024-byte packets, each message twice", 1024, 2);
  benchInvoke("invoke, 128-byte packets, each message once", 128, 1);
  return 0;
}
