// One RGB24 frame blended over another of the same size, per mask, beside
// a memcpy of the same frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "overlay_blend.h"
#include "OverlayMaskSet.h"

namespace {

void frameArgs(benchmark::internal::Benchmark* b) {
  b->Args({640, 480})->Args({1920, 1080});
}

void BM_Memcpy(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0) * state.range(1) * 3);
  std::vector<std::uint8_t> a(n, 1), b(n, 2);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), n);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Memcpy)->Apply(frameArgs);

// Mask index as the third argument: 0 rectangle, 3 soft rectangle, 4 soft
// oval, 5 soft checkers.
void BM_Blend(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const auto n = static_cast<std::size_t>(w * h * 3);
  std::vector<std::uint8_t> added(n, 200), out(n, 100);
  layerblend::OverlayMaskSet set(static_cast<unsigned>(w), static_cast<unsigned>(h), 3);
  set.build(6, 6);
  const auto runs = set.runs(static_cast<unsigned>(state.range(2)));
  for (auto _ : state) {
    layerblend::blendOverlay(added, out, {w, h, w, h, 0, 0}, layerblend::PixelFormat::Rgb24, runs);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Blend)->ArgsProduct({{640}, {480}, {0, 3, 4, 5}})->ArgsProduct({{1920}, {1080}, {0, 3, 4, 5}});

}  // namespace

BENCHMARK_MAIN();
