// Drawing a two-line caption onto a full HD frame, plain and outlined the way
// the caption filter draws it (nine black passes and one white).
#include <benchmark/benchmark.h>

#include "font.h"

namespace {

using platform::text::Alignment;
using platform::text::Bitmap;
using platform::text::Font;
using platform::text::Rect;

constexpr const char* kCaption = "Varzelソフトウェア: the presenter's caption\n二行目の字幕 second line";

void drawCaption(benchmark::State& state, int passes) {
  auto font = Font::create("", static_cast<int>(state.range(0)));
  Bitmap frame(1920, 1080);
  const Rect rect{0, 1080 - 2 * font->cellHeight() - 2, 1920, 1080};
  for (auto _ : state) {
    for (int i = 0; i < passes - 1; ++i) {
      const Rect shifted{rect.left + i % 3, rect.top + i / 3 % 3, rect.right + i % 3, rect.bottom + i / 3 % 3};
      font->draw(frame.view(), kCaption, shifted, {Alignment::Centre, true}, {0, 0, 0});
    }
    font->draw(frame.view(), kCaption, {rect.left + 1, rect.top + 1, rect.right + 1, rect.bottom + 1},
               {Alignment::Centre, true}, {255, 255, 255});
    benchmark::DoNotOptimize(frame.data());
  }
}

void BM_CaptionPlain(benchmark::State& state) { drawCaption(state, 1); }
void BM_CaptionOutlined(benchmark::State& state) { drawCaption(state, 10); }

void BM_FontCreate(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Font::create("", 32));
}

}  // namespace

BENCHMARK(BM_CaptionPlain)->Arg(16)->Arg(48);
BENCHMARK(BM_CaptionOutlined)->Arg(16)->Arg(48);
BENCHMARK(BM_FontCreate);
BENCHMARK_MAIN();
