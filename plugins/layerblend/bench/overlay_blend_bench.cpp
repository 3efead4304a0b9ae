// One RGB24 frame blended over another of the same size, per mask: the blend
// kernel alone, and the overlay mixer filter doing a frame's whole work (taking
// both input samples and composing the output sample: its copies and the
// blend), beside the anchor, a memcpy of the same frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "CLayerblendFilter.h"
#include "com_ptr.h"
#include "counting_renderer.h"
#include "counting_source.h"
#include "fake_graph.h"
#include "mem_allocator.h"
#include "overlay_blend.h"
#include "OverlayMaskSet.h"

namespace {

using platform::com::ComPtr;
using namespace platform::mediabase::testing;

void frameArgs(benchmark::internal::Benchmark* b) {
  b->Args({640, 480})->Args({1920, 1080});
}

// Mask index as the third argument: 0 rectangle, 3 soft rectangle, 4 soft
// oval, 5 soft checkers (mask + 3 x blending).
void maskArgs(benchmark::internal::Benchmark* b) {
  b->ArgsProduct({{640}, {480}, {0, 3, 4, 5}})->ArgsProduct({{1920}, {1080}, {0, 3, 4, 5}});
}

void BM_Memcpy(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0) * state.range(1) * 3);
  std::vector<std::uint8_t> a(n, 1), b(n, 2);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), n);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Memcpy)->Name("anchor: memcpy of the frame")->Apply(frameArgs);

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
BENCHMARK(BM_Blend)->Name("blend kernel")->Apply(maskArgs);

// A sample of `bytes` bytes from an allocator of its own.
class Sample {
 public:
  Sample(LONG bytes, std::uint8_t value) {
    HRESULT hr = S_OK;
    _allocator = ComPtr<CMemAllocator>(new CMemAllocator("bench", &hr));
    ALLOCATOR_PROPERTIES request{1, bytes, 1, 0}, actual{};
    _allocator->SetProperties(&request, &actual);
    _allocator->Commit();
    _allocator->GetBuffer(&_sample, nullptr, nullptr, 0);
    BYTE* data = nullptr;
    _sample->GetPointer(&data);
    std::memset(data, value, static_cast<std::size_t>(bytes));
    _sample->SetActualDataLength(bytes);
  }
  ~Sample() {
    _sample->Release();
    _allocator->Decommit();
  }
  IMediaSample* get() const { return _sample; }

 private:
  ComPtr<CMemAllocator> _allocator;
  IMediaSample* _sample = nullptr;
};

// The filter connected (base and added video of the frame's size, a renderer),
// its frame hooks called as its input pins and its worker call them.
void BM_Filter(benchmark::State& state) {
  const auto w = static_cast<LONG>(state.range(0)), h = static_cast<LONG>(state.range(1));
  const auto mask = static_cast<int>(state.range(2));
  HRESULT hr = S_OK;
  ComPtr<CFakeGraph> graph(new CFakeGraph());
  ComPtr<CLayerblendFilter> filter(new CLayerblendFilter());
  CountingSourceOptions o;
  o.type = makeRgb24Type(w, h);
  ComPtr<CCountingSource> base(new CCountingSource(&hr, o)), added(new CCountingSource(&hr, o));
  ComPtr<CCountingRenderer> renderer(new CCountingRenderer(&hr, MEDIATYPE_Video));
  for (CBaseFilter* f : std::initializer_list<CBaseFilter*>{renderer.get(), filter.get(), base.get(), added.get()})
    graph->AddFilter(f, u"f");
  if (graph->ConnectDirect(base->OutputPin(), filter->GetPin(0), nullptr) != S_OK ||
      graph->ConnectDirect(added->OutputPin(), filter->GetPin(1), nullptr) != S_OK ||
      graph->ConnectDirect(filter->GetPin(2), renderer->GetPin(0), nullptr) != S_OK) {
    state.SkipWithError("the filter did not connect");
    return;
  }
  filter->setMask(mask % 3);
  filter->setBlending(mask / 3);
  filter->setPointerInDisable(true);
  const LONG bytes = w * h * 3;
  const Sample baseSample(bytes, 100), addedSample(bytes, 200), out(bytes, 0);
  for (auto _ : state) {
    filter->Transform(0, baseSample.get(), out.get());
    filter->Transform(1, addedSample.get(), out.get());
    filter->FillOutput(out.get());
    benchmark::ClobberMemory();
  }
  graph->clear();
}
BENCHMARK(BM_Filter)->Name("overlay mixer filter, one frame")->Apply(maskArgs);

}  // namespace

BENCHMARK_MAIN();
