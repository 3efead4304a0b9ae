// The multicast sender's render step, sample by sample: how long the streaming
// thread is held, and how long after the sample was due the message's first and
// last datagrams arrive at a receiving socket (kernel stamps). Anchor: a plain
// sender putting the same datagrams on the wire, paced with clock_nanosleep, on
// the streaming thread itself. Medians over each run. Run inside tools/netns-run.
//
//   outflux_send_bench [samples per case]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "bench_usage.h"
#include "fake_media_sample.h"
#include "no_com.h"
#include "outflux_sender.h"
#include "plain_multicast.h"
#include "zefmtdata.h"
#include "zepacketizer.h"

namespace {

constexpr const char* kGroup = "239.78.9.1";


struct Case {
  const char* what;
  uint32_t sampleBytes;
  uint32_t packetSize;
  uint32_t rate;
  int intervalMs;  // between render calls
};

// Kernel arrival stamps of each message's header and last packet.
class Watch {
 public:
  explicit Watch(uint16_t port) : _fd(plain::openReceiver(kGroup, port, 8 << 20, 200)) {
    plain::stampArrivals(_fd);
    _thread = std::thread([this] { run(); });
  }
  ~Watch() {
    _run = false;
    _thread.join();
    ::close(_fd);
  }
  // Arrivals (header, last packet) of the messages so far, in order.
  std::vector<std::pair<int64_t, int64_t>> arrivals() {
    std::lock_guard<std::mutex> lock(_lock);
    return _arrivals;
  }
  uint32_t messageLength() const { return _length.load(); }

 private:
  void run() {
    std::vector<char> d(kMaxPacketSize);
    int64_t header = -1;
    uint32_t left = 0;
    while (_run.load()) {
      int n = 0;
      const int64_t at = plain::receiveStamped(_fd, d.data(), d.size(), &n);
      if (at < 0) continue;
      if (n == MulticastMessageHeader::kSize) {
        MulticastMessageHeader h;
        h.read(d.data(), MulticastMessageHeader::kSize);
        header = at;
        left = h.numPackets;
        _length = h.totalLength;
      } else if (header >= 0 && left > 0 && --left == 0) {
        std::lock_guard<std::mutex> lock(_lock);
        _arrivals.emplace_back(header, at);
        header = -1;
      }
    }
  }

  int _fd;
  std::atomic<bool> _run{true};
  std::atomic<uint32_t> _length{0};
  std::mutex _lock;
  std::vector<std::pair<int64_t, int64_t>> _arrivals;
  std::thread _thread;
};

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// Renders `samples` samples, one every interval; `render` is called with each.
template <class Render>
void run(const char* side, const Case& c, int samples, uint16_t port, Render render) {
  Watch watch(port);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // A sample is due at its place in the schedule; a render call that comes late
  // because the one before held the thread counts from there.
  std::vector<int64_t> starts;
  std::vector<double> held;
  auto next = std::chrono::steady_clock::now();
  const int64_t wallStart = plain::wallNanoseconds();
  for (int i = 0; i < samples; ++i) {
    std::this_thread::sleep_until(next);
    next += std::chrono::milliseconds(c.intervalMs);
    starts.push_back(wallStart + int64_t{i} * c.intervalMs * 1'000'000);
    const auto t0 = std::chrono::steady_clock::now();
    render(i);
    held.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const auto arrivals = watch.arrivals();
  std::vector<double> first, last;
  for (size_t i = 0; i < arrivals.size() && i < starts.size(); ++i) {
    first.push_back(static_cast<double>(arrivals[i].first - starts[i]) / 1e6);
    last.push_back(static_cast<double>(arrivals[i].second - starts[i]) / 1e6);
  }
  std::printf("  %-22s thread held %8.3f ms   to first datagram %8.3f ms   to last %8.3f ms   (%zu of %d arrived)\n",
              side, median(held), median(first), median(last), arrivals.size(), samples);
}

void bench(const Case& c, int samples) {
  std::printf("%s: %u-byte samples every %d ms, %u-byte packets, %s\n", c.what, c.sampleBytes, c.intervalMs,
              c.packetSize, c.rate == 0xFFFFFFFF ? "highest rate (not paced)" : "paced");
  FakeMediaSample sample;
  sample.data.assign(c.sampleBytes, 0x5A);
  uint32_t messageLength = 0;
  {
    NoCom<OutfluxSender> s;
    s.setAddress(kGroup);
    s.setPort(21100);
    s.setMaximumPacketSize(c.packetSize);
    s.setMaximumTransmissionRate(c.rate);
    run("Outflux", c, samples, 21100, [&](int) { s.render(&sample); });
    std::printf("  %-22s %u samples waited for the send queue, %.1f ms in all\n", "", s.getNumSendWaits(),
                static_cast<double>(s.getSendWaitMicroseconds()) / 1000);
    Watch probe(21101);
    s.setPort(21101);
    s.render(&sample);
    for (int i = 0; i < 100 && probe.messageLength() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    messageLength = probe.messageLength();
  }
  // The anchor sends a message of the same length, datagram for datagram.
  std::vector<char> message(messageLength, 0x5A);
  zePacketizer packets;
  packets.setPacketSize(c.packetSize);
  const int fd = plain::openSender(8192);
  const sockaddr_in group = plain::groupAddress(kGroup, 21102);
  const auto to = reinterpret_cast<const sockaddr*>(&group);
  plain::Pacer pacer(c.rate == 0xFFFFFFFF ? 0 : c.rate);
  run("anchor: plain, paced", c, samples, 21102, [&](int) {
    packets.packetize(message.data(), messageLength);
    MulticastMessageHeader h;
    h.totalLength = messageLength;
    h.packetSize = c.packetSize;
    h.numPackets = packets.getNumPackets();
    char header[MulticastMessageHeader::kSize];
    h.write(header);
    pacer.start();
    pacer.waitTurn();
    ::sendto(fd, header, sizeof header, 0, to, sizeof group);
    pacer.sent(sizeof header);
    for (uint32_t i = 0; i < packets.getNumPackets(); ++i) {
      pacer.waitTurn();
      ::sendto(fd, packets.getPacket(i), c.packetSize, 0, to, sizeof group);
      pacer.sent(c.packetSize);
    }
  });
  ::close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  if (vzbench::printedUsage(argc, argv,
                            "usage: outflux_send_bench [samples per case, default 40]\n"
                            "Run inside tools/netns-run; medians in microseconds on standard output.\n"))
    return 0;
  if (std::getenv("VARZEL_NETNS") == nullptr) {
    std::printf("run inside tools/netns-run\n");
    return 0;
  }
  const int samples = argc > 1 ? std::atoi(argv[1]) : 40;
  const Case cases[] = {
      {"default settings, sender keeping up", 16 * 1024, 1024, 10'485'760, 50},
      {"default settings, samples faster than the rate", 64 * 1024, 1024, 10'485'760, 20},
      {"raw 640x480 at 30 frames/s", 640 * 480 * 3, 8192, 0xFFFFFFFF, 33},
  };
  for (const Case& c : cases) bench(c, samples);
  return 0;
}
