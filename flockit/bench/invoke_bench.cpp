// Round trip of a remote invocation (4-byte argument, 4-byte result), beside
// the anchor: a plain UDP ping-pong of one datagram each way between two
// sockets joined to the same multicast group. Default settings: 1024-byte
// packets at 10 Mbit/s, every message twice, calls 5 ms apart (a GUI polling
// its engine), and back to back; fastest settings: 128-byte packets at the
// highest rate (not paced), every message once. Prints p50 and p99 in
// microseconds. Run inside tools/netns-run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "koObjectPtr.h"
#include "plain_multicast.h"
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
  std::printf("%-66s p50 %8.1f us   p99 %8.1f us   (%zu rounds)\n", what,
              micros[micros.size() / 2], micros[micros.size() * 99 / 100], micros.size());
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

void benchInvoke(const char* what, unsigned packetSize, unsigned rate, unsigned count, int rounds,
                 std::chrono::microseconds apart) {
  koObjectPtr<vzRemoteObject> server = new vzRemoteObject(&increment, nullptr);
  server->setProperty(settings(8011, 8010, packetSize, rate, count));
  koObjectPtr<vzRemoteInterface> client = new vzRemoteInterface(nullptr, nullptr);
  client->setProperty(settings(8010, 8011, packetSize, rate, count));
  if (!server->open() || !client->open()) {
    std::printf("%s: channels did not open\n", what);
    return;
  }
  std::vector<double> micros;
  int failures = 0;
  vzInvokeData arguments;
  vzInvokeData result;
  for (int i = 0; i < rounds; ++i) {
    if (apart.count() > 0) std::this_thread::sleep_for(apart);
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

void benchPingPong() {
  const int server = plain::openReceiver("234.5.6.7", 8020, 212992, 1000);
  const int client = plain::openReceiver("234.5.6.7", 8021, 212992, 1000);
  if (server < 0 || client < 0) {
    std::printf("ping-pong: sockets did not open\n");
    return;
  }
  const sockaddr_in toServer = plain::groupAddress("234.5.6.7", 8020);
  const sockaddr_in toClient = plain::groupAddress("234.5.6.7", 8021);
  std::thread echo([&] {
    char buffer[64];
    for (int i = 0; i < kRounds; ++i) {
      if (::recv(server, buffer, sizeof buffer, 0) < 0) return;
      ::sendto(server, buffer, kReplySize, 0, reinterpret_cast<const sockaddr*>(&toClient), sizeof toClient);
    }
  });
  std::vector<double> micros;
  char request[kRequestSize] = {};
  char reply[64];
  for (int i = 0; i < kRounds; ++i) {
    const auto start = Clock::now();
    ::sendto(client, request, sizeof request, 0, reinterpret_cast<const sockaddr*>(&toServer), sizeof toServer);
    if (::recv(client, reply, sizeof reply, 0) < 0) break;
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  echo.join();
  ::close(server);
  ::close(client);
  report("anchor: UDP multicast ping-pong (34-byte request, 20-byte reply)", micros);
}

}  // namespace

int main() {
  if (std::getenv("VARZEL_NETNS") == nullptr) {
    std::printf("run inside tools/netns-run\n");
    return 0;
  }
  using std::chrono::microseconds;
  benchPingPong();
  benchInvoke("invoke, default settings, calls 5 ms apart", 1024, 10'485'760, 2, 500, microseconds(5000));
  benchInvoke("invoke, default settings, back to back", 1024, 10'485'760, 2, 500, microseconds(0));
  benchInvoke("invoke, fastest settings (128 bytes, not paced, once)", 128, 0xFFFFFFFF, 1, kRounds,
              microseconds(0));
  return 0;
}
