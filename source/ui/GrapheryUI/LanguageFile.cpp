/*
 * Turns a language file's bytes into UTF-8 text held in memory, then hands it out line by line and
 * splits lines into entries or name lines. open() reads up to kMaxFileBytes and passes the bytes
 * through toUtf8(), which keeps valid UTF-8 and otherwise decodes code page 932 with iconv. It
 * then rebuilds the text with one line feed per line end, and readLine() walks _text from
 * _position. parseEntry() and parseNotation() are static and work on any line, with or without an
 * open file.
 */
#include "LanguageFile.h"

#include <QFile>

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "text_lines.h"

namespace {

// Appended by fromCodePage932 in place of each byte iconv cannot convert.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Length of the valid UTF-8 sequence at the start of `s`, 0 when invalid
// (overlong forms, surrogates and values past U+10FFFF included).
std::size_t utf8SequenceLength(std::string_view s) {
  // The caller passes a non-empty view; isValidUtf8 only calls with one.
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) return 1;
  std::size_t n;
  // lo and hi narrow the second byte per lead byte. E0 needs A0 or more (no overlong three-byte
  // form), ED at most 9F (no surrogates), F0 at least 90 (no overlong four-byte form) and F4 at
  // most 8F (nothing past U+10FFFF). For example E0 80 80 fails at b1 = 0x80, below 0xA0.
  unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    // C0 and C1 (overlong two-byte forms), F5 to FF and stray continuation bytes 80 to BF start no
    // sequence.
    return 0;
  }
  // A sequence cut off by the end of the input counts as invalid.
  if (s.size() < n) return 0;
  const auto b1 = static_cast<unsigned char>(s[1]);
  if (b1 < lo || b1 > hi) return 0;
  for (std::size_t i = 2; i < n; ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0;
  return n;
}

bool isValidUtf8(std::string_view s) {
  while (!s.empty()) {
    const std::size_t n = utf8SequenceLength(s);
    if (n == 0) return false;
    s.remove_prefix(n);
  }
  return true;
}

struct IconvCloser {
  void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

// Code page 932 to UTF-8; a byte that starts no valid character becomes U+FFFD.
std::string fromCodePage932(std::string_view bytes) {
  const iconv_t cd = iconv_open("UTF-8", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(bytes);  // no converter: leave the bytes
  // Closes the converter on every return from here on.
  const std::unique_ptr<void, IconvCloser> guard(cd);
  std::string out;
  char buffer[4096];
  // iconv takes a non-const input pointer; it advances it together with inLeft.
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  while (inLeft > 0) {
    char* o = buffer;
    std::size_t oLeft = sizeof buffer;
    const std::size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
    out.append(buffer, static_cast<std::size_t>(o - buffer));
    // When the 4096-byte buffer fills, iconv fails with E2BIG after converting what fit. That
    // output is already kept, and the loop goes round again with an empty buffer.
    if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
      out += kReplacement;  // EILSEQ, or a character cut at the end (EINVAL)
      ++in;
      --inLeft;
      // Resets the converter's shift state before going on at the next byte.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  return out;
}

// Entries split on blanks and tabs only; name lines split on any white space.
bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

std::string LanguageFile::toUtf8(std::string_view bytes) {
  if (isValidUtf8(bytes)) {
    // The byte-order mark is dropped only on the UTF-8 path: EF BB BF followed by abc gives abc.
    // Plain ASCII is valid UTF-8, so it always takes this path.
    if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) bytes.remove_prefix(kByteOrderMark.size());
    return std::string(bytes);
  }
  return fromCodePage932(bytes);
}

bool LanguageFile::open(const QString& path) {
  close();
  std::FILE* f = std::fopen(QFile::encodeName(path).constData(), "rb");
  if (f == nullptr) return false;
  // What the file holds, up to the limit, without a buffer of the limit's size.
  std::string bytes;
  char chunk[16384];
  while (bytes.size() < kMaxFileBytes) {
    // Each read asks for no more than the room left below kMaxFileBytes, so bytes never grows past
    // it. A read of zero bytes, at end of file or on an error, ends the loop.
    const std::size_t n = std::fread(chunk, 1, std::min(sizeof chunk, kMaxFileBytes - bytes.size()), f);
    if (n == 0) break;
    bytes.append(chunk, n);
  }
  std::fclose(f);
  // Each line end (LF, CR LF or a lone CR) becomes one line feed.
  const std::string text = toUtf8(bytes);
  _text.clear();
  // Folding CR LF into one feed never lengthens the text, so this reserve is enough.
  _text.reserve(text.size());
  std::string_view rest(text), line;
  while (platform::settings::nextLine(rest, line)) {
    _text += line;
    // line views into text, so its end meeting the text's end marks the last run, which gets no
    // feed after it.
    if (line.data() + line.size() != text.data() + text.size()) _text += '\n';
  }
  // An empty file also opens; readLine() then returns false at once.
  _position = 0;
  _open = true;
  return true;
}

void LanguageFile::close() {
  _text.clear();
  _position = 0;
  _open = false;
}

bool LanguageFile::readLine(std::string& line) {
  line.clear();
  if (!_open || _position >= _text.size()) return false;
  const std::string_view rest = std::string_view(_text).substr(_position);
  const std::size_t feed = rest.find('\n');
  const std::size_t length = feed == std::string_view::npos ? rest.size() : feed;
  const std::size_t taken = feed == std::string_view::npos ? length : length + 1;  // the line feed counts
  // Example: 1022 bytes and a feed give taken 1023 and come out whole. 1023 bytes and a feed give
  // 1024, so the cut path returns 1023 bytes and the next call returns the empty line before the
  // feed.
  if (taken <= kMaxLineBytes) {
    line.assign(rest.substr(0, length));
    _position += taken;
    return true;
  }
  // Cut after kMaxLineBytes, but not inside a character.
  std::size_t cut = kMaxLineBytes;
  while (cut > 1 && (static_cast<unsigned char>(rest[cut]) & 0xC0) == 0x80) --cut;
  // rest[cut] exists, since taken above kMaxLineBytes means rest holds more than 1023 bytes. The
  // loop backs off over continuation bytes to the cut character's lead byte, keeping at least one
  // byte so each call advances. For example, a three-byte character starting at offset 1022 gives
  // a 1022-byte line.
  line.assign(rest.substr(0, cut));
  _position += cut;
  return true;
}

// Example: two blanks, title, a tab, then Hello world give key title and value Hello world; blanks
// after the value stay in it.
void LanguageFile::parseEntry(std::string_view line, std::string& key, std::string& value) {
  key.clear();
  value.clear();
  std::size_t i = 0;
  while (i < line.size() && isBlank(line[i])) ++i;
  const std::size_t keyStart = i;
  while (i < line.size() && !isBlank(line[i]) && line[i] != '\n') ++i;
  key.assign(line.substr(keyStart, i - keyStart));
  if (key.empty()) return;
  while (i < line.size() && isBlank(line[i])) ++i;
  // The value stops at a line feed when the line holds one, else runs to the end.
  const std::size_t end = line.find('\n', i);
  value.assign(line.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i));
}

bool LanguageFile::parseNotation(std::string_view line, std::string& code, std::string& name) {
  std::string_view words[3];
  std::size_t i = 0;
  for (std::string_view& word : words) {
    while (i < line.size() && isSpace(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !isSpace(line[i])) ++i;
    word = line.substr(start, i - start);
    // Fewer than three words, or a word over 255 bytes, rejects the line; anything after the third
    // word is not looked at.
    if (word.empty() || word.size() > kMaxNotationWordBytes) return false;
  }
  // Example: NotationName ja Japanese gives code ja and name Japanese.
  if (words[0] != "NotationName") return false;
  code.assign(words[1]);
  name.assign(words[2]);
  return true;
}
