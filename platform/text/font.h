// Text drawing with FreeType and fontconfig, in the manner of the window
// system's text call: lines laid out from the top of a rectangle, aligned
// left, centred or right, optionally word-wrapped inside its width, clipped to
// it. Glyphs are drawn without anti-aliasing, so every pixel written has
// exactly the text colour and pixels not written keep theirs.
//
// Threads: a Font is used by one thread at a time (it caches glyphs, even
// in const calls); different Fonts may be used on different threads at once.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "bitmap.h"

namespace platform::text {

enum class Alignment { Left = 0, Centre = 1, Right = 2 };

// Rows and columns counted from the top-left corner; right and bottom exclusive.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

struct TextSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const TextSize&, const TextSize&) = default;
};

struct TextFormat {
  Alignment alignment = Alignment::Left;
  bool wordBreak = true;  // wrap inside the rectangle's width
};

class Font {
 public:
  static constexpr int kMaxCellHeight = 1024;

  // A font of `family` (empty: the default sans-serif) chosen by fontconfig
  // among those that can draw Japanese, else the best match of any kind; when
  // the chosen font lacks Japanese characters, a Japanese-capable font draws
  // them. `cellHeight` is the line height in pixels (ascent plus descent),
  // kept within 1 to kMaxCellHeight. Nothing when no font can be opened, with
  // the reason in `error`.
  static std::unique_ptr<Font> create(std::string_view family, int cellHeight, std::string* error = nullptr);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  int cellHeight() const;
  int ascent() const;  // pixels from a line's top to its baseline
  // The font file drawing most characters.
  std::string fileName() const;

  // The extent of the laid-out text: the widest line and the lines' total
  // height. `width` is the wrapping width (used only with wordBreak; 0 or less
  // does not wrap).
  TextSize measure(std::string_view utf8, int width, TextFormat format) const;

  // Draws UTF-8 text into `rect` of the target, clipped to the rectangle and
  // the target. Only pixels covered by glyphs change.
  void draw(const BitmapView& target, std::string_view utf8, const Rect& rect, TextFormat format, Colour colour);

 private:
  struct Impl;
  explicit Font(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> _impl;
};

}  // namespace platform::text
