// Transport benchmarks, each beside its anchor in one run:
//  1. packetize and reassemble in memory against memcpy of the same bytes;
//  2. pacing 64 KiB messages of 1024-byte packets back to back at 10 and 100 Mbit/s
//     for 1 s, with the default burst and none: achieved against configured rate
//     and the CPU of the sending thread; and frames of 640x480 raw (921,600 bytes)
//     at 30 a second and 400 Mbit/s: how long each takes to leave and the CPU per
//     frame; against the same datagrams paced plainly, one clock_nanosleep each;
//  3. the highest rate (unpaced): 900 KiB messages of 8192-byte packets from sender
//     to receiver for 1 s, against plain UDP moving the same datagrams with the same
//     send and receive buffers (the receive buffer ours asks for: two messages).
// 2 and 3 open sockets on 234.5.6.7: run inside tools/netns-run. Medians:
// --benchmark_repetitions=5 --benchmark_report_aggregates_only=true.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "plain_multicast.h"
#include "zefmtdata.h"
#include "zemessagereceiver.h"
#include "zemessagesender.h"
#include "zepacketizer.h"
#include "zereassembler.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint32_t kStream = 0x29099137;
constexpr const char* kGroup = "234.5.6.7";
constexpr int kSenderBuffer = 8192;  // what zeMessageSender asks for

bool needNamespace(benchmark::State& state) {
  if (std::getenv("VARZEL_NETNS") != nullptr) return true;
  state.SkipWithError("run inside tools/netns-run");
  return false;
}

// The datagrams of one message as our sender cuts them: the header, then the packets.
struct Datagrams {
  zePacketizer packets;
  char header[MulticastMessageHeader::kSize];

  Datagrams(const std::vector<char>& message, uint32_t packetSize) {
    packets.setPacketSize(packetSize);
    packets.packetize(message.data(), static_cast<uint32_t>(message.size()));
    MulticastMessageHeader h;
    h.streamId = kStream;
    h.serial = packets.getSerial();
    h.totalLength = static_cast<uint32_t>(message.size());
    h.packetSize = packetSize;
    h.numPackets = packets.getNumPackets();
    h.write(header);
  }
  double wireBits() const {
    return (MulticastMessageHeader::kSize + 28) * 8.0 + packets.getNumPackets() * (packets.getPacketSize() + 28) * 8.0;
  }
};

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

// 2. Pacing. Bits on the wire count 28 bytes of IP and UDP headers per datagram.
constexpr uint32_t kPacedMessage = 64 * 1024;
constexpr auto kPacedFor = std::chrono::seconds(1);

// Paces messages back to back for a second. The mean rate suffers when the machine
// stalls the thread for longer than the sender makes up (its burst), and exceeds
// the rate by at most the burst; the median time from one message's start to the
// next shows the pacing itself.
template <class SendOne>
void measurePacing(benchmark::State& state, uint32_t rate, double bitsPerMessage, SendOne sendOne) {
  const double cpu0 = plain::threadCpuSeconds();
  const auto start = Clock::now();
  std::vector<double> starts;
  while (Clock::now() - start < kPacedFor) {
    starts.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    sendOne();
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::vector<double> gaps;
  for (size_t i = 1; i < starts.size(); ++i) gaps.push_back(starts[i] - starts[i - 1]);
  std::nth_element(gaps.begin(), gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2), gaps.end());
  state.counters["configured_Mbps"] = rate / 1e6;
  state.counters["achieved/configured"] = static_cast<double>(starts.size()) * bitsPerMessage / seconds / rate;
  state.counters["median_message/expected"] = gaps.empty() ? 0 : gaps[gaps.size() / 2] / (bitsPerMessage / rate);
  state.counters["thread_CPU_%"] = 100 * (plain::threadCpuSeconds() - cpu0) / seconds;
  // Messages that took more than a tenth longer than their time: the thread stalled.
  state.counters["stalls"] = static_cast<double>(
      std::count_if(gaps.begin(), gaps.end(), [&](double gap) { return gap > 1.1 * bitsPerMessage / rate; }));
}

// One message, each datagram after its own clock_nanosleep.
void sendPaced(plain::Pacer& pacer, int fd, const sockaddr* to, socklen_t toLength, Datagrams& d) {
  pacer.start();
  pacer.waitTurn();
  ::sendto(fd, d.header, sizeof d.header, 0, to, toLength);
  pacer.sent(sizeof d.header);
  for (uint32_t i = 0; i < d.packets.getNumPackets(); ++i) {
    pacer.waitTurn();
    ::sendto(fd, d.packets.getPacket(i), d.packets.getPacketSize(), 0, to, toLength);
    pacer.sent(d.packets.getPacketSize());
  }
}

void pacing(benchmark::State& state) {
  if (!needNamespace(state)) return;
  const auto rate = static_cast<uint32_t>(state.range(0));
  zeMessageSender sender(kStream);
  sender.setAddress(kGroup);
  sender.setPort(47301);
  sender.setMaximumTransmissionRate(rate);
  sender.setMaximumBurst(static_cast<uint32_t>(state.range(1)));
  if (!sender.open()) {
    state.SkipWithError("open failed");
    return;
  }
  const std::vector<char> message(kPacedMessage, 'p');
  const double bitsPerMessage = Datagrams(message, sender.getPacketSize()).wireBits();
  for (auto _ : state)
    measurePacing(state, rate, bitsPerMessage, [&] { sender.send(message.data(), kPacedMessage); });
  state.counters["burst_ms"] = static_cast<double>(state.range(1)) / 1000;
}

// Frames as the end-to-end rig sends them: 921,600 bytes every 33.3 ms at 400 Mbit/s
// (19.6 ms of transmission time each) for two seconds.
constexpr uint32_t kFrame = 640 * 480 * 3;
constexpr uint32_t kFrameRate = 400'000'000;
constexpr auto kFrameInterval = std::chrono::microseconds(33'333);
constexpr int kFrames = 60;

template <class SendOne>
void measureFrames(benchmark::State& state, SendOne sendOne) {
  std::vector<double> took;
  const double cpu0 = plain::threadCpuSeconds();
  const auto start = Clock::now();
  auto next = start;
  for (int i = 0; i < kFrames; ++i) {
    std::this_thread::sleep_until(next);
    const auto t0 = Clock::now();
    sendOne();
    took.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    next += kFrameInterval;
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  state.counters["CPU_ms/frame"] = 1000 * (plain::threadCpuSeconds() - cpu0) / kFrames;
  std::sort(took.begin(), took.end());
  state.counters["send_ms_p50"] = took[took.size() / 2];
  state.counters["send_ms_max"] = took.back();
  state.counters["achieved_Mbps"] = kFrames * Datagrams(std::vector<char>(kFrame), 1024).wireBits() / seconds / 1e6;
}

void pacedFrames(benchmark::State& state) {
  if (!needNamespace(state)) return;
  zeMessageSender sender(kStream);
  sender.setAddress(kGroup);
  sender.setPort(47304);
  sender.setMaximumTransmissionRate(kFrameRate);
  if (!sender.open()) {
    state.SkipWithError("open failed");
    return;
  }
  const std::vector<char> frame(kFrame, 'f');
  for (auto _ : state) measureFrames(state, [&] { sender.send(frame.data(), kFrame); });
}

void pacedFramesPlain(benchmark::State& state) {
  if (!needNamespace(state)) return;
  Datagrams d(std::vector<char>(kFrame, 'f'), 1024);
  const int fd = plain::openSender(kSenderBuffer);
  const sockaddr_in group = plain::groupAddress(kGroup, 47304);
  const auto to = reinterpret_cast<const sockaddr*>(&group);
  plain::Pacer pacer(kFrameRate);
  for (auto _ : state) measureFrames(state, [&] { sendPaced(pacer, fd, to, sizeof group, d); });
  ::close(fd);
}

void pacingPlain(benchmark::State& state) {
  if (!needNamespace(state)) return;
  const auto rate = static_cast<uint32_t>(state.range(0));
  const std::vector<char> message(kPacedMessage, 'p');
  Datagrams d(message, 1024);
  const int fd = plain::openSender(kSenderBuffer);
  const sockaddr_in group = plain::groupAddress(kGroup, 47301);
  const auto to = reinterpret_cast<const sockaddr*>(&group);
  for (auto _ : state) {
    plain::Pacer pacer(rate);
    measurePacing(state, rate, d.wireBits(), [&] { sendPaced(pacer, fd, to, sizeof group, d); });
  }
  ::close(fd);
}

// 3. Unpaced: what the receiver gets whole, per second.
constexpr uint32_t kMessage = 900 * 1024;
constexpr uint32_t kPacketSize = 8192;
constexpr auto kUnpacedFor = std::chrono::seconds(1);

void reportUnpaced(benchmark::State& state, uint64_t sent, uint64_t delivered, double seconds, int receiveBuffer) {
  state.counters["sent_MB/s"] = static_cast<double>(sent) * kMessage / seconds / 1e6;
  state.counters["delivered_MB/s"] = static_cast<double>(delivered) * kMessage / seconds / 1e6;
  state.counters["lost_%"] = sent > 0 ? 100.0 * static_cast<double>(sent - delivered) / static_cast<double>(sent) : 0;
  state.counters["receive_buffer"] = receiveBuffer;
}

void unpacedTransport(benchmark::State& state) {
  if (!needNamespace(state)) return;
  for (auto _ : state) {
    zeMessageSender sender(kStream);
    zeMessageReceiver receiver(kStream);
    sender.setAddress(kGroup);
    receiver.setAddress(kGroup);
    sender.setPort(47302);
    receiver.setPort(47302);
    sender.setPacketSize(kPacketSize);
    sender.setMaximumTransmissionRate(0xFFFFFFFFu);
    std::atomic<uint64_t> delivered{0};
    receiver.setReceiveProc([](char*, uint32_t, void* user) { ++*static_cast<std::atomic<uint64_t>*>(user); },
                            &delivered);
    if (!receiver.open() || !sender.open()) {
      state.SkipWithError("open failed");
      return;
    }
    const std::vector<char> message(kMessage, 'u');
    sender.send(message.data(), kMessage);  // the receiver sizes its buffer for it
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const uint64_t before = delivered.load();
    uint64_t sent = 0;
    const auto start = Clock::now();
    while (Clock::now() - start < kUnpacedFor) {
      sender.send(message.data(), kMessage);
      ++sent;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    reportUnpaced(state, sent, delivered.load() - before, seconds, receiver.getReceiveBufferSize());
  }
}

// The same datagrams through plain sockets with the same buffers; the reader
// copies each packet's fragment into the message, as the reassembler does, and a
// message counts when all its packets arrived.
void unpacedPlainUdp(benchmark::State& state) {
  if (!needNamespace(state)) return;
  const std::vector<char> message(kMessage, 'u');
  Datagrams d(message, kPacketSize);
  const uint32_t packets = d.packets.getNumPackets();
  // What ours asks for: two messages, with 128 bytes of the system's bookkeeping a datagram.
  const int receiveBuffer =
      static_cast<int>(2 * (MulticastMessageHeader::kSize + packets * kPacketSize + (packets + 1) * 128));
  for (auto _ : state) {
    const int rx = plain::openReceiver(kGroup, 47303, receiveBuffer);
    const int tx = plain::openSender(kSenderBuffer);
    const sockaddr_in group = plain::groupAddress(kGroup, 47303);
    const auto to = reinterpret_cast<const sockaddr*>(&group);
    std::atomic<bool> run{true};
    std::atomic<uint64_t> delivered{0};
    std::thread reader([&] {
      std::vector<char> datagram(kMaxPacketSize), whole(kMessage);
      uint32_t inMessage = 0;
      bool reading = false;
      while (run.load()) {
        const ssize_t n = ::recv(rx, datagram.data(), datagram.size(), 0);
        if (n == MulticastMessageHeader::kSize) {
          inMessage = 0;
          reading = true;
        } else if (n == kPacketSize && reading) {
          MulticastPacketHeader h;
          h.read(datagram.data(), kPacketSize);
          if (h.fragmentOffset + h.fragmentLength <= kMessage)
            std::memcpy(whole.data() + h.fragmentOffset, datagram.data() + MulticastPacketHeader::kSize,
                        h.fragmentLength);
          if (++inMessage == packets) {
            ++delivered;
            reading = false;
          }
        }
      }
    });
    uint64_t sent = 0;
    const auto start = Clock::now();
    while (Clock::now() - start < kUnpacedFor) {
      ::sendto(tx, d.header, sizeof d.header, 0, to, sizeof group);
      for (uint32_t i = 0; i < packets; ++i) ::sendto(tx, d.packets.getPacket(i), kPacketSize, 0, to, sizeof group);
      ++sent;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    run = false;
    reader.join();
    reportUnpaced(state, sent, delivered.load(), seconds, plain::receiveBufferOf(rx));
    ::close(rx);
    ::close(tx);
  }
}

BENCHMARK(copyBytes)->Name("1 memory/memcpy (anchor)")->Arg(64 * 1024)->Arg(1 << 20);
BENCHMARK(packetizeReassemble)->Name("1 memory/packetize+reassemble")->Arg(64 * 1024)->Arg(1 << 20);
BENCHMARK(pacingPlain)->Name("2 pacing/plain clock_nanosleep (anchor)")->Arg(10'485'760)->Arg(104'857'600)
    ->Iterations(1)->UseRealTime();
BENCHMARK(pacing)->Name("2 pacing/zeMessageSender")->ArgNames({"rate", "burst_us"})
    ->Args({10'485'760, zeRateController::kDefaultBurst})->Args({104'857'600, zeRateController::kDefaultBurst})
    ->Args({104'857'600, 0})->Iterations(1)->UseRealTime();
BENCHMARK(pacedFramesPlain)->Name("2 frames/plain clock_nanosleep (anchor)")->Iterations(1)->UseRealTime();
BENCHMARK(pacedFrames)->Name("2 frames/zeMessageSender")->Iterations(1)->UseRealTime();
BENCHMARK(unpacedPlainUdp)->Name("3 unpaced/plain UDP (anchor)")->Iterations(1)->UseRealTime();
BENCHMARK(unpacedTransport)->Name("3 unpaced/sender to receiver")->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
