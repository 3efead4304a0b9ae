/*
 * Tests two helpers: nextLine, which splits text into lines on LF, CRLF or a lone CR, and notText,
 * which names why bytes are not text or returns null when they are.
 */
#include "text_lines.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace std::string_view_literals;

// Calls nextLine until it returns false, copying each line it yields so the result can be compared
// as owned strings.
std::vector<std::string> lines(std::string_view text) {
  std::vector<std::string> out;
  std::string_view line;
  while (platform::settings::nextLine(text, line)) out.emplace_back(line);
  return out;
}

TEST(TextLines, EndAtLfCrlfOrALoneCr) {
  struct Case {
    const char* what;
    std::string_view text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"LF", "a\nb\n", {"a", "b"}},
      {"CRLF", "a\r\nb\r\n", {"a", "b"}},
      {"lone CR", "a\rb\r", {"a", "b"}},
      {"mixed", "a\rb\r\nc\nd", {"a", "b", "c", "d"}},
      {"a last line without its end", "a\nb", {"a", "b"}},
      {"blank lines kept", "a\n\r\n\rb", {"a", "", "", "b"}},
      {"LF CR is two ends", "a\n\rb", {"a", "", "b"}},
      {"a CR ending the text", "a\r", {"a"}},
      {"nothing", "", {}},
      {"one line end", "\n", {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(lines(c.text), c.lines) << c.what;
}

TEST(TextLines, BytesOfOtherEncodingsOrWithZerosAreNoText) {
  struct Case {
    std::string_view bytes;
    const char* why;  // null: text
  };
  // The sv suffix keeps the embedded NUL bytes, which a plain literal would cut off at the first
  // zero.
  const Case cases[] = {
      {"\xFF\xFE[\0a\0"sv, "UTF-16 text"},
      {"\xFE\xFF\0[\0a"sv, "UTF-16 text"},
      {"\xFF\xFE\0\0[\0\0\0"sv, "UTF-32 text"},
      {"\0\0\xFE\xFF\0\0\0["sv, "UTF-32 text"},
      {"a=1\n\0"sv, "no text: it holds NUL bytes"},
      {"\xEF\xBB\xBF[a]\r\n"sv, nullptr},
      {"caf\xE9\n"sv, nullptr},
      {""sv, nullptr},
  };
  for (const Case& c : cases) {
    const char* why = platform::settings::notText(c.bytes);
    // EXPECT_STREQ treats two null pointers as equal, so text cases pass only when notText returns
    // null.
    EXPECT_STREQ(why, c.why) << testing::PrintToString(std::string(c.bytes));
  }
}

}  // namespace
