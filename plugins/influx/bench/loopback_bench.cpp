// Raw video at 30 frames/s through the multicast sender and receiver filters
// (a counting source into Outflux in one graph; Influx into a counting renderer
// in each receiving graph) at the highest rate, against the anchor: plain UDP
// moving frames of the same size in datagrams of the same size at the same pace
// to as many plain receivers, each with a 4 MiB receive buffer. Prints frames
// sent and rendered per second, the frames lost, and process CPU per frame.
// Run inside tools/netns-run.
//
//   influx_loopback_bench [seconds per run] [packet size]
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "bench_usage.h"
#include "com_ptr.h"
#include "counting_renderer.h"
#include "counting_source.h"
#include "device_interfaces.h"
#include "filter_factory.h"
#include "graph_interfaces.h"
#include "CInfluxFilter.h"
#include "media_classes.h"
#include "COutfluxFilter.h"
#include "plain_multicast.h"
#include "runtime.h"

namespace {

using Clock = std::chrono::steady_clock;
// REFERENCE_TIME counts 100 ns units, so 333,333 units are 33.3 ms, one frame at 30 frames/s.
constexpr REFERENCE_TIME kFrameTime = 333'333;  // 30 frames/s
// 4 << 20 bytes is 4 MiB, the receive buffer of each plain UDP receiver.
constexpr int kPlainReceiveBuffer = 4 << 20;

// The measure of one run, filled by runFlux or runUdp and read by print; delivered has one entry
// per receiver.
struct Result {
  double seconds = 0;
  unsigned sent = 0;
  std::vector<unsigned> delivered;  // per receiver
  double cpu = 0;                   // process user + system seconds
  unsigned incomplete = 0;          // messages the receivers gave up (all receivers, whole run)
  unsigned overflowed = 0;          // frames their delivery queues dropped
};

// User plus system CPU time of the whole process, so every thread counts, the sender's and the
// receivers' alike.
double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

using platform::com::ComPtr;
using namespace platform::mediabase::testing;

// Creates the class in-process and asks it for T's own interface id.
template <class T>
ComPtr<T> make(const CLSID& clsid) {
  ComPtr<T> p;
  CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, T::iid, p.putVoid());
  return p;
}

ComPtr<IPin> pinOf(IBaseFilter* f, const char16_t* id) {
  ComPtr<IPin> pin;
  f->FindPin(id, pin.put());
  return pin;
}

// One receiving graph: Influx into a counting renderer.
struct Receiver {
  ComPtr<IGraphBuilder> graph = make<IGraphBuilder>(CLSID_FilterGraph);
  ComPtr<IBaseFilter> influx;
  ComPtr<IBaseFilter> rendererRef;
  CCountingRenderer* renderer = nullptr;

  Receiver(const char* group, unsigned short port) {
    platform::mediabase::createInstance<CInfluxFilter>(nullptr, IID_IBaseFilter, influx.putVoid());
    auto in = influx.as<IvzInflux>();
    // The group and port are set before the filter joins its graph.
    in->setAddress(group);
    in->setPort(port);
    HRESULT hr = S_OK;
    renderer = new CCountingRenderer(&hr);
    // rendererRef holds the COM reference that keeps the renderer alive; renderer is the same
    // object seen as its class, for InputPin and records.
    rendererRef = ComPtr<IBaseFilter>(static_cast<IBaseFilter*>(renderer));
    graph->AddFilter(influx.get(), u"Influx");
    graph->AddFilter(rendererRef.get(), u"Renderer");
  }
  // Connects once the received type has settled, and runs.
  bool start() {
    const auto settle = Clock::now();
    // Connecting fails until Influx has settled on a type from the received messages, so the
    // connect is retried every 10 ms for up to 5 s; false when it never succeeds.
    while (graph->ConnectDirect(pinOf(influx.get(), u"Out").get(), renderer->InputPin(), nullptr) != S_OK) {
      if (Clock::now() - settle > std::chrono::seconds(5)) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return graph.as<IMediaControl>()->Run() == S_OK;
  }
};

Result runFlux(int width, int height, int receivers, double seconds, unsigned packetSize) {
  constexpr const char* kGroup = "239.88.0.1";
  ComPtr<IGraphBuilder> sendGraph = make<IGraphBuilder>(CLSID_FilterGraph);
  ComPtr<IBaseFilter> outflux;
  platform::mediabase::createInstance<COutfluxFilter>(nullptr, IID_IBaseFilter, outflux.putVoid());
  auto out = outflux.as<IvzOutflux>();
  out->setAddress(kGroup);
  out->setPort(23000);
  out->setMaximumTransmissionRate(0xFFFFFFFF);
  out->setMaximumPacketSize(packetSize);
  std::vector<std::unique_ptr<Receiver>> rx;
  // The receiving graphs are built before the sending graph runs, and started only after it runs,
  // since start waits for received messages.
  for (int i = 0; i < receivers; ++i) rx.push_back(std::make_unique<Receiver>(kGroup, 23000));
  HRESULT hr = S_OK;
  CountingSourceOptions options;
  options.type = makeRgb24Type(width, height, kFrameTime);
  options.frameTime = kFrameTime;
  auto* source = new CCountingSource(&hr, options);
  ComPtr<IBaseFilter> sourceRef(static_cast<IBaseFilter*>(source));
  sendGraph->AddFilter(sourceRef.get(), u"Source");
  sendGraph->AddFilter(outflux.get(), u"Outflux");
  sendGraph->ConnectDirect(source->OutputPin(), pinOf(outflux.get(), u"Input").get(), nullptr);
  sendGraph.as<IMediaControl>()->Run();
  Result r;
  for (auto& receiver : rx)
    if (!receiver->start()) {
      std::printf("  a receiver did not connect\n");
      sendGraph.as<IMediaControl>()->Stop();
      return r;
    }
  // Half a second of warm-up before the measured window opens.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  // Frames sent in the window, counted at each receiver by their numbers.
  const long sent0 = source->delivered();
  const double cpu0 = cpuSeconds();
  const auto t0 = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  // The frames the source delivered inside the window; frames numbered in [sent0, sent1) are the
  // ones looked for at each receiver.
  const long sent1 = source->delivered();
  r.sent = static_cast<unsigned>(sent1 - sent0);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the last frames on their way
  // CPU is read after the 200 ms tail, so it includes the work of delivering the window's last
  // frames.
  r.cpu = cpuSeconds() - cpu0;
  for (auto& receiver : rx) {
    unsigned n = 0;
    // The comparison adds 1 per rendered frame numbered inside the window, so frames of the
    // warm-up and the tail do not count.
    for (const RenderedSample& f : receiver->renderer->records()) n += f.number >= sent0 && f.number < sent1;
    r.delivered.push_back(n);
    auto in = receiver->influx.as<IvzInflux>();
    unsigned dropped = 0, overflowed = 0;
    in->getNumDropFrames(&dropped);
    in->getNumOverflowFrames(&overflowed);
    // These counters are the filter's own since it started, so they cover the whole run, not just
    // the window.
    r.incomplete += dropped;
    r.overflowed += overflowed;
  }
  sendGraph.as<IMediaControl>()->Stop();
  for (auto& receiver : rx) receiver->graph.as<IMediaControl>()->Stop();
  return r;
}

// Plain UDP: each frame as datagrams of `packetSize` bytes, the first 8 bytes of
// each its frame number and offset, one frame every 1/30 s; a frame counts when
// all its bytes came.
Result runUdp(size_t frameBytes, int receivers, double seconds, unsigned packetSize) {
  constexpr const char* kGroup = "239.88.0.2";
  // Each datagram carries 8 header bytes; with 8192-byte packets a 1920×1080 RGB24 frame of
  // 6,220,800 bytes goes as 760 full datagrams of 8184 payload bytes and one of 960.
  const size_t payload = packetSize - 8;
  Result r;
  std::atomic<bool> running{true};
  std::vector<std::atomic<unsigned>> delivered(static_cast<size_t>(receivers));
  std::vector<std::thread> threads;
  for (int k = 0; k < receivers; ++k) {
    const int fd = plain::openReceiver(kGroup, 23001, kPlainReceiveBuffer);
    threads.emplace_back([&, fd, k] {
      std::vector<char> datagram(packetSize), frame(frameBytes);
      // A datagram of a new frame number resets the byte count, so a frame counts only when all
      // its bytes arrive before any datagram of another frame.
      uint32_t current = 0xFFFFFFFF;
      size_t got = 0;
      while (running.load()) {
        const ssize_t n = ::recv(fd, datagram.data(), datagram.size(), 0);
        // Failed reads and datagrams shorter than the 8-byte header are skipped.
        if (n < 8) continue;
        uint32_t number = 0, offset = 0;
        std::memcpy(&number, datagram.data(), 4);
        std::memcpy(&offset, datagram.data() + 4, 4);
        if (number != current) {
          current = number;
          got = 0;
        }
        const size_t length = static_cast<size_t>(n) - 8;
        if (offset + length <= frameBytes) std::memcpy(frame.data() + offset, datagram.data() + 8, length);
        got += length;
        // A frame counts when its payload bytes add up exactly to the frame size.
        if (got == frameBytes) delivered[static_cast<size_t>(k)].fetch_add(1);
      }
      ::close(fd);
    });
  }
  const int tx = plain::openSender(8192);
  const sockaddr_in group = plain::groupAddress(kGroup, 23001);
  std::vector<char> frame(frameBytes, 0x5A), datagram(packetSize);
  const double cpu0 = cpuSeconds();
  const auto t0 = Clock::now();
  auto next = t0;
  // Sending stops at the first frame boundary past the run's length; each frame waits for its slot
  // on a fixed 33.3 ms grid from t0, so a late frame does not shift the ones after it.
  for (uint32_t number = 0; Clock::now() - t0 < std::chrono::duration<double>(seconds); ++number) {
    std::this_thread::sleep_until(next);
    next += std::chrono::nanoseconds(kFrameTime * 100);
    for (uint32_t offset = 0; offset < frameBytes; offset += static_cast<uint32_t>(payload)) {
      // The last datagram of a frame carries what remains, 960 payload bytes in the example above.
      const auto length = static_cast<uint32_t>(std::min(payload, frameBytes - offset));
      std::memcpy(datagram.data(), &number, 4);
      std::memcpy(datagram.data() + 4, &offset, 4);
      std::memcpy(datagram.data() + 8, frame.data() + offset, length);
      ::sendto(tx, datagram.data(), length + 8, 0, reinterpret_cast<const sockaddr*>(&group), sizeof group);
    }
    ++r.sent;
  }
  r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  // The receivers get 200 ms to take the last frames before their threads are told to stop.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  running = false;
  for (auto& t : threads) t.join();
  r.cpu = cpuSeconds() - cpu0;
  for (auto& d : delivered) r.delivered.push_back(d.load());
  ::close(tx);
  return r;
}

void print(const char* name, const Result& r) {
  unsigned worst = r.sent;
  unsigned total = 0;
  for (unsigned d : r.delivered) {
    worst = std::min(worst, d);
    total += d;
  }
  // Loss follows the worst receiver: 150 sent and 147 at the worst receiver give 2.00 %.
  const double lost = r.sent > 0 ? 100.0 * (r.sent - std::min(worst, r.sent)) / r.sent : 0;
  // Rates divide by the measured seconds; CPU per frame divides over the frames all receivers
  // rendered, so 0.3 s of CPU over 150 frames is 2.00 ms.
  std::printf("  %-26s sent %5.1f frames/s  rendered (worst receiver) %5.1f frames/s  lost %5.2f %%  "
              "CPU %.2f ms per rendered frame\n",
              name, r.sent / r.seconds, worst / r.seconds, lost, total ? 1000.0 * r.cpu / total : 0.0);
  // The second line appears only when Influx reported given-up or overflowed frames; the UDP
  // anchor leaves both at 0.
  if (r.incomplete + r.overflowed > 0)
    std::printf("  %-26s of which given up incomplete %u, dropped by a full delivery queue %u\n", "", r.incomplete,
                r.overflowed);
}

}  // namespace

int main(int argc, char** argv) {
  if (vzbench::printedUsage(argc, argv,
                            "usage: influx_loopback_bench [seconds per run, default 5] [packet size, default 8192]\n"
                            "Run inside tools/netns-run; frames per second, lost and CPU on standard output.\n"))
    return 0;
  // Without the variable that tools/netns-run sets, the benchmark prints a hint and returns 0
  // instead of sending multicast on the host network.
  if (std::getenv("VARZEL_NETNS") == nullptr) {
    std::printf("run inside tools/netns-run\n");
    return 0;
  }
  // Missing arguments take 5 seconds and 8192-byte packets.
  const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
  const unsigned packetSize = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 8192;
  CoInitialize(nullptr);
  platform::media::registerMediaClasses();
  struct Case {
    int width, height, receivers;
  } cases[] = {{1920, 1080, 1}, {640, 480, 4}};
  std::printf("raw RGB24 at 30 frames/s, %u-byte packets, highest rate, %.1f s per run\n", packetSize, seconds);
  for (const Case& c : cases) {
    std::printf("%dx%d, %d receiver%s\n", c.width, c.height, c.receivers, c.receivers > 1 ? "s" : "");
    print("Outflux to Influx", runFlux(c.width, c.height, c.receivers, seconds, packetSize));
    // The anchor moves width × height × 3 bytes per frame, the size of an RGB24 picture.
    print("anchor: plain UDP, 4 MiB", runUdp(static_cast<size_t>(c.width) * c.height * 3, c.receivers, seconds,
                                             packetSize));
  }
  return 0;
}
