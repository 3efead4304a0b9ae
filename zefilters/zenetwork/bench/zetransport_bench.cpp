// Transport benchmarks, side by side in one run:
//  1. packetize and reassemble in memory against memcpy of the same bytes;
//  2. pacing: achieved against configured bit rate over 2 s at 10 and 100 Mbit/s;
//  3. unpaced messages from sender to receiver against a plain UDP loop sending the
//     same datagrams.
// 2 and 3 open sockets: run inside tools/netns-run.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "zefmtdata.h"
#include "zemessagereceiver.h"
#include "zemessagesender.h"
#include "zepacketizer.h"
#include "zereassembler.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint32_t kStream = 0x29099137;

bool needNamespace(benchmark::State& state) {
  if (std::getenv("VARZEL_NETNS") != nullptr) return true;
  state.SkipWithError("run inside tools/netns-run");
  return false;
}

// 1. In memory.
void packetizeReassemble(benchmark::State& state) {
  const auto length = static_cast<uint32_t>(state.range(0));
  std::vector<char> message(length, 'm');
  zePacketizer p;
  zeReassembler r;
  for (auto _ : state) {
    p.packetize(message.data(), length);
    r.begin(p.getSerial(), length, p.getNumPackets(), p.getPacketSize());
    for (uint32_t i = 0; i < p.getNumPackets(); ++i) r.add(p.getPacket(i), p.getPacketSize());
    char* data = nullptr;
    uint32_t n = 0;
    r.getData(&data, &n);
    benchmark::DoNotOptimize(data);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * length);
}

void copyBytes(benchmark::State& state) {
  const auto length = static_cast<size_t>(state.range(0));
  std::vector<char> from(length, 'm'), to(length);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), length);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(length));
}

// 2. Pacing: 64 KiB messages for two seconds; bits on the wire count 28 bytes of IP
// and UDP headers per datagram, as the rate does.
void pacing(benchmark::State& state) {
  if (!needNamespace(state)) return;
  const auto rate = static_cast<uint32_t>(state.range(0));
  zeMessageSender sender(kStream);
  sender.setPort(47301);
  sender.setMaximumTransmissionRate(rate);
  if (!sender.open()) {
    state.SkipWithError("open failed");
    return;
  }
  std::vector<char> message(64 * 1024, 'p');
  const uint32_t packets = packetsFor(static_cast<uint32_t>(message.size()), sender.getPacketSize());
  const double bitsPerMessage = (64 + 28) * 8.0 + packets * (sender.getPacketSize() + 28) * 8.0;
  for (auto _ : state) {
    const auto start = Clock::now();
    double bits = 0;
    while (Clock::now() - start < std::chrono::seconds(2)) {
      sender.send(message.data(), static_cast<uint32_t>(message.size()));
      bits += bitsPerMessage;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.counters["configured_Mbps"] = rate / 1e6;
    state.counters["achieved_Mbps"] = bits / seconds / 1e6;
    state.counters["achieved/configured"] = bits / seconds / rate;
  }
}

// 3. Unpaced: a sender thread pushes 64 KiB messages for a second while the receiver
// takes them; messages per second as the receiver gets them whole.
constexpr uint32_t kMessage = 64 * 1024;

void unpacedTransport(benchmark::State& state) {
  if (!needNamespace(state)) return;
  for (auto _ : state) {
    zeMessageSender sender(kStream);
    zeMessageReceiver receiver(kStream);
    sender.setPort(47302);
    receiver.setPort(47302);
    sender.setMaximumTransmissionRate(0xFFFFFFFFu);
    std::atomic<uint64_t> delivered{0};
    receiver.setReceiveProc([](char*, uint32_t, void* user) { ++*static_cast<std::atomic<uint64_t>*>(user); },
                            &delivered);
    if (!receiver.open() || !sender.open()) {
      state.SkipWithError("open failed");
      return;
    }
    std::vector<char> message(kMessage, 'u');
    uint64_t sent = 0;
    const auto start = Clock::now();
    while (Clock::now() - start < std::chrono::seconds(1)) {
      sender.send(message.data(), kMessage);
      ++sent;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    state.counters["sent_msg/s"] = static_cast<double>(sent) / seconds;
    state.counters["delivered_msg/s"] = static_cast<double>(delivered.load()) / seconds;
    state.counters["delivered_MB/s"] = static_cast<double>(delivered.load()) * kMessage / seconds / 1e6;
  }
}

// The same datagrams (header and packets, as the packetizer cuts them) through plain
// sockets with the receiver's 8192-byte buffer; a message counts when all its
// datagrams arrived.
void unpacedPlainUdp(benchmark::State& state) {
  if (!needNamespace(state)) return;
  zePacketizer p;
  std::vector<char> message(kMessage, 'u');
  p.packetize(message.data(), kMessage);
  const uint32_t packets = p.getNumPackets();
  char header[64];
  MulticastMessageHeader h;
  h.totalLength = kMessage;
  h.packetSize = p.getPacketSize();
  h.numPackets = packets;
  h.write(header);

  for (auto _ : state) {
    const int rx = ::socket(AF_INET, SOCK_DGRAM, 0);
    const int tx = ::socket(AF_INET, SOCK_DGRAM, 0);
    int one = 1, buffer = 8192;
    ::setsockopt(rx, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    ::setsockopt(rx, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    ::setsockopt(tx, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    sockaddr_in group{};
    group.sin_family = AF_INET;
    group.sin_port = htons(47303);
    ::bind(rx, reinterpret_cast<sockaddr*>(&group), sizeof group);
    ip_mreqn m{};
    ::inet_pton(AF_INET, "234.5.6.7", &m.imr_multiaddr);
    ::setsockopt(rx, IPPROTO_IP, IP_ADD_MEMBERSHIP, &m, sizeof m);
    group.sin_addr = m.imr_multiaddr;
    timeval tv{0, 100'000};
    ::setsockopt(rx, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);

    std::atomic<bool> run{true};
    std::atomic<uint64_t> delivered{0};
    std::thread reader([&] {
      std::vector<char> d(kMaxPacketSize);
      uint32_t inMessage = 0;
      bool whole = false;
      while (run.load()) {
        const ssize_t n = ::recv(rx, d.data(), d.size(), 0);
        if (n == 64) {
          inMessage = 0;
          whole = true;
        } else if (n > 0 && whole && ++inMessage == packets) {
          ++delivered;
          whole = false;
        }
      }
    });
    uint64_t sent = 0;
    const auto start = Clock::now();
    while (Clock::now() - start < std::chrono::seconds(1)) {
      ::sendto(tx, header, 64, 0, reinterpret_cast<sockaddr*>(&group), sizeof group);
      for (uint32_t i = 0; i < packets; ++i)
        ::sendto(tx, p.getPacket(i), p.getPacketSize(), 0, reinterpret_cast<sockaddr*>(&group), sizeof group);
      ++sent;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    run = false;
    reader.join();
    ::close(rx);
    ::close(tx);
    state.counters["sent_msg/s"] = static_cast<double>(sent) / seconds;
    state.counters["delivered_msg/s"] = static_cast<double>(delivered.load()) / seconds;
    state.counters["delivered_MB/s"] = static_cast<double>(delivered.load()) * kMessage / seconds / 1e6;
  }
}

BENCHMARK(copyBytes)->Name("1 memory/memcpy")->Arg(64 * 1024)->Arg(1 << 20);
BENCHMARK(packetizeReassemble)->Name("1 memory/packetize+reassemble")->Arg(64 * 1024)->Arg(1 << 20);
BENCHMARK(pacing)->Name("2 pacing/bit rate")->Arg(10'000'000)->Arg(100'000'000)->Iterations(1)->UseRealTime();
BENCHMARK(unpacedPlainUdp)->Name("3 unpaced/plain UDP")->Iterations(1)->UseRealTime();
BENCHMARK(unpacedTransport)->Name("3 unpaced/sender to receiver")->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
