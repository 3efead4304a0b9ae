// Frames per second of 1920x1080 RGB24 frames through source -> copy
// transform -> in-place transform -> renderer (one streaming thread, as
// the framework runs them), against a plain loop doing the same work on
// the same frames: stamp the frame number, copy the frame, invert the
// stamp, read it back.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "com_ptr.h"
#include "copy_transform.h"
#include "counting_renderer.h"
#include "counting_source.h"
#include "fake_graph.h"
#include "invert_in_place.h"
#include "test_clock.h"

namespace {

using namespace platform::mediabase::testing;
using platform::com::ComPtr;

constexpr LONG kWidth = 1920;
constexpr LONG kHeight = 1080;

void BM_Pipeline(benchmark::State& state) {
  HRESULT hr = S_OK;
  ComPtr<CFakeGraph> graph(new CFakeGraph());
  CountingSourceOptions options;
  options.type = makeRgb24Type(kWidth, kHeight);
  options.buffers = 1;  // the same two frames of memory as the plain loop
  ComPtr<CCountingSource> source(new CCountingSource(&hr, options));
  ComPtr<CCopyTransform> copy(new CCopyTransform(&hr));
  ComPtr<CInvertInPlace> invert(new CInvertInPlace(&hr, 8));
  ComPtr<CCountingRenderer> renderer(new CCountingRenderer(&hr, GUID_NULL, GUID_NULL, 0));
  CBaseFilter* chain[] = {renderer.get(), invert.get(), copy.get(), source.get()};
  for (CBaseFilter* f : chain) graph->AddFilter(f, u"f");
  graph->ConnectDirect(source->OutputPin(), copy->GetPin(0), nullptr);
  graph->ConnectDirect(copy->GetPin(1), invert->GetPin(0), nullptr);
  graph->ConnectDirect(invert->GetPin(1), renderer->GetPin(0), nullptr);
  for (CBaseFilter* f : chain) f->Pause();
  for (CBaseFilter* f : chain) f->Run(0);  // no clock: render at once

  long target = 0;
  renderer->waitForRendered(++target, std::chrono::seconds(10));  // warm up
  for (auto _ : state) {
    if (!renderer->waitForRendered(++target, std::chrono::seconds(10))) {
      state.SkipWithError("the pipeline stalled");
      break;
    }
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  for (CBaseFilter* f : chain) f->Stop();
  graph->clear();
}
BENCHMARK(BM_Pipeline)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PlainLoop(benchmark::State& state) {
  const std::size_t size = static_cast<std::size_t>(kWidth) * 3 * kHeight;
  std::vector<BYTE> source(size, 0), target(size, 0);
  std::int64_t n = 0;
  for (auto _ : state) {
    for (int i = 0; i < 8; ++i) source[static_cast<std::size_t>(i)] = static_cast<BYTE>(n >> (8 * i));
    std::memcpy(target.data(), source.data(), size);
    for (int i = 0; i < 8; ++i) target[static_cast<std::size_t>(i)] ^= 0xFF;
    std::uint64_t stamp = 0;
    for (int i = 0; i < 8; ++i) stamp |= std::uint64_t{target[static_cast<std::size_t>(i)]} << (8 * i);
    benchmark::DoNotOptimize(stamp);
    benchmark::ClobberMemory();
    ++n;
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainLoop)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
