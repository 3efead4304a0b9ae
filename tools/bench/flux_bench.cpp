// Frames through the multicast sender and receiver cores (Outflux to Influx)
// against a plain UDP sender and receiver moving the same bytes, at an
// unlimited rate. Prints frames per second (sent and delivered) and process
// CPU time per delivered frame. Run inside tools/netns-run.
//
//   flux_bench [seconds per run] [packet size]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "../../plugins/influx/tests/buffersample.h"
#include "../../plugins/outflux/tests/fakemediasample.h"
#include "influxreceiver.h"
#include "outfluxsender.h"

namespace {

// Stubs COM reference counting: AddRef and Release always return 1 and free nothing, and
// QueryInterface fails, so the sender and receiver cores can live on the stack.
template <class Base>
class NoCom : public Base {
 public:
  HRESULT QueryInterface(REFIID, void** ppv) override {
    if (ppv) *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
};

class Receiver : public NoCom<InfluxReceiver> {
 protected:
  bool isOutputConnected() override { return true; }
};

struct Result {
  double seconds = 0;
  unsigned sent = 0;
  unsigned delivered = 0;
  double cpu = 0;  // process user + system seconds
};

// CPU time of the whole process, both bench threads included; seconds and microseconds are summed
// apart, e.g. 1 s 700000 us user plus 0 s 400000 us system gives 1 + 1.1 = 2.1 s.
double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

using Clock = std::chrono::steady_clock;

// Renders one frame after another into the sender for `seconds` while a consumer thread counts the
// frames the receiver delivers.
Result runFlux(const MediaTypePreset& type, size_t frameBytes, double seconds, unsigned packetSize) {
  NoCom<OutfluxSender> tx;
  Receiver rx;
  tx.setAddress("239.88.0.1");
  tx.setPort(23000);
  tx.setMaximumTransmissionRate(0xFFFFFFFF);
  tx.setMaximumPacketSize(packetSize);
  rx.setAddress("239.88.0.1");
  rx.setPort(23000);
  tx.setInputType(&type.getMediaType());
  FakeMediaSample sample;
  sample.data.assign(frameBytes, 0x5A);
  // Settle the type, connect and let the replay pass.
  for (int i = 0; i < 40; ++i) {
    // Up to 40 frames, 5 ms apart, are sent until the receiver offers a media type; the bench goes
    // on even if none came.
    tx.render(&sample);
    OwnedMediaType offered;
    if (rx.offeredType(&offered) == S_OK) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  rx.onConnected();
  rx.onRun();
  BufferSample buffer(frameBytes);
  // Drains every frame already queued by the settling loop, so the measured count holds only
  // frames sent afterwards.
  while (rx.deliver(&buffer) == S_OK) {
  }

  Result r;
  std::atomic<bool> sending{true};
  std::atomic<unsigned> delivered{0};
  // Polls deliver without sleeping until sending turns false; its CPU time counts in the result.
  std::thread consumer([&] {
    BufferSample out(frameBytes);
    while (sending.load())
      if (rx.deliver(&out) == S_OK) delivered.fetch_add(1);
  });
  const double cpu0 = cpuSeconds();
  const auto t0 = Clock::now();
  while (std::chrono::duration<double>(Clock::now() - t0).count() < seconds) {
    tx.render(&sample);
    ++r.sent;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the last frames arrive
  // The time includes the 50 ms wait: a 3 s run is divided by about 3.05 s.
  r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  sending = false;
  rx.onStop();
  consumer.join();
  r.cpu = cpuSeconds() - cpu0;
  r.delivered = delivered.load();
  return r;
}

// Plain UDP: each frame as datagrams of `packetSize` bytes, the first 8 bytes
// of each its frame number and offset; a frame counts when all its bytes came.
Result runUdp(size_t frameBytes, double seconds, unsigned packetSize) {
  const int rxFd = socket(AF_INET, SOCK_DGRAM, 0);
  const int txFd = socket(AF_INET, SOCK_DGRAM, 0);
  const int one = 1;
  setsockopt(rxFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  const int buffer = 8192;  // as the transport's group socket
  setsockopt(rxFd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
  setsockopt(txFd, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
  sockaddr_in group{};
  group.sin_family = AF_INET;
  group.sin_port = htons(23001);
  inet_pton(AF_INET, "239.88.0.2", &group.sin_addr);
  sockaddr_in any = group;
  any.sin_addr.s_addr = htonl(INADDR_ANY);
  // Bound to any address on the group's port, so datagrams sent to the group reach the socket once
  // it joins.
  bind(rxFd, reinterpret_cast<sockaddr*>(&any), sizeof any);
  ip_mreq m{};
  m.imr_multiaddr = group.sin_addr;
  setsockopt(rxFd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &m, sizeof m);
  // A 100 ms receive timeout lets the receiver thread recheck `running` when no datagram comes;
  // without it recv could block for good and the join would hang.
  timeval tv{0, 100000};
  setsockopt(rxFd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);

  Result r;
  std::atomic<bool> running{true};
  std::atomic<unsigned> delivered{0};
  std::thread receiver([&] {
    std::vector<char> datagram(packetSize + 8);
    std::vector<char> frame(frameBytes);
    // Starts unequal to frame 0, so the first datagram starts a fresh count.
    uint32_t current = 0xFFFFFFFF;
    size_t got = 0;
    while (running.load()) {
      const ssize_t n = recv(rxFd, datagram.data(), datagram.size(), 0);
      // Timeouts (-1) and datagrams shorter than the 8-byte header are skipped.
      if (n < 8) continue;
      uint32_t number = 0, offset = 0;
      std::memcpy(&number, datagram.data(), 4);
      std::memcpy(&offset, datagram.data() + 4, 4);
      // A new frame number resets the count: a frame with a lost datagram never reaches frameBytes
      // and is not delivered.
      if (number != current) {
        current = number;
        got = 0;
      }
      const size_t length = static_cast<size_t>(n) - 8;
      if (offset + length <= frameBytes) std::memcpy(frame.data() + offset, datagram.data() + 8, length);
      got += length;
      // With 1024-byte packets a 1920x1080 RGB24 frame of 6220800 bytes takes 6075 datagrams; the
      // frame counts on the last.
      if (got == frameBytes) delivered.fetch_add(1);
    }
  });
  std::vector<char> payload(frameBytes, 0x5A);
  std::vector<char> datagram(packetSize + 8);
  const double cpu0 = cpuSeconds();
  const auto t0 = Clock::now();
  // Time is checked only between frames, so the last frame is sent whole.
  for (uint32_t number = 0; std::chrono::duration<double>(Clock::now() - t0).count() < seconds; ++number) {
    for (uint32_t offset = 0; offset < frameBytes; offset += packetSize) {
      // The last datagram of a frame may be short: 49152 bytes in 1000-byte packets give 49
      // datagrams, the last of 152 bytes.
      const uint32_t length = static_cast<uint32_t>(std::min<size_t>(packetSize, frameBytes - offset));
      std::memcpy(datagram.data(), &number, 4);
      std::memcpy(datagram.data() + 4, &offset, 4);
      std::memcpy(datagram.data() + 8, payload.data() + offset, length);
      sendto(txFd, datagram.data(), length + 8, 0, reinterpret_cast<sockaddr*>(&group), sizeof group);
    }
    ++r.sent;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  running = false;
  receiver.join();
  r.cpu = cpuSeconds() - cpu0;
  r.delivered = delivered.load();
  close(rxFd);
  close(txFd);
  return r;
}

// Rates are per wall second of the run; CPU per frame is 1000 * cpu / delivered ms, e.g. 3 s over
// 1500 frames gives 2 ms, and 0 when nothing was delivered.
void print(const char* name, const Result& r) {
  std::printf("  %-6s sent %8.1f fps  delivered %8.1f fps  CPU %6.2f s (%7.3f ms per delivered frame)\n", name,
              r.sent / r.seconds, r.delivered / r.seconds, r.cpu,
              r.delivered ? 1000.0 * r.cpu / r.delivered : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  // An unparsable argument reads as 0: a 0-second run sends no frames.
  const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
  const unsigned packetSize = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 1024;
  MediaTypePreset rgb;
  rgb.setVideoFormat(MediaTypePreset::videoRGB24);
  rgb.setVideoResolution(MediaTypePreset::resHD1080i);
  MediaTypePreset mjpeg;
  mjpeg.setVideoFormat(MediaTypePreset::videoMJPEG);
  mjpeg.setVideoResolution(MediaTypePreset::res640x480);
  // No MJPEG encoder here yet: a synthetic payload of a typical 640x480 MJPEG frame.
  constexpr size_t kMjpegBytes = 48 * 1024;
  struct Case {
    const char* name;
    const MediaTypePreset* type;
    size_t bytes;
  } cases[] = {{"1920x1080 RGB24 raw", &rgb, 1920u * 1080 * 3}, {"640x480 MJPEG (synthetic 48 KiB)", &mjpeg, kMjpegBytes}};
  std::printf("packet size %u bytes, %.1f s per run, unlimited rate\n", packetSize, seconds);
  for (const Case& c : cases) {
    std::printf("%s, %zu bytes per frame\n", c.name, c.bytes);
    const Result flux = runFlux(*c.type, c.bytes, seconds, packetSize);
    const Result udp = runUdp(c.bytes, seconds, packetSize);
    print("flux", flux);
    print("udp", udp);
    // Each ratio is flux over udp; the CPU ratio compares per-frame costs and is 0 unless both
    // runs delivered frames.
    const double fluxFps = flux.delivered / flux.seconds, udpFps = udp.delivered / udp.seconds;
    std::printf("  ratio flux/udp: delivered fps %.2f, sent fps %.2f, CPU per delivered frame %.2f\n",
                udpFps > 0 ? fluxFps / udpFps : 0.0, (flux.sent / flux.seconds) / (udp.sent / udp.seconds),
                (flux.delivered && udp.delivered) ? (flux.cpu / flux.delivered) / (udp.cpu / udp.delivered) : 0.0);
  }
  return 0;
}
