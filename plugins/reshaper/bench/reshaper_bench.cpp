// The format transformer's scaler on RGB24 HD frames, down to 640 x 480 and
// back, beside libswscale's nearest-neighbour (SWS_POINT) scaling of the
// same frames.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}

#include "reshaper_scale.h"

namespace {

// The input and output dimensions of one run; the pixels are always 3 bytes.
struct Sizes {
  int inW, inH, outW, outH;
};

// Argument 0 selects the HD-to-640x480 downscale; any other value selects the 640x480-to-HD
// upscale.
Sizes sizesOf(const benchmark::State& state) {
  const bool down = state.range(0) == 0;
  return down ? Sizes{1920, 1080, 640, 480} : Sizes{640, 480, 1920, 1080};
}

void BM_Reshaper(benchmark::State& state) {
  const Sizes s = sizesOf(state);
  // The buffers are packed with no stride given, so the scaler steps rows by width * 3; the input
  // is one constant byte.
  std::vector<std::uint8_t> in(static_cast<std::size_t>(s.inW * s.inH * 3), 0x42);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(s.outW * s.outH * 3));
  for (auto _ : state) {
    // Passing the result to DoNotOptimize and clobbering memory keep the compiler from dropping
    // the scale as unused work.
    benchmark::DoNotOptimize(
        reshaper::scaleFrame({in.data(), in.size(), s.inW, s.inH}, {out.data(), out.size(), s.outW, s.outH}, 3));
    benchmark::ClobberMemory();
  }
  state.SetLabel(state.range(0) == 0 ? "1920x1080 -> 640x480" : "640x480 -> 1920x1080");
}
BENCHMARK(BM_Reshaper)->Arg(0)->Arg(1);

void BM_SwscalePoint(benchmark::State& state) {
  const Sizes s = sizesOf(state);
  // Both sides use the same 3-byte format, so the work compared is the resampling itself.
  SwsContext* sws = sws_getContext(s.inW, s.inH, AV_PIX_FMT_BGR24, s.outW, s.outH, AV_PIX_FMT_BGR24, SWS_POINT,
                                   nullptr, nullptr, nullptr);
  // Without a context there is nothing to time, so the run is reported as an error instead of
  // being measured.
  if (sws == nullptr) {
    state.SkipWithError("no swscale context");
    return;
  }
  std::vector<std::uint8_t> in(static_cast<std::size_t>(s.inW * s.inH * 3), 0x42);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(s.outW * s.outH * 3));
  // Frames are one packed plane: only the first pointer and stride are used, and the other three
  // are null or zero.
  const std::uint8_t* src[4] = {in.data(), nullptr, nullptr, nullptr};
  std::uint8_t* dst[4] = {out.data(), nullptr, nullptr, nullptr};
  const int srcStride[4] = {s.inW * 3, 0, 0, 0};
  const int dstStride[4] = {s.outW * 3, 0, 0, 0};
  for (auto _ : state) {
    benchmark::DoNotOptimize(sws_scale(sws, src, srcStride, 0, s.inH, dst, dstStride));
    benchmark::ClobberMemory();
  }
  sws_freeContext(sws);
  state.SetLabel(state.range(0) == 0 ? "1920x1080 -> 640x480" : "640x480 -> 1920x1080");
}
BENCHMARK(BM_SwscalePoint)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
