// Caption drawing on a 1920 x 1080 RGB24 frame, each beside its anchor: the
// per-frame copy of the rendered image against a memcpy of the caption's rows,
// and rendering a new caption against the same eleven font draws (the outline's
// nine, the face's one and the key fill) into a bitmap kept from the last time.
#include <benchmark/benchmark.h>

#include <cstring>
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
BENCHMARK(BM_CaptionDraw)->Name("caption copied onto the frame")->Arg(16)->Arg(48);

void BM_CaptionRowsCopy(benchmark::State& state) {
  const auto bytes = static_cast<std::size_t>(W) * static_cast<std::size_t>(state.range(0) + 2) * 3;
  std::vector<std::uint8_t> image(bytes, 0x20), frame(static_cast<std::size_t>(W * H * 3), 0x40);
  for (auto _ : state) {
    std::memcpy(frame.data(), image.data(), bytes);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CaptionRowsCopy)->Name("anchor: memcpy of the caption's rows")->Arg(16)->Arg(48);

constexpr const char* kTexts[] = {"Caption on a full HD frame", "日本語のキャプション"};

void BM_CaptionRender(benchmark::State& state) {
  CaptionImage image(16, 1);
  image.setSize(W, 18);
  int n = 0;
  for (auto _ : state) {
    image.setText(kTexts[n++ % 2]);
    benchmark::DoNotOptimize(image.pixels().data());
  }
}
BENCHMARK(BM_CaptionRender)->Name("caption rendered anew");

void BM_FontDraws(benchmark::State& state) {
  using namespace platform::text;
  auto font = Font::create("", 16);
  Bitmap image(W, 18);
  const TextFormat format{Alignment::Centre, true};
  int n = 0;
  for (auto _ : state) {
    const char* text = kTexts[n++ % 2];
    image.fill(CaptionImage::kKey);
    for (int dx = 0; dx <= 2; ++dx)
      for (int dy = 0; dy <= 2; ++dy) font->draw(image.view(), text, Rect{dx, dy, W + dx, 18 + dy}, format, {0, 0, 0});
    font->draw(image.view(), text, Rect{1, 1, W + 1, 19}, format, {255, 255, 255});
    benchmark::DoNotOptimize(image.data());
  }
}
BENCHMARK(BM_FontDraws)->Name("anchor: the same font draws into a kept bitmap");

}  // namespace

BENCHMARK_MAIN();
