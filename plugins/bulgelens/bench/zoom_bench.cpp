// One RGB24 input frame zoomed to the next smaller output size, per mask type:
// drawn from the geometry (the first frame of a geometry), through the map of
// a steady geometry (every later frame), and building that map (off the
// streaming thread). Anchor: a memcpy of the output frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bulgelens_zoom.h"

namespace {

void sizes(benchmark::internal::Benchmark* b) {
  for (int mask : {0, 1}) b->Args({640, 480, 320, 240, mask})->Args({1920, 1080, 1280, 720, mask});
  b->Unit(benchmark::kMicrosecond);
}

// The anchor: the output frame's bytes copied once.
void BM_MemcpyOutput(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(2) * state.range(3) * 3);
  std::vector<std::uint8_t> a(n, 1), b(n, 2);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), n);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}
BENCHMARK(BM_MemcpyOutput)->Args({0, 0, 320, 240})->Args({0, 0, 1280, 720})->Unit(benchmark::kMicrosecond);

// Arguments: input size, output size, mask type; the mask is a quarter of
// the output across and down, the region in the middle.
struct Setup {
  bulgelens::ZoomGeometry g;
  std::vector<std::uint8_t> in, out;
  bulgelens::OvalTable table;

  explicit Setup(const benchmark::State& state) {
    g.inWidth = static_cast<int>(state.range(0));
    g.inHeight = static_cast<int>(state.range(1));
    g.outWidth = static_cast<int>(state.range(2));
    g.outHeight = static_cast<int>(state.range(3));
    g.maskType = static_cast<int>(state.range(4));
    g.maskWidth = g.outWidth / 4;
    g.maskHeight = g.outHeight / 4;
    g.x = g.inWidth / 2;
    g.y = g.inHeight / 2;
    in.assign(static_cast<std::size_t>(g.inWidth * g.inHeight * 3), 7);
    out.resize(static_cast<std::size_t>(g.outWidth * g.outHeight * 3));
    if (g.maskType == 1) table.build(g.maskWidth, g.maskHeight, g.outWidth, g.outHeight);
  }
  void count(benchmark::State& state) const {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
  }
};

void BM_ZoomDrawn(benchmark::State& state) {
  Setup s(state);
  for (auto _ : state) {
    bulgelens::zoomFrame(s.in, s.out, s.g, s.table);
    benchmark::ClobberMemory();
  }
  s.count(state);
}
BENCHMARK(BM_ZoomDrawn)->Apply(sizes);

void BM_ZoomThroughMap(benchmark::State& state) {
  Setup s(state);
  bulgelens::ZoomMap map;
  map.build(s.g, s.table);
  for (auto _ : state) {
    map.apply(s.in, s.out);
    benchmark::ClobberMemory();
  }
  s.count(state);
}
BENCHMARK(BM_ZoomThroughMap)->Apply(sizes);

void BM_ZoomMapBuild(benchmark::State& state) {
  Setup s(state);
  bulgelens::ZoomMap map;
  for (auto _ : state) benchmark::DoNotOptimize(map.build(s.g, s.table));
}
BENCHMARK(BM_ZoomMapBuild)->Apply(sizes);

void BM_OvalTableBuild(benchmark::State& state) {
  bulgelens::OvalTable table;
  for (auto _ : state) table.build(160, 120, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}
BENCHMARK(BM_OvalTableBuild)->Args({320, 240})->Args({1280, 720})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
