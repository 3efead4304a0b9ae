/*
 * Tests Font against the installed fonts: one 16-pixel default font is created once and shared by
 * the fixture's tests. Each drawing goes into a bitmap filled with the key colour. inkOf then
 * reports the box of changed pixels and whether any took a colour other than key or ink, which
 * checks that drawing has no anti-aliasing. Cases cover alignment, wrapping, measuring, clipping,
 * the Japanese fallback and the clamping of cell height.
 */
#include "font.h"

#include <algorithm>
#include <memory>
#include <string>

#include <gtest/gtest.h>

using platform::text::Alignment;
using platform::text::Bitmap;
using platform::text::Colour;
using platform::text::Font;
using platform::text::Rect;
using platform::text::TextFormat;
using platform::text::TextSize;

namespace {

// The key differs from the ink, so every pixel the font writes shows.
constexpr Colour kKey{255, 0, 255};
constexpr Colour kInk{255, 255, 255};

// Columns and rows holding ink, and whether any other colour than key and ink appeared.
struct Ink {
  // Starts as an empty box, so the first ink pixel sets all four bounds, which are inclusive.
  int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
  int pixels = 0;
  bool onlyKeyAndInk = true;
  bool any() const { return pixels > 0; }
};

Ink inkOf(const Bitmap& b) {
  Ink ink;
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x) {
      const Colour c = b.pixel(x, y);
      if (c == kKey) continue;
      if (c != kInk) ink.onlyKeyAndInk = false;
      ++ink.pixels;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y);
    }
  return ink;
}

class FontTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    // Ownership moves to the raw pointer, which TearDownTestSuite deletes; a failure reports
    // create's reason.
    font_ = Font::create("", 16, &error).release();
    ASSERT_NE(font_, nullptr) << error;
  }
  static void TearDownTestSuite() {
    delete font_;
    font_ = nullptr;
  }

  // Draws into a key-coloured bitmap filling the whole of it.
  static Bitmap drawn(const std::string& text, int width, int height, TextFormat format) {
    Bitmap b(width, height);
    b.fill(kKey);
    font_->draw(b.view(), text, Rect{0, 0, width, height}, format, kInk);
    return b;
  }

  static Font* font_;
};

Font* FontTest::font_ = nullptr;

TEST_F(FontTest, ChoosesAJapaneseCapableFontOfTheAskedHeight) {
  EXPECT_FALSE(font_->fileName().empty());
  EXPECT_EQ(font_->cellHeight(), 16);
  EXPECT_GT(font_->ascent(), 8);
  EXPECT_LT(font_->ascent(), 16);
}

TEST_F(FontTest, DrawsCaptionsAlignedInsideTheirRectangle) {
  struct Row {
    const char* text;
    Alignment alignment;
  };
  const Row rows[] = {
      {"Hello, world", Alignment::Left},         {"Hello, world", Alignment::Centre},
      {"Hello, world", Alignment::Right},        {"キャプション描画設定", Alignment::Left},
      {"キャプション描画設定", Alignment::Centre}, {"Varzelソフトウェア", Alignment::Right},
  };
  constexpr int kWidth = 401;  // rows need padding
  for (const auto& r : rows) {
    const TextFormat format{r.alignment, true};
    // The measured width predicts where ink lies, e.g. centred with size.width 101 it starts at
    // (401 - 101) / 2 = 150.
    const TextSize size = font_->measure(r.text, kWidth, format);
    ASSERT_EQ(size.height, 16) << r.text;
    ASSERT_GT(size.width, 40) << r.text;
    const Bitmap b = drawn(r.text, kWidth, 40, format);
    const Ink ink = inkOf(b);
    ASSERT_TRUE(ink.any()) << r.text;
    EXPECT_TRUE(ink.onlyKeyAndInk) << r.text;
    EXPECT_LT(ink.bottom, 16) << r.text << ": one line only";
    // Ink may exceed the measured advance by up to 2 pixels.
    EXPECT_LE(ink.right - ink.left + 1, size.width + 2) << r.text;
    // Where the line starts: at the left edge, in the middle, or ending at the right edge.
    const int start = r.alignment == Alignment::Left     ? 0
                      : r.alignment == Alignment::Centre ? (kWidth - size.width) / 2
                                                         : kWidth - size.width;
    // A 3-pixel tolerance allows for glyph side bearings.
    EXPECT_NEAR(ink.left, start, 3) << r.text;
    EXPECT_NEAR(ink.right, start + size.width - 1, 3) << r.text;
    // The padding bytes of every row stay as they were.
    for (int y = 0; y < b.height(); ++y)
      for (std::size_t k = kWidth * 3; k < b.stride(); ++k) ASSERT_EQ(b.data()[y * b.stride() + k], 0) << r.text;
  }
}

TEST_F(FontTest, WrapsInsideTheWidth) {
  struct Row {
    const char* text;
    int width;
  };
  const Row rows[] = {
      {"The quick brown fox jumps over the lazy dog", 120},
      {"Pneumonoultramicroscopicsilicovolcanoconiosis", 60},  // one word, broken
      {"日本語の字幕はどこでも折り返せます", 100},
  };
  for (const auto& r : rows) {
    const TextSize wrapped = font_->measure(r.text, r.width, {Alignment::Left, true});
    // Without wordBreak the width is ignored: one 16-pixel line wider than r.width.
    const TextSize single = font_->measure(r.text, r.width, {Alignment::Left, false});
    EXPECT_EQ(single.height, 16) << r.text;
    EXPECT_GT(single.width, r.width) << r.text;
    // Wrapping gives at least two lines of 16.
    EXPECT_GE(wrapped.height, 32) << r.text;
    EXPECT_LE(wrapped.width, r.width) << r.text;

    const Bitmap b = drawn(r.text, r.width, 200, {Alignment::Left, true});
    const Ink ink = inkOf(b);
    EXPECT_TRUE(ink.onlyKeyAndInk) << r.text;
    EXPECT_GE(ink.bottom, 16) << r.text << ": ink below the first line";
    // Ink ends inside the measured height, so draw and measure wrap alike.
    EXPECT_LT(ink.bottom, wrapped.height) << r.text;
  }
}

TEST_F(FontTest, MeasuresLinesAndEmptyText) {
  EXPECT_EQ(font_->measure("", 100, {}), (TextSize{0, 0}));
  // "\r\n" counts as one break, so three lines of 16 give 48.
  EXPECT_EQ(font_->measure("a\nb\r\nc", 0, {}).height, 48);
  // The width of "ab" must equal the sum of the widths of "a" and "b".
  EXPECT_EQ(font_->measure("ab", 0, {}).width, font_->measure("a", 0, {}).width + font_->measure("b", 0, {}).width);
}

TEST_F(FontTest, ClipsToTheRectangleAndTheBitmap) {
  const std::string text = "Clipped text that runs far past every edge\nand a second line";
  Bitmap b(100, 60);
  b.fill(kKey);
  const Rect rect{10, 10, 50, 30};
  // Without wrapping, the text is far wider than the 40-pixel rectangle, so clipping must cut it.
  font_->draw(b.view(), text, rect, {Alignment::Centre, false}, kInk);
  const Ink ink = inkOf(b);
  ASSERT_TRUE(ink.any());
  EXPECT_GE(ink.left, rect.left);
  EXPECT_LT(ink.right, rect.right);
  EXPECT_GE(ink.top, rect.top);
  EXPECT_LT(ink.bottom, rect.bottom);

  // Rectangles partly or wholly outside the bitmap (checked by the sanitizers).
  for (const Rect& r : {Rect{-30, -10, 60, 40}, Rect{80, 50, 400, 300}, Rect{-500, -500, -400, -400},
                        Rect{200, 200, 100, 100}, Rect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}})
    font_->draw(b.view(), text, r, {Alignment::Right, true}, kInk);
  EXPECT_TRUE(inkOf(b).onlyKeyAndInk);
}

TEST(Font, AFontWithoutJapaneseStillDrawsItThroughAFallback) {
  std::string error;
  // DejaVu Sans is asked for, and the kanji must still be drawn through the Japanese-capable
  // fallback.
  const auto font = Font::create("DejaVu Sans", 20, &error);
  ASSERT_TRUE(font) << error;
  Bitmap b(300, 20);
  b.fill(kKey);
  font->draw(b.view(), "字幕", Rect{0, 0, 300, 20}, {}, kInk);
  const Ink ink = inkOf(b);
  // Two kanji at 20 pixels are expected to set more than 40 pixels.
  EXPECT_GT(ink.pixels, 40);
  EXPECT_TRUE(ink.onlyKeyAndInk);
}

TEST(Font, CellHeightIsKeptInRange) {
  // 0 rises to 1, and 1 << 30 falls to kMaxCellHeight, 1024.
  EXPECT_EQ(Font::create("", 0)->cellHeight(), 1);
  EXPECT_EQ(Font::create("", 1 << 30)->cellHeight(), Font::kMaxCellHeight);
}

}  // namespace
