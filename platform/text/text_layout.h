// Line breaking for drawn text (used by Font; separate so it can be tested
// without fonts). Lines break at line breaks ("\r\n", "\n", "\r") and, when a
// width is given, at word boundaries: after spaces and around CJK characters,
// which break anywhere. A word longer than the width is broken between
// characters. Spaces at a wrap point hang at the end of the line and are
// neither counted nor drawn, nor are spaces at the end of a paragraph.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::text {

// UTF-8 to code points; an invalid or truncated sequence becomes U+FFFD.
std::u32string decodeUtf8(std::string_view text);

struct TextLine {
  std::size_t begin = 0;  // first code point of the line
  std::size_t end = 0;    // one past the last code point drawn
  int width = 0;          // pixels: the sum of the drawn characters' advances
};

// Lines of `text` for characters of the given advances (pixels). `maxWidth`
// of 0 or less: no wrapping. An empty text has no lines; a final line break
// starts no further line.
std::vector<TextLine> layoutLines(std::u32string_view text, const std::function<int(char32_t)>& advance,
                                  int maxWidth);

}  // namespace platform::text
