// Encode plus decode of 640x480 pictures per second, for each video codec:
// through our filters (source -> encoder -> decoder inserted by intelligent
// connect -> renderer, in a filter graph) against the same codec driven
// directly (the libavcodec and libswscale calls of the codec wrappers,
// without filters, graph, allocators or threads). Prints one line per codec.
// Then the picture conversions alone, a decoded 4:2:0 picture into a DIB and
// a DIB (with the room after it that a sample's buffer has) into an
// encoder's 4:2:0 frame, at a few sizes: RgbConverter against libswscale
// between pictures of FFmpeg's own allocation (no DIB layout), and whether
// it converted in place or through a padded copy.
#include <dlfcn.h>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench_usage.h"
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
  // Each picture arrives in a buffer, as it does from the source filter,
  // with the room after it that a sample's buffer has.
  std::vector<std::uint8_t> buffer(g_pictures[0].size() + ps::RgbConverter::kReadRoom);
  const auto start = Clock::now();
  for (long n = 0; n < kFrames; ++n) {
    const auto& pic = g_pictures[static_cast<std::size_t>(n % g_pictures.size())];
    std::memcpy(buffer.data(), pic.data(), pic.size());
    encoder.encode(buffer.data(), pic.size(), n * kFrameTime, onPacket, buffer.size());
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

ps::FramePtr yuvFrame(int width, int height) {
  ps::FramePtr frame(av_frame_alloc());
  frame->format = AV_PIX_FMT_YUV420P;
  frame->width = width;
  frame->height = height;
  if (av_frame_get_buffer(frame.get(), 0) < 0) return {};
  for (int plane = 0; plane < 3; ++plane)
    std::memset(frame->data[plane], 0x60 + 0x20 * plane,
                static_cast<std::size_t>(frame->linesize[plane]) * static_cast<std::size_t>(plane ? height / 2 : height));
  return frame;
}

// Pictures per second of `convert`, run `count` times, best of kRuns.
template <class F>
double conversionsPerSecond(long count, F&& convert) {
  double best = 0;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = Clock::now();
    for (long n = 0; n < count; ++n) convert();
    best = std::max(best, count / std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

// RgbConverter's conversion of `width` x `height` pictures, and libswscale's
// alone between FFmpeg-allocated pictures; `toDib`: decoded to DIB, else DIB
// to an encoder's frame.
void benchConversion(int width, int height, bool toDib) {
  const long count = std::max(20L, 60'000'000L / (static_cast<long>(width) * height));
  auto yuv = yuvFrame(width, height);
  ps::FramePtr bgr(av_frame_alloc());
  bgr->format = AV_PIX_FMT_BGR24;
  bgr->width = width;
  bgr->height = height;
  if (!yuv || av_frame_get_buffer(bgr.get(), 0) < 0) return;
  // A DIB in a sample's buffer, with the room a sample has after it.
  std::vector<std::uint8_t> dib = ps::testing::patternDib(width, height, 0);
  const std::size_t bytes = dib.size();
  dib.resize(bytes + ps::RgbConverter::kReadRoom);
  ps::RgbConverter converter;
  const double ours = conversionsPerSecond(count, [&] {
    if (toDib)
      converter.toDib(*yuv, dib.data(), bytes, width, height);
    else
      converter.fromDib(dib.data(), bytes, width, height, *yuv, dib.size());
  });
  const AVFrame& from = toDib ? *yuv : *bgr;
  AVFrame& to = toDib ? *bgr : *yuv;
  SwsContext* sws = sws_getContext(width, height, static_cast<AVPixelFormat>(from.format), width, height,
                                   static_cast<AVPixelFormat>(to.format), SWS_BILINEAR, nullptr, nullptr, nullptr);
  const double alone =
      conversionsPerSecond(count, [&] { sws_scale(sws, from.data, from.linesize, 0, height, to.data, to.linesize); });
  sws_freeContext(sws);
  char name[64];
  std::snprintf(name, sizeof name, "%s %dx%d", toDib ? "4:2:0 to DIB" : "DIB to 4:2:0", width, height);
  std::printf("%-34s %12.1f %12.1f %7.3f %s\n", name, alone, ours, alone > 0 ? ours / alone : 0,
              converter.lastInPlace() ? "in place" : "through a copy");
}

}  // namespace

int main(int argc, char** argv) {
  if (vzbench::printedUsage(argc, argv,
                            "usage: sysfilters_codec_bench\n"
                            "Encode plus decode of 640x480 pictures per second for each video codec,\n"
                            "through the filters and direct, then the picture conversions.\n"))
    return 0;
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
  std::printf("\n%-34s %12s %12s %7s\n", "conversion", "swscale /s", "ours /s", "ratio");
  for (const auto& [width, height] :
       {std::pair{360, 240}, std::pair{640, 480}, std::pair{1280, 720}, std::pair{1366, 768}, std::pair{1920, 1080}})
    for (bool toDib : {true, false}) benchConversion(width, height, toDib);
  return 0;
}
