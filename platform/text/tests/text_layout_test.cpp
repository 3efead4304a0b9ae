#include "text_layout.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

using platform::text::decodeUtf8;
using platform::text::layoutLines;

namespace {

// Every character 10 pixels wide; lines shown as "text|width" joined by '/'.
std::string lay(std::u32string_view text, int maxWidth) {
  const auto lines = layoutLines(text, [](char32_t) { return 10; }, maxWidth);
  std::string out;
  for (const auto& l : lines) {
    if (!out.empty()) out += '/';
    for (std::size_t i = l.begin; i < l.end; ++i) out += text[i] < 0x80 ? static_cast<char>(text[i]) : '#';
    out += '|' + std::to_string(l.width);
  }
  return out;
}

TEST(TextLayout, BreaksLinesAndWrapsWords) {
  struct Row {
    const char32_t* text;
    int width;
    const char* lines;
  };
  const Row rows[] = {
      {U"", 100, ""},                                        // no text, no line
      {U"abc", 0, "abc|30"},                                 // no wrapping width
      {U"ab\ncd\r\nef\rgh", 0, "ab|20/cd|20/ef|20/gh|20"},   // all three line breaks
      {U"ab\n\ncd", 0, "ab|20/|0/cd|20"},                    // an empty line in between
      {U"ab\n", 0, "ab|20"},                                 // a final break adds no line
      {U"aaa bbb ccc", 0, "aaa bbb ccc|110"},                // too wide, but no wrapping asked
      {U"aaa bbb ccc", 75, "aaa bbb|70/ccc|30"},             // wraps at the last space that fits
      {U"aaa bbb ccc", 70, "aaa bbb|70/ccc|30"},             // exactly fitting stays on the line
      {U"aaa bbb ccc", 65, "aaa|30/bbb|30/ccc|30"},
      {U"aaa    bbb", 50, "aaa|30/bbb|30"},                  // spaces at the wrap point vanish
      {U"abcdefgh", 30, "abc|30/def|30/gh|20"},              // an over-long word is broken
      {U"ab abcdefgh", 30, "ab|20/abc|30/def|30/gh|20"},
      {U"  abcdef", 40, "  ab|40/cdef|40"},                  // leading spaces of a paragraph stay
      {U"a", 5, "a|10"},                                     // one character always goes on a line
      {U"\u3042\u3044\u3046\u3048\u304a", 25, "##|20/##|20/#|10"},  // kana break anywhere
      {U"ab\u3042cd", 35, "ab#|30/cd|20"},                   // a break before or after CJK
  };
  for (const auto& r : rows) EXPECT_EQ(lay(r.text, r.width), r.lines) << "width " << r.width;
}

TEST(TextLayout, DecodesUtf8AndReplacesBadSequences) {
  struct Row {
    std::string bytes;
    std::u32string expected;
  };
  const Row rows[] = {
      {"a\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80", U"a\u00E9\u3042\U0001F600"},
      {"\xFF" "a", U"\uFFFD" "a"},               // not a lead byte
      {"\xE3\x81", U"\uFFFD"},                    // truncated at the end
      {"\xE3" "ab", U"\uFFFD" "ab"},              // truncated before ASCII
      {"\xC0\xAF", U"\uFFFD"},                    // over-long form
      {"\xED\xA0\x80", U"\uFFFD"},                // a surrogate
      {"\xF4\x90\x80\x80", U"\uFFFD"},            // beyond U+10FFFF
  };
  for (const auto& r : rows) EXPECT_EQ(decodeUtf8(r.bytes), r.expected) << r.bytes;
}

}  // namespace
