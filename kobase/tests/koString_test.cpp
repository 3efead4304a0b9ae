/*
 * Checks koString's rules at the edges: the three empty forms, comparisons against C texts and
 * null, the hash, the bounds of substring, replace and insert, assigning and inserting from its
 * own buffer, resizing, number conversions that ignore the process locale, and the cut on format.
 * An empty koString holds a null pointer, and many expectations here compare c_str() against
 * nullptr.
 */
#include "koString.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace {

TEST(koStringTest, EmptyForms) {
  const char* nullText = nullptr;
  // A null pointer, "" and the default constructor all give a null c_str() and hash 0, so none of
  // them can be told apart.
  for (const koString& s : {koString(), koString(nullText), koString("")}) {
    EXPECT_EQ(s.length(), 0u);
    EXPECT_TRUE(s.isEmpty());
    EXPECT_TRUE(!s);
    EXPECT_EQ(s.c_str(), nullptr);
    EXPECT_EQ(s.hash(), 0u);
  }
}

struct Order {
  const char* left;   // null: an empty koString
  const char* right;  // compared as a C text (null: a null text)
  bool eq, ne, lt, gt, le, ge;
};

// Each row is checked as koString op text, text op koString (mirrored) and
// koString op koString.
const Order kOrders[] = {
    {"abc", "abd", false, true, true, false, true, false},
    {"abc", "abc", true, false, false, false, true, true},
    {"ab", "abc", false, true, true, false, true, false},    // prefix sorts first
    {"a\x80", "aa", false, true, false, true, false, true},  // bytes are unsigned
    {nullptr, "", false, true, false, false, false, false},  // empty koString: only != holds
    {"x", nullptr, false, true, false, false, false, false},
    {nullptr, nullptr, false, true, false, false, false, false},
};

TEST(koStringTest, ComparisonRules) {
  for (const Order& o : kOrders) {
    SCOPED_TRACE(std::string(o.left ? o.left : "(empty)") + " vs " + (o.right ? o.right : "(null)"));
    koString s(o.left);
    EXPECT_EQ(s == o.right, o.eq);
    EXPECT_EQ(s != o.right, o.ne);
    EXPECT_EQ(s < o.right, o.lt);
    EXPECT_EQ(s > o.right, o.gt);
    EXPECT_EQ(s <= o.right, o.le);
    EXPECT_EQ(s >= o.right, o.ge);
    // The mirrored forms swap the operators, so text > s must agree with s < text.
    EXPECT_EQ(o.right == s, o.eq);
    EXPECT_EQ(o.right != s, o.ne);
    EXPECT_EQ(o.right > s, o.lt);
    EXPECT_EQ(o.right < s, o.gt);
    EXPECT_EQ(o.right >= s, o.le);
    EXPECT_EQ(o.right <= s, o.ge);
    // Only a non-empty right side is wrapped, since koString("") would be an empty koString and
    // change what the row tests.
    if (o.right && *o.right) {
      koString t(o.right);
      EXPECT_EQ(s == t, o.eq);
      EXPECT_EQ(s < t, o.lt);
      EXPECT_EQ(s >= t, o.ge);
    }
  }
  koString resized("ab");
  resized.length(2);
  resized[0] = '\0';  // an allocated but empty text compares like ""
  EXPECT_TRUE(resized.isEmpty());
  EXPECT_TRUE(resized == "");
}

TEST(koStringTest, HashTreatsBytesAsSigned) {
  const struct {
    const char* text;
    uint32_t hash;
  } cases[] = {
      {"abc", 98337u},
      {"\xff", 0xFFFFFFFFu},                // -1, unshifted
      {"a\x80", 97u ^ (0xFFFFFF80u << 5)},  // -128 shifted by 5
      {"abcdef", 97u ^ (98u << 5) ^ (99u << 10) ^ (100u << 15) ^ (101u << 20) ^ (102u << 1)},
  };
  // Each byte is taken as a signed char and shifted five bits further than the one before: "abc"
  // gives 97 ^ (98 << 5) ^ (99 << 10) = 98337, and the sixth byte's shift wraps back to 1.
  for (const auto& c : cases) EXPECT_EQ(koString(c.text).hash(), c.hash) << c.text;
}

TEST(koStringTest, EditsAtTheEdges) {
  // Inserting at the length leaves the text unchanged, and replace changes only the first match,
  // as the rows show.
  const koString hello("hello");
  const struct {
    koString result;
    const char* expected;  // null: empty
  } cases[] = {
      {hello.subString(2), "llo"},
      {hello.subString(5), nullptr},
      {hello.subString(0xFFFFFFFFu), nullptr},
      {hello.subString(1, 3), "ell"},
      {hello.subString(3, 3), nullptr},
      {hello.subString(1, 0), nullptr},
      {hello.subString(2, 0xFFFFFFFFu), nullptr},  // position + count wraps
      {hello.subString(0xFFFFFFFFu, 2), nullptr},
      {koString(hello).replace("l", "L"), "heLlo"},
      {koString(hello).replace("hello", ""), nullptr},
      {koString(hello).replace("lo", "p!"), "help!"},
      {koString(hello).replace("x", "y"), "hello"},
      {koString(hello).replace("", "y"), "hello"},
      {koString(hello).insert("XY", 5), "hello"},
      {koString(hello).insert("XY", 0), "XYhello"},
      {koString(hello).insert("XY", 4), "hellXYo"},
      {koString(hello).insert("", 1), "hello"},
      {koString("Mixed 1!").upperCase(), "MIXED 1!"},
      {koString("Mixed 1!").lowerCase(), "mixed 1!"},
      {koString("ab") + koString("cd"), "abcd"},
  };
  // A null expectation means an empty koString with a null c_str(), not an allocated "".
  for (const auto& c : cases) {
    if (c.expected)
      EXPECT_STREQ(c.result.c_str(), c.expected);
    else
      EXPECT_EQ(c.result.c_str(), nullptr);
  }
  koString self("hello");
  // The inserted text is the one from before the insert: "h" + "hello" + "ello".
  self.insert(self, 1);
  EXPECT_STREQ(self.c_str(), "hhelloello");
}

TEST(koStringTest, AssignFromOwnBuffer) {
  koString s("hello");
  // The assigned pointer points into s's own buffer, and the result shows the text is taken before
  // s changes.
  s = s.c_str() + 1;
  EXPECT_STREQ(s.c_str(), "ello");
  s += s;
  EXPECT_STREQ(s.c_str(), "elloello");
}

TEST(koStringTest, ResizeCutsOrPads) {
  koString s("hello");
  s.length(2);
  EXPECT_STREQ(s.c_str(), "he");
  // A length above the current one leaves the text at 2 characters rather than padding it.
  s.length(8);
  EXPECT_EQ(s.length(), 2u);
  s.length(0);
  EXPECT_EQ(s.c_str(), nullptr);
}

TEST(koStringTest, Numbers) {
  EXPECT_STREQ(koString(-3).c_str(), "-3");
  EXPECT_STREQ(koString(1.5f).c_str(), "1.500000");
  EXPECT_STREQ(koString(0.25).c_str(), "0.250000");
  const struct {
    const char* text;
    int asInt;
    float asFloat;
  } cases[] = {
      {"", 7, 7.0f}, {"12abc", 12, 12.0f}, {"abc", 7, 7.0f}, {"  -4", -4, -4.0f},
      {"2.5", 2, 2.5f}, {"99999999999", 2147483647, 99999999999.0f},
  };
  for (const auto& c : cases) {
    // Default 7 answers for empty and non-numeric text; leading digits and blanks are accepted,
    // "2.5" gives 2 as an int, and 99999999999 saturates at 2147483647.
    EXPECT_EQ(koString(c.text).toInt(7), c.asInt) << c.text;
    EXPECT_FLOAT_EQ(koString(c.text).toFloat(7.0f), c.asFloat) << c.text;
  }
  EXPECT_DOUBLE_EQ(koString("0.125x").toDouble(1.0), 0.125);
}

// Switches LC_NUMERIC to a locale with a decimal comma, building one with
// localedef when none is installed; false when neither works.
bool useDecimalComma(const koTempDir& temp) {
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) return true;
  std::string command = "localedef -i de_DE -f UTF-8 " + (temp / "de_DE.UTF-8") + " >/dev/null 2>&1";
  // If localedef is missing or fails, the caller skips the test.
  if (std::system(command.c_str()) != 0) return false;
  // LOCPATH makes setlocale look in the temporary directory, where the locale was just built.
  setenv("LOCPATH", temp.path().c_str(), 1);
  return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

TEST(koStringTest, NumbersIgnoreTheProcessLocale) {
  koTempDir temp;
  if (!useDecimalComma(temp)) GTEST_SKIP() << "no locale with a decimal comma";
  koString formatted;
  formatted.format("%.1f", 2.5);
  koString fromFloat(1.5f);
  float parsed = koString("2.5").toFloat(0.0f);
  // The locale goes back to C before the checks, so all three values were made while the decimal
  // comma was in force.
  std::setlocale(LC_NUMERIC, "C");
  unsetenv("LOCPATH");
  EXPECT_STREQ(formatted.c_str(), "2.5");
  EXPECT_STREQ(fromFloat.c_str(), "1.500000");
  EXPECT_FLOAT_EQ(parsed, 2.5f);
}

TEST(koStringTest, FormatIsCutBelow512Bytes) {
  koString s;
  s.format("%s=%d", "x", 5);
  EXPECT_STREQ(s.c_str(), "x=5");
  std::string wide(600, 'w');
  s.format("%s", wide.c_str());
  // 600 bytes are cut to 511, keeping the result and its terminating NUL under 512 bytes.
  EXPECT_EQ(s.length(), 511u);
  std::string accents(300, 'a');
  for (int i = 0; i < 150; ++i) accents += "\xC3\xA9";  // a cut never splits a character
  s.format("%s", accents.c_str());
  // 300 'a's plus 211 more bytes would end halfway through the 106th two-byte character, so the
  // cut falls back to 510.
  EXPECT_EQ(s.length(), 510u);
}

}  // namespace
