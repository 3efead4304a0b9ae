#include "text_layout.h"

namespace platform::text {
namespace {

bool isSpace(char32_t c) { return c == U' ' || c == U'\t' || c == U'\u3000'; }

// Scripts written without spaces, where a line may break between any two characters.
bool breaksAnywhere(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Wraps one paragraph (no line breaks inside) of text[begin, end).
void layoutParagraph(std::u32string_view text, std::size_t begin, std::size_t end,
                     const std::function<int(char32_t)>& advance, int maxWidth, std::vector<TextLine>& lines) {
  std::size_t lineStart = begin;
  int width = 0;                 // the line so far, hanging spaces included
  std::size_t drawnEnd = begin;  // one past the last non-space character of the line
  int drawnWidth = 0;
  // The last place to wrap: the line would end at breakEnd, the next start at breakNext.
  bool haveBreak = false;
  std::size_t breakNext = 0, breakEnd = 0;
  int breakWidth = 0;

  for (std::size_t i = begin; i < end; ++i) {
    const char32_t c = text[i];
    const int w = advance(c);
    if (isSpace(c)) {
      width += w;
      continue;
    }
    if (drawnEnd > lineStart && (isSpace(text[i - 1]) || breaksAnywhere(c) || breaksAnywhere(text[i - 1]))) {
      haveBreak = true;
      breakNext = i;
      breakEnd = drawnEnd;
      breakWidth = drawnWidth;
    }
    if (maxWidth > 0 && width + w > maxWidth && drawnEnd > lineStart) {
      // Wrap at the last break, or break a word wider than the line before this character.
      std::size_t next = i;
      if (haveBreak) {
        lines.push_back({lineStart, breakEnd, breakWidth});
        next = breakNext;
      } else {
        lines.push_back({lineStart, drawnEnd, drawnWidth});
      }
      lineStart = drawnEnd = next;
      width = drawnWidth = 0;
      haveBreak = false;
      i = next - 1;  // lay out again from the start of the new line
      continue;
    }
    width += w;
    drawnEnd = i + 1;
    drawnWidth = width;
  }
  lines.push_back({lineStart, drawnEnd, drawnWidth});
}

}  // namespace

std::u32string decodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned char b = s[i];
    int length = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      length = 2, c = b & 0x1F, minimum = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      length = 3, c = b & 0x0F, minimum = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      length = 4, c = b & 0x07, minimum = 0x10000;
    } else {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    int k = 1;
    for (; k < length && i + k < n && (s[i + k] & 0xC0) == 0x80; ++k) c = c << 6 | (s[i + k] & 0x3F);
    if (k < length || c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      out.push_back(U'\uFFFD');
      i += static_cast<std::size_t>(k);
      continue;
    }
    out.push_back(c);
    i += static_cast<std::size_t>(length);
  }
  return out;
}

std::vector<TextLine> layoutLines(std::u32string_view text, const std::function<int(char32_t)>& advance,
                                  int maxWidth) {
  std::vector<TextLine> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t stop = start;
    while (stop < text.size() && text[stop] != U'\n' && text[stop] != U'\r') ++stop;
    layoutParagraph(text, start, stop, advance, maxWidth, lines);
    if (stop < text.size() && text[stop] == U'\r' && stop + 1 < text.size() && text[stop + 1] == U'\n') ++stop;
    start = stop + 1;
  }
  return lines;
}

}  // namespace platform::text

