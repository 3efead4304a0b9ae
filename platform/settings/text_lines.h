// The lines of a text file read as outside input (settings files, the
// settings store's hive files, language files, priority lists): a line ends
// at LF, CRLF or a lone CR, whichever the file's writer used.
#pragma once

#include <string_view>

namespace platform::settings {

// Takes the next line off the front of `rest` into `line`, without its end;
// false when nothing is left. A last line without its end is a line; a text
// that ends with a line end has no empty line after it.
inline bool nextLine(std::string_view& rest, std::string_view& line) {
  if (rest.empty()) return false;
  const std::size_t end = rest.find_first_of("\r\n");
  if (end == std::string_view::npos) {
    line = rest;
    rest = {};
    return true;
  }
  line = rest.substr(0, end);
  const bool crlf = rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n';
  rest.remove_prefix(end + (crlf ? 2 : 1));
  return true;
}

// Why bytes read from a file are no text the readers take line by line:
// UTF-16 or UTF-32 by their byte-order mark, or NUL bytes anywhere; null
// when they are text (of whatever 8-bit encoding).
inline const char* notText(std::string_view text) {
  using namespace std::string_view_literals;
  if (text.starts_with("\xFF\xFE\0\0"sv) || text.starts_with("\0\0\xFE\xFF"sv)) return "UTF-32 text";
  if (text.starts_with("\xFF\xFE"sv) || text.starts_with("\xFE\xFF"sv)) return "UTF-16 text";
  if (text.find('\0') != std::string_view::npos) return "no text: it holds NUL bytes";
  return nullptr;
}

}  // namespace platform::settings
