// Language files as outside input: lines and their 1023-byte cut, UTF-8
// and code page 932, entry and name lines.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdio>
#include <string>
#include <vector>

#include "LanguageFile.h"

namespace {

using Lines = std::vector<std::string>;

// Writes the bytes to a temporary language file, reads every line back through LanguageFile, and
// returns them. The directory and file are removed when the function returns.
Lines readAll(const std::string& bytes) {
  QTemporaryDir dir;
  const QString path = dir.filePath("program_xx.lng");
  // Binary mode puts every carriage return and line feed byte into the file unchanged.
  std::FILE* f = std::fopen(path.toLocal8Bit().constData(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  LanguageFile file;
  // EXPECT rather than ASSERT, so a file that fails to open still returns its lines, which is an
  // empty list.
  EXPECT_TRUE(file.open(path));
  Lines lines;
  std::string line;
  while (file.readLine(line)) lines.push_back(line);
  return lines;
}

struct LineCase {
  const char* what;
  std::string bytes;
  Lines lines;
};

TEST(LanguageFile, CutsLinesLikeTheReaderOfTheFormat) {
  // The cut is 1023 bytes. A 1022-byte line plus its terminator is read as one line. A 1023-byte
  // line leaves its line feed behind, and that line feed is read as an empty line.
  const std::string x1022(1022, 'x'), x1023(1023, 'x'), x1500(1500, 'x');
  // "あ" is three bytes; one that starts at byte 1021 would be cut after 1023.
  const std::string beforeA(1021, 'k');
  // The 1500-byte line is split as 1023 bytes, then 1500 - 1023 = 477 bytes. The "あ" case checks
  // that a multibyte character that would cross the cut goes whole to the next line.
  const LineCase cases[] = {
      {"carriage return before a line feed dropped", "a\r\nb\r\n", {"a", "b"}},
      {"a lone carriage return ends a line", "a\rb\n", {"a", "b"}},
      {"lone carriage returns only", "k one\r\rv two\r", {"k one", "", "v two"}},
      {"1022 bytes and a lone carriage return are one line", x1022 + "\rz", {x1022, "z"}},
      {"last line without a line feed", "a\nb", {"a", "b"}},
      {"1022 bytes and the line feed are one line", x1022 + "\nz", {x1022, "z"}},
      {"1023 bytes leave the line feed to an empty line", x1023 + "\nz", {x1023, "", "z"}},
      {"1500 bytes: 1023, then the rest", x1500 + "\n", {x1023, std::string(477, 'x')}},
      {"a character is not cut", beforeA + "あい\n", {beforeA, "あい"}},
      {"empty file", "", {}},
  };
  for (const LineCase& c : cases) EXPECT_EQ(readAll(c.bytes), c.lines) << c.what;
}

TEST(LanguageFile, ReadsUtf8AndCodePage932) {
  // UTF-8 input comes back unchanged.
  EXPECT_EQ(readAll("DW_STATUSSTOP 停止中\n"), Lines{"DW_STATUSSTOP 停止中"});
  // A leading byte-order mark is dropped before the first line.
  EXPECT_EQ(readAll("\xEF\xBB\xBF" "DW_STOP x\n"), Lines{"DW_STOP x"}) << "byte-order mark dropped";
  // 停止中 in code page 932, and a half-width katakana ｱ (0xB1).
  EXPECT_EQ(readAll("DW_STATUSSTOP \x92\xE2\x8E\x7E\x92\x86\xB1\r\n"), Lines{"DW_STATUSSTOP 停止中ｱ"});
  // A lead byte without its second byte at the end of the file.
  EXPECT_EQ(readAll("k \x92\xE2\x81"), Lines{"k 停\xEF\xBF\xBD"});
}

TEST(LanguageFile, MissingFileIsNotOpen) {
  LanguageFile file;
  // A file that cannot be opened reads no lines afterwards.
  EXPECT_FALSE(file.open("/nonexistent/program_xx.lng"));
  std::string line;
  EXPECT_FALSE(file.readLine(line));
}

struct EntryCase {
  const char* line;
  const char* key;
  const char* value;
};

// parseEntry is static and needs no open file. Blanks and tabs before the key are skipped, and so
// is the first run of them after it. The value is the rest of the line, with inner and trailing
// blanks kept. "&" and "|" stay as they are.
TEST(LanguageFile, ParsesEntryLines) {
  const EntryCase cases[] = {
      {"key value", "key", "value"},
      {"  \t key \t value with  blanks  ", "key", "value with  blanks  "},  // trailing blanks kept
      {"key", "key", ""},
      {"key   ", "key", ""},
      {"", "", ""},
      {" \t ", "", ""},
      {"key\tv\t", "key", "v\t"},
      {"mdmExitAction &Exit && quit|*.x", "mdmExitAction", "&Exit && quit|*.x"},
  };
  for (const EntryCase& c : cases) {
    std::string key, value;
    LanguageFile::parseEntry(c.line, key, value);
    EXPECT_EQ(key, c.key) << c.line;
    EXPECT_EQ(value, c.value) << c.line;
  }
}

// parseNotation accepts only the exact, case-sensitive word NotationName, followed by a code and
// then a name. The name is the third word; any words after it are ignored. A missing name, or a
// 256-character code, is refused.
TEST(LanguageFile, ParsesNameLines) {
  const std::string longWord(256, 'w');
  struct Case {
    std::string line;
    bool isName;
    const char* code;
    const char* name;
  } cases[] = {
      {"NotationName ja Français", true, "ja", "Français"},
      {"\tNotationName\ten  &French  ignored words", true, "en", "&French"},
      {"NotationName ja", false, "", ""},
      {"notationname ja x", false, "", ""},
      {"NotationNames ja x", false, "", ""},
      {"NotationName " + longWord + " x", false, "", ""},
      {"NotationName ja " + std::string(255, 'n'), true, "ja", ""},
  };
  for (const Case& c : cases) {
    std::string code, name;
    EXPECT_EQ(LanguageFile::parseNotation(c.line, code, name), c.isName) << c.line;
    // Codes and names are compared only when the expected name is not empty. The 255-character
    // name case therefore checks only the returned flag.
    if (c.isName && *c.name != '\0') {
      EXPECT_EQ(code, c.code);
      EXPECT_EQ(name, c.name);
    }
  }
}

}  // namespace
