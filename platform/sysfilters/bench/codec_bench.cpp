// Encode plus decode of 640x480 pictures per second, for each video codec:
// through our filters (source -> encoder -> decoder inserted by intelligent
// connect -> renderer, in a filter graph) against the same codec driven
// directly (the libavcodec and libswscale calls of the codec wrappers,
// without filters, graph, allocators or threads). Prints one line per codec.
#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "codec_table.h"
#include "com_ptr.h"
#include "device_interfaces.h"
#include "graph_interfaces.h"
#include "media_classes.h"
#include "media_errors.h"
#include "media_formats.h"
#include "pattern_filters.h"
#include "rgb_converter.h"
#include "runtime.h"
#include "test_clip.h"
#include "video_decoder.h"
#include "video_encoder.h"

namespace ps = platform::sysfilters;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr long kFrames = 90;
constexpr REFERENCE_TIME kFrameTime = 333'333;
constexpr int kRuns = 5;

std::vector<std::vector<std::uint8_t>> g_pictures;

double directFps(const ps::CodecEntry& codec) {
  ps::VideoEncoder encoder;
  ps::VideoDecoder decoder;
  ps::RgbConverter converter;
  if (!encoder.open(codec, kWidth, kHeight, kFrameTime)) return 0;
  const int w = encoder.encodedWidth(), h = encoder.encodedHeight();
  if (!decoder.open(codec.codecId, w, h, encoder.extradata())) return 0;
  std::vector<std::uint8_t> out(ps::RgbConverter::dibSize(w, h));
  long decoded = 0;
  auto onFrame = [&](const AVFrame& frame, std::int64_t) {
    ++decoded;
    return converter.toDib(frame, out.data(), out.size(), w, h);
  };
  auto onPacket = [&](const std::uint8_t* data, std::size_t size, std::int64_t time, bool) {
    return decoder.decode(data, size, time, onFrame);
  };
  // Each picture arrives in a buffer, as it does from the source filter.
  std::vector<std::uint8_t> buffer(g_pictures[0].size());
  const auto start = Clock::now();
  for (long n = 0; n < kFrames; ++n) {
    const auto& pic = g_pictures[static_cast<std::size_t>(n % g_pictures.size())];
    std::memcpy(buffer.data(), pic.data(), pic.size());
    encoder.encode(buffer.data(), buffer.size(), n * kFrameTime, onPacket);
  }
  encoder.drain(onPacket);
  decoder.drain(onFrame);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return decoded == kFrames ? kFrames / seconds : 0;
}

double filterFps(const ps::CodecEntry& codec) {
  platform::com::ComPtr<IGraphBuilder> graph;
  if (CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph.putVoid()) != S_OK)
    return 0;
  auto control = graph.as<IMediaControl>();
  auto events = graph.as<IMediaEventEx>();
  events->CancelDefaultHandling(EC_COMPLETE);
  const long size = static_cast<long>(ps::RgbConverter::dibSize(kWidth, kHeight));
  platform::com::ComPtr<ps::testing::CPatternSource> source(new ps::testing::CPatternSource(
      ps::makeRgb24Type(kWidth, kHeight, kFrameTime), kFrames, kFrameTime, size, [](long n, BYTE* data, long) {
        const auto& pic = g_pictures[static_cast<std::size_t>(n) % g_pictures.size()];
        std::memcpy(data, pic.data(), pic.size());
        return static_cast<long>(pic.size());
      }));
  platform::com::ComPtr<ps::testing::CFrameRenderer> renderer(
      new ps::testing::CFrameRenderer(MEDIATYPE_Video, MEDIASUBTYPE_RGB24, {}, false));
  platform::com::ComPtr<IBaseFilter> encoder;
  if (CoCreateInstance(codec.encoderClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, encoder.putVoid()) != S_OK)
    return 0;
  graph->AddFilter(source.get(), u"Source");
  graph->AddFilter(encoder.get(), u"Encoder");
  graph->AddFilter(renderer.get(), u"Renderer");
  auto pinOf = [](IBaseFilter* f, PIN_DIRECTION dir) {
    platform::com::ComPtr<IEnumPins> pins;
    f->EnumPins(pins.put());
    platform::com::ComPtr<IPin> pin;
    ULONG n = 0;
    while (pins->Next(1, pin.put(), &n) == S_OK) {
      PIN_DIRECTION d;
      if (SUCCEEDED(pin->QueryDirection(&d)) && d == dir) return pin;
    }
    return platform::com::ComPtr<IPin>();
  };
  if (graph->ConnectDirect(source->OutputPin(), pinOf(encoder.get(), PINDIR_INPUT).get(), nullptr) != S_OK ||
      graph->Connect(pinOf(encoder.get(), PINDIR_OUTPUT).get(), renderer->InputPin()) != S_OK)
    return 0;
  const auto start = Clock::now();
  control->Run();
  bool complete = false;
  while (!complete) {
    LONG code = 0;
    LONG_PTR p1 = 0, p2 = 0;
    if (events->GetEvent(&code, &p1, &p2, 30000) != S_OK) break;
    events->FreeEventParams(code, p1, p2);
    complete = code == EC_COMPLETE;
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  control->Stop();
  return complete && renderer->rendered() == kFrames ? kFrames / seconds : 0;
}

}  // namespace

int main() {
  void* module = dlopen(VZ_SYSFILTERS_MODULE, RTLD_NOW);
  auto registerServer = module ? reinterpret_cast<HRESULT (*)()>(dlsym(module, "DllRegisterServer")) : nullptr;
  if (!registerServer || registerServer() != S_OK) {
    std::fprintf(stderr, "cannot register %s\n", VZ_SYSFILTERS_MODULE);
    return 1;
  }
  platform::media::registerMediaClasses();
  for (int n = 0; n < 8; ++n) g_pictures.push_back(ps::testing::patternDib(kWidth, kHeight, n * 5));
  std::printf("%-34s %12s %12s %7s\n", "codec (640x480 in)", "direct fps", "filters fps", "ratio");
  for (const ps::CodecEntry& codec : ps::codecTable()) {
    if (codec.kind != ps::CodecKind::Video || !codec.encoderName || !ps::hasEncoder(codec)) continue;
    double direct = 0, filters = 0;
    // Alternate the two, best of each.
    for (int run = 0; run < kRuns; ++run) {
      direct = std::max(direct, directFps(codec));
      filters = std::max(filters, filterFps(codec));
    }
    std::printf("%-34s %12.1f %12.1f %7.3f\n", codec.friendlyName, direct, filters, direct > 0 ? filters / direct : 0);
  }
  return 0;
}
