// Frames through the multicast sender and receiver filters (a counting source
// into Outflux in one graph, Influx into a counting renderer in another)
// against a plain UDP sender and receiver moving the same bytes, at an
// unlimited rate. Prints frames per second (sent and delivered) and process
// CPU time per delivered frame. Run inside tools/netns-run.
//
//   influx_loopback_bench [seconds per run] [packet size]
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

#include "com_ptr.h"
#include "counting_renderer.h"
#include "counting_source.h"
#include "device_interfaces.h"
#include "filter_factory.h"
#include "graph_interfaces.h"
#include "CInfluxFilter.h"
#include "media_classes.h"
#include "COutfluxFilter.h"
#include "runtime.h"

namespace {

struct Result {
  double seconds = 0;
  unsigned sent = 0;
  unsigned delivered = 0;
  double cpu = 0;  // process user + system seconds
};

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

using Clock = std::chrono::steady_clock;

using platform::com::ComPtr;
using namespace platform::mediabase::testing;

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

Result runFlux(const CMediaType& type, double seconds, unsigned packetSize) {
  ComPtr<IGraphBuilder> sendGraph = make<IGraphBuilder>(CLSID_FilterGraph);
  ComPtr<IGraphBuilder> receiveGraph = make<IGraphBuilder>(CLSID_FilterGraph);
  ComPtr<IBaseFilter> outflux, influx;
  platform::mediabase::createInstance<COutfluxFilter>(nullptr, IID_IBaseFilter, outflux.putVoid());
  platform::mediabase::createInstance<CInfluxFilter>(nullptr, IID_IBaseFilter, influx.putVoid());
  auto out = outflux.as<IvzOutflux>();
  auto in = influx.as<IvzInflux>();
  out->setAddress("239.88.0.1");
  out->setPort(23000);
  out->setMaximumTransmissionRate(0xFFFFFFFF);
  out->setMaximumPacketSize(packetSize);
  in->setAddress("239.88.0.1");
  in->setPort(23000);
  HRESULT hr = S_OK;
  CountingSourceOptions options;
  options.type = type;
  auto* source = new CCountingSource(&hr, options);
  ComPtr<IBaseFilter> sourceRef(static_cast<IBaseFilter*>(source));
  auto* renderer = new CCountingRenderer(&hr);
  ComPtr<IBaseFilter> rendererRef(static_cast<IBaseFilter*>(renderer));
  sendGraph->AddFilter(sourceRef.get(), u"Source");
  sendGraph->AddFilter(outflux.get(), u"Outflux");
  sendGraph->ConnectDirect(source->OutputPin(), pinOf(outflux.get(), u"Input").get(), nullptr);
  receiveGraph->AddFilter(influx.get(), u"Influx");
  receiveGraph->AddFilter(rendererRef.get(), u"Renderer");
  sendGraph.as<IMediaControl>()->Run();
  // The receiver connects once the type has settled.
  const auto settle = Clock::now();
  while (receiveGraph->ConnectDirect(pinOf(influx.get(), u"Out").get(), renderer->InputPin(), nullptr) != S_OK &&
         Clock::now() - settle < std::chrono::seconds(5))
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  receiveGraph.as<IMediaControl>()->Run();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));

  Result r;
  const long rendered0 = renderer->rendered();
  const long sent0 = source->delivered();
  const double cpu0 = cpuSeconds();
  const auto t0 = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  r.sent = static_cast<unsigned>(source->delivered() - sent0);
  r.delivered = static_cast<unsigned>(renderer->rendered() - rendered0);
  r.cpu = cpuSeconds() - cpu0;
  sendGraph.as<IMediaControl>()->Stop();
  receiveGraph.as<IMediaControl>()->Stop();
  return r;
}

// Plain UDP: each frame as datagrams of `packetSize` bytes, the first 8 bytes
// of each its frame number and offset; a frame counts when all its bytes came.
Result runUdp(size_t frameBytes, double seconds, unsigned packetSize, int buffer) {
  const int rxFd = socket(AF_INET, SOCK_DGRAM, 0);
  const int txFd = socket(AF_INET, SOCK_DGRAM, 0);
  const int one = 1;
  setsockopt(rxFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (setsockopt(rxFd, SOL_SOCKET, SO_RCVBUFFORCE, &buffer, sizeof buffer) != 0)
    setsockopt(rxFd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
  setsockopt(txFd, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
  sockaddr_in group{};
  group.sin_family = AF_INET;
  group.sin_port = htons(23001);
  inet_pton(AF_INET, "239.88.0.2", &group.sin_addr);
  sockaddr_in any = group;
  any.sin_addr.s_addr = htonl(INADDR_ANY);
  bind(rxFd, reinterpret_cast<sockaddr*>(&any), sizeof any);
  ip_mreq m{};
  m.imr_multiaddr = group.sin_addr;
  setsockopt(rxFd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &m, sizeof m);
  timeval tv{0, 100000};
  setsockopt(rxFd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);

  Result r;
  std::atomic<bool> running{true};
  std::atomic<unsigned> delivered{0};
  std::thread receiver([&] {
    std::vector<char> datagram(packetSize + 8);
    std::vector<char> frame(frameBytes);
    uint32_t current = 0xFFFFFFFF;
    size_t got = 0;
    while (running.load()) {
      const ssize_t n = recv(rxFd, datagram.data(), datagram.size(), 0);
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
      if (got == frameBytes) delivered.fetch_add(1);
    }
  });
  std::vector<char> payload(frameBytes, 0x5A);
  std::vector<char> datagram(packetSize + 8);
  const double cpu0 = cpuSeconds();
  const auto t0 = Clock::now();
  for (uint32_t number = 0; std::chrono::duration<double>(Clock::now() - t0).count() < seconds; ++number) {
    for (uint32_t offset = 0; offset < frameBytes; offset += packetSize) {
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

void print(const char* name, const Result& r) {
  std::printf("  %-6s sent %8.1f fps  delivered %8.1f fps  CPU %6.2f s (%7.3f ms per delivered frame)\n", name,
              r.sent / r.seconds, r.delivered / r.seconds, r.cpu,
              r.delivered ? 1000.0 * r.cpu / r.delivered : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
  const unsigned packetSize = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 1024;
  CoInitialize(nullptr);
  platform::media::registerMediaClasses();
  const CMediaType rgb = makeRgb24Type(1920, 1080);
  // No MJPEG encoder here yet: a synthetic payload of a typical 640x480 MJPEG frame.
  constexpr size_t kMjpegBytes = 48 * 1024;
  CMediaType mjpeg = makeRgb24Type(640, 480);
  mjpeg.SetSubtype(&MEDIASUBTYPE_MJPG);
  reinterpret_cast<VIDEOINFOHEADER*>(mjpeg.pbFormat)->bmiHeader.biCompression = platform::media::makeFourCC('M', 'J', 'P', 'G');
  mjpeg.SetSampleSize(kMjpegBytes);
  struct Case {
    const char* name;
    const CMediaType* type;
    size_t bytes;
  } cases[] = {{"1920x1080 RGB24 raw", &rgb, 1920u * 1080 * 3}, {"640x480 MJPEG (synthetic 48 KiB)", &mjpeg, kMjpegBytes}};
  std::printf("packet size %u bytes, %.1f s per run, unlimited rate\n", packetSize, seconds);
  for (const Case& c : cases) {
    std::printf("%s, %zu bytes per frame\n", c.name, c.bytes);
    const Result flux = runFlux(*c.type, seconds, packetSize);
    // Socket buffers of 8 KiB as the transport's group socket, then 4 MiB.
    const Result udp = runUdp(c.bytes, seconds, packetSize, 8192);
    const Result udpLarge = runUdp(c.bytes, seconds, packetSize, 4 << 20);
    print("flux", flux);
    print("udp", udp);
    print("udp4M", udpLarge);
    const double fluxFps = flux.delivered / flux.seconds, udpFps = udp.delivered / udp.seconds;
    std::printf("  ratio flux/udp: delivered fps %.2f, sent fps %.2f, CPU per delivered frame %.2f\n",
                udpFps > 0 ? fluxFps / udpFps : 0.0, (flux.sent / flux.seconds) / (udp.sent / udp.seconds),
                (flux.delivered && udp.delivered) ? (flux.cpu / flux.delivered) / (udp.cpu / udp.delivered) : 0.0);
    const double largeFps = udpLarge.delivered / udpLarge.seconds;
    std::printf("  ratio flux/udp4M: delivered fps %.2f, CPU per delivered frame %.2f\n",
                largeFps > 0 ? fluxFps / largeFps : 0.0,
                (flux.delivered && udpLarge.delivered) ? (flux.cpu / flux.delivered) / (udpLarge.cpu / udpLarge.delivered)
                                                        : 0.0);
  }
  return 0;
}
