// Caption drawing on a 1920 x 1080 RGB24 frame: the per-frame copy of the
// rendered image, and rendering a new caption.
#include <benchmark/benchmark.h>

#include <vector>

#include "CaptionImage.h"

namespace {

constexpr int W = 1920, H = 1080;

void BM_CaptionDraw(benchmark::State& state) {
  const int fontSize = static_cast<int>(state.range(0));
  CaptionImage image(fontSize, 1);
  image.setFrameSize(W, H);
  image.setSize(W, fontSize + 2);
  image.setPosition(0, H - fontSize - 2);
  image.setText("Caption on a full HD frame: 日本語のキャプション");
  std::vector<std::uint8_t> frame(static_cast<std::size_t>(W * H * 3), 0x40);
  for (auto _ : state) {
    image.draw(frame.data(), frame.size());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CaptionDraw)->Arg(16)->Arg(48);

void BM_CaptionRender(benchmark::State& state) {
  CaptionImage image(16, 1);
  image.setSize(W, 18);
  int n = 0;
  for (auto _ : state) {
    image.setText(n++ % 2 ? "Caption on a full HD frame" : "日本語のキャプション");
    benchmark::DoNotOptimize(image.pixels().data());
  }
}
BENCHMARK(BM_CaptionRender);

}  // namespace

BENCHMARK_MAIN();
