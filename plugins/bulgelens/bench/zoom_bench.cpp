// One RGB24 input frame zoomed to the next smaller output size, per mask
// type, beside a memcpy of the input frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bulgelens_zoom.h"

namespace {

void BM_Memcpy(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0) * state.range(1) * 3);
  std::vector<std::uint8_t> a(n, 1), b(n, 2);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), n);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Memcpy)->Args({640, 480})->Args({1920, 1080});

// Arguments: input size, output size, mask type; the mask is a quarter of
// the output across and down, the region in the middle.
void BM_Zoom(benchmark::State& state) {
  bulgelens::ZoomGeometry g;
  g.inWidth = static_cast<int>(state.range(0));
  g.inHeight = static_cast<int>(state.range(1));
  g.outWidth = static_cast<int>(state.range(2));
  g.outHeight = static_cast<int>(state.range(3));
  g.maskType = static_cast<int>(state.range(4));
  g.maskWidth = g.outWidth / 4;
  g.maskHeight = g.outHeight / 4;
  g.x = g.inWidth / 2;
  g.y = g.inHeight / 2;
  std::vector<std::uint8_t> in(static_cast<std::size_t>(g.inWidth * g.inHeight * 3), 7);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(g.outWidth * g.outHeight * 3));
  bulgelens::OvalTable table;
  if (g.maskType == 1) table.build(g.maskWidth, g.maskHeight, g.outWidth, g.outHeight);
  for (auto _ : state) {
    bulgelens::zoomFrame(in, out, g, table);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Zoom)
    ->Args({640, 480, 320, 240, 0})
    ->Args({640, 480, 320, 240, 1})
    ->Args({1920, 1080, 1280, 720, 0})
    ->Args({1920, 1080, 1280, 720, 1})
    ->Unit(benchmark::kMicrosecond);

void BM_OvalTableBuild(benchmark::State& state) {
  bulgelens::OvalTable table;
  for (auto _ : state) table.build(160, 120, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}
BENCHMARK(BM_OvalTableBuild)->Args({320, 240})->Args({1280, 720})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
