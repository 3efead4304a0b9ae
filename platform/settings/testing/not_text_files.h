// A settings file's text as the files that are no 8-bit text an editor may
// save of it: UTF-16 and UTF-32 with their byte-order marks, and the text
// with NUL bytes in it. Every reader refuses them and every writer leaves them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct NotTextFile {
  const char* name;
  std::string bytes;
  const char* why;  // as the readers name it
};

// `text`: ASCII.
inline std::vector<NotTextFile> notTextFiles(std::string_view text) {
  auto widened = [&](std::string mark, std::size_t width, bool bigEndian) {
    for (char c : text) {
      std::string unit(width, '\0');
      unit[bigEndian ? width - 1 : 0] = c;
      mark += unit;
    }
    return mark;
  };
  using namespace std::string_literals;
  // After the text, where they hide no line of it.
  const std::string zeros = std::string(text) + "\0\0"s;
  return {{"UTF-16, little-endian", widened("\xFF\xFE", 2, false), "UTF-16 text"},
          {"UTF-16, big-endian", widened("\xFE\xFF", 2, true), "UTF-16 text"},
          {"UTF-32, little-endian", widened("\xFF\xFE\0\0"s, 4, false), "UTF-32 text"},
          {"UTF-32, big-endian", widened("\0\0\xFE\xFF"s, 4, true), "UTF-32 text"},
          {"NUL bytes", zeros, "no text: it holds NUL bytes"}};
}
