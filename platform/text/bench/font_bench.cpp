// Drawing a two-line caption onto a full HD frame, plain and outlined the way
// the caption filter draws it (nine black passes and one white), and making a
// font, each beside its anchor in plain FreeType: the same glyphs rendered
// once and then copied along each line by their advances (no layout, no
// fallback, no clipping), and opening the same font file at the same size.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <vector>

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

// The caption's code points, line by line.
std::vector<std::vector<char32_t>> captionLines() {
  std::vector<std::vector<char32_t>> lines(1);
  const auto* p = reinterpret_cast<const unsigned char*>(kCaption);
  while (*p != 0) {
    char32_t c = *p++;
    int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (more > 0) c &= 0x3F >> more;
    while (more-- > 0 && *p != 0) c = c << 6 | (*p++ & 0x3F);
    if (c == '\n')
      lines.emplace_back();
    else
      lines.back().push_back(c);
  }
  return lines;
}

struct Glyph {
  int left = 0, top = 0, width = 0, rows = 0, pitch = 0, advance = 0;
  std::vector<std::uint8_t> bits;  // one bit a pixel, rows of `pitch` bytes
};

// The anchor of a caption: every glyph rendered once by FreeType (monochrome),
// then per pass each line's glyphs set into the frame at their advances.
void anchorCaption(benchmark::State& state, int passes) {
  const int cell = static_cast<int>(state.range(0));
  const std::string file = Font::create("", cell)->fileName();
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, file.c_str(), 0, &face) != 0) {
    state.SkipWithError("FreeType cannot open the font");
    return;
  }
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(cell));
  std::vector<std::vector<Glyph>> lines;
  for (const auto& codes : captionLines()) {
    lines.emplace_back();
    for (char32_t c : codes) {
      Glyph g;
      if (FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0) {
        const FT_GlyphSlot s = face->glyph;
        g = {s->bitmap_left, s->bitmap_top, static_cast<int>(s->bitmap.width), static_cast<int>(s->bitmap.rows),
             s->bitmap.pitch, static_cast<int>(s->advance.x >> 6), {}};
        g.bits.assign(s->bitmap.buffer, s->bitmap.buffer + static_cast<std::ptrdiff_t>(g.pitch) * g.rows);
      }
      lines.back().push_back(std::move(g));
    }
  }
  Bitmap frame(1920, 1080);
  const int ascent = cell * 4 / 5;
  for (auto _ : state) {
    for (int pass = 0; pass < passes; ++pass) {
      const std::uint8_t value = pass + 1 == passes ? 255 : 0;
      int baseline = 1080 - 2 * cell - 2 + ascent + pass / 3 % 3;
      for (const auto& line : lines) {
        int pen = 600 + pass % 3;
        for (const Glyph& g : line) {
          for (int y = 0; y < g.rows; ++y) {
            const int row = baseline - g.top + y;
            if (row < 0 || row >= 1080) continue;
            std::uint8_t* out = frame.data() + static_cast<std::size_t>(row) * frame.stride();
            for (int x = 0; x < g.width; ++x) {
              const int col = pen + g.left + x;
              if (col < 0 || col >= 1920 || !(g.bits[static_cast<std::size_t>(y * g.pitch + x / 8)] & (0x80 >> (x % 8))))
                continue;
              out[col * 3] = out[col * 3 + 1] = out[col * 3 + 2] = value;
            }
          }
          pen += g.advance;
        }
        baseline += cell;
      }
    }
    benchmark::DoNotOptimize(frame.data());
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

void BM_AnchorPlain(benchmark::State& state) { anchorCaption(state, 1); }
void BM_AnchorOutlined(benchmark::State& state) { anchorCaption(state, 10); }

void BM_FontCreate(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Font::create("", 32));
}

void BM_AnchorFaceOpen(benchmark::State& state) {
  const std::string file = Font::create("", 32)->fileName();
  FT_Library library = nullptr;
  FT_Init_FreeType(&library);
  for (auto _ : state) {
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.c_str(), 0, &face) == 0) {
      FT_Set_Pixel_Sizes(face, 0, 32);
      FT_Done_Face(face);
    }
  }
  FT_Done_FreeType(library);
}

}  // namespace

BENCHMARK(BM_CaptionPlain)->Name("caption, plain")->Arg(16)->Arg(48);
BENCHMARK(BM_AnchorPlain)->Name("anchor: FreeType glyphs set by advance, plain")->Arg(16)->Arg(48);
BENCHMARK(BM_CaptionOutlined)->Name("caption, outlined")->Arg(16)->Arg(48);
BENCHMARK(BM_AnchorOutlined)->Name("anchor: FreeType glyphs set by advance, outlined")->Arg(16)->Arg(48);
BENCHMARK(BM_FontCreate)->Name("font made (fontconfig match, faces opened)");
BENCHMARK(BM_AnchorFaceOpen)->Name("anchor: FT_New_Face of the same file");
BENCHMARK_MAIN();
