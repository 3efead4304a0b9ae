// Datagrams per second through zeMulticastGroup against plain sockets (the
// anchor) sending and receiving the same datagrams on the same group with the
// same buffers. Run inside tools/netns-run.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include <benchmark/benchmark.h>

#include "zemulticastgroup.h"

namespace {

// Each iteration sends kBatch datagrams and then reads them back, so 32 datagrams of 1024 bytes
// make 32 KiB of payload per batch, against socket buffers of 1 << 20 bytes requested.
constexpr int kBatch = 32;
constexpr int kSize = 1024;
constexpr uint16_t kPort = 47201;

void groupLoop(benchmark::State& state) {
  // Both loops are skipped with an error unless VARZEL_NETNS is set, as it is inside
  // tools/netns-run.
  if (std::getenv("VARZEL_NETNS") == nullptr) {
    state.SkipWithError("run inside tools/netns-run");
    return;
  }
  zeMulticastGroup rx, tx;
  if (!rx.open("234.5.6.7", kPort, 1, true, 1 << 20, zeMulticastGroup::modeReceive, false) ||
      !tx.open("234.5.6.7", kPort, 1, false, 1 << 20, zeMulticastGroup::modeSend, false)) {
    state.SkipWithError("open failed");
    return;
  }
  std::vector<char> out(kSize, 'x'), in(kSize);
  // Sends the whole batch before reading, so it waits in the receive buffer. A read that does not
  // return 1 marks the run as skipped, but the loop goes on.
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) tx.send(out.data(), kSize);
    for (int i = 0; i < kBatch; ++i)
      if (rx.receive(in.data(), kSize) != 1) state.SkipWithError("receive failed");
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

void plainLoop(benchmark::State& state) {
  if (std::getenv("VARZEL_NETNS") == nullptr) {
    state.SkipWithError("run inside tools/netns-run");
    return;
  }
  const int rx = ::socket(AF_INET, SOCK_DGRAM, 0);
  const int tx = ::socket(AF_INET, SOCK_DGRAM, 0);
  int one = 1, big = 1 << 20;
  ::setsockopt(rx, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  ::setsockopt(rx, SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
  ::setsockopt(tx, SOL_SOCKET, SO_SNDBUF, &big, sizeof big);  // both buffers as the group's
  sockaddr_in any{};
  any.sin_family = AF_INET;
  // Binds and sends on kPort + 1, so this loop's datagrams land on a different port from the group
  // benchmark's.
  any.sin_port = htons(kPort + 1);
  ::bind(rx, reinterpret_cast<sockaddr*>(&any), sizeof any);
  // Joins with a zeroed interface address and index, so the kernel chooses the interface.
  ip_mreqn m{};
  ::inet_pton(AF_INET, "234.5.6.7", &m.imr_multiaddr);
  ::setsockopt(rx, IPPROTO_IP, IP_ADD_MEMBERSHIP, &m, sizeof m);
  // Keeps the bound family and port and puts the group address in as the destination.
  sockaddr_in group = any;
  group.sin_addr = m.imr_multiaddr;
  std::vector<char> out(kSize, 'x'), in(kSize);
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i)
      ::sendto(tx, out.data(), kSize, 0, reinterpret_cast<sockaddr*>(&group), sizeof group);
    for (int i = 0; i < kBatch; ++i)
      if (::recvfrom(rx, in.data(), kSize, 0, nullptr, nullptr) != kSize) state.SkipWithError("recv failed");
  }
  // Items are datagrams: 1000 iterations count 32,000.
  state.SetItemsProcessed(state.iterations() * kBatch);
  ::close(rx);
  ::close(tx);
}

// The anchor is registered first, so it runs and reports before the group benchmark.
BENCHMARK(plainLoop)->Name("datagrams/plain sendto+recvfrom (anchor)");
BENCHMARK(groupLoop)->Name("datagrams/zeMulticastGroup");

}  // namespace

// Supplies main, which parses the benchmark flags and runs both registrations.
BENCHMARK_MAIN();
