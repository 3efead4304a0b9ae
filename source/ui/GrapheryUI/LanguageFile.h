// A language file beside a program: read, never written. The bytes are
// UTF-8, or code page 932 when they are not valid UTF-8 (files made on a
// Japanese system); either way the lines come out in UTF-8. A line ends at
// LF, CR LF or a lone CR, whichever the file's editor wrote. Lines come out
// at most 1023 bytes at a time, the line end counted as one byte: a longer
// line is cut there (back to the start of a cut character) and its rest
// comes out as the next line.
//
// Outside input: only the first kMaxFileBytes of a file are read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <QString>

class LanguageFile {
 public:
  static constexpr std::size_t kMaxLineBytes = 1023;
  static constexpr std::size_t kMaxFileBytes = 1 << 20;
  static constexpr std::size_t kMaxNotationWordBytes = 255;

  // Reads the whole file; false (and closed) when it cannot be opened.
  bool open(const QString& path);
  void close();
  bool isOpen() const { return _open; }

  // The next line without its line feed; false at the end or when closed.
  bool readLine(std::string& line);

  // The entry of a line: key is the first run without blank, tab or line
  // feed after leading blanks and tabs; value is the rest after the blanks
  // and tabs that follow the key. Both empty for a line without a key.
  static void parseEntry(std::string_view line, std::string& key, std::string& value);
  // A name line: "NotationName", a UI language code and a name, separated
  // by white space, each word at most kMaxNotationWordBytes (a longer word
  // makes no name line). False for any other line.
  static bool parseNotation(std::string_view line, std::string& code, std::string& name);

  // The text of a file's bytes in UTF-8: as they are when valid UTF-8 (a
  // leading byte-order mark dropped), else decoded from code page 932.
  static std::string toUtf8(std::string_view bytes);

 private:
  std::string _text;  // the whole file in UTF-8, line feeds kept
  std::size_t _position = 0;
  bool _open = false;
};
