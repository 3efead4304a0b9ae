/*
 * Implements koString over a single new[] buffer that is null for the empty string, so every
 * member first checks for null or works through textLength, which counts a null text as 0. Every
 * change that alters the length builds a fresh buffer, copies into it and only then frees the old
 * one. Number conversions and printf-style formatting go through the shared text helpers, and the
 * comparison operators all lead to one compare that has no answer when either side is null.
 */
#include "koString.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "src/text_helpers.h"

namespace {

constexpr unsigned kFormatBufferSize = 512;

unsigned textLength(const char* text) { return text ? static_cast<unsigned>(std::strlen(text)) : 0; }

// strcmp's order over unsigned bytes; nothing when either side has no text.
std::optional<int> compare(const char* left, const char* right) {
  // With no order, every comparison operator is false and != is true.
  if (!left || !right) return std::nullopt;
  return std::strcmp(left, right);
}

char* allocate(std::size_t bytes) { return new char[bytes]; }

}  // namespace

koString::koString(const char* text) { assign(text, textLength(text)); }

koString::koString(const koString& other) { assign(other._text, other.length()); }

koString::koString(koString&& other) noexcept : _text(std::exchange(other._text, nullptr)) {}

koString::koString(int value) { *this = ko::detail::formatString("%d", value).c_str(); }

koString::koString(float value) { *this = ko::detail::formatString("%f", static_cast<double>(value)).c_str(); }

koString::koString(double value) { *this = ko::detail::formatString("%lf", value).c_str(); }

koString::~koString() { delete[] _text; }

koString& koString::operator=(const koString& other) {
  if (this != &other) *this = other._text;
  return *this;
}

koString& koString::operator=(koString&& other) noexcept {
  if (this != &other) {
    delete[] _text;
    _text = std::exchange(other._text, nullptr);
  }
  return *this;
}

koString& koString::operator=(const char* text) {
  unsigned length = textLength(text);
  if (length == 0) {
    makeEmpty();
    return *this;
  }
  // A part of the own buffer is copied out before the buffer goes.
  std::less_equal<const char*> notAfter;
  // Example: s = s.c_str() + 2 points inside s, so the text is copied into a temporary first.
  if (_text && notAfter(_text, text) && notAfter(text, _text + this->length())) {
    koString copy(text);
    *this = std::move(copy);
    return *this;
  }
  assign(text, length);
  return *this;
}

void koString::assign(const char* text, unsigned length) {
  // The new buffer is filled before the old one is freed, so if allocation throws the string keeps
  // its text.
  char* buffer = nullptr;
  if (length != 0) {
    buffer = allocate(std::size_t{length} + 1);
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
  }
  delete[] _text;
  _text = buffer;
}

unsigned koString::length() const { return textLength(_text); }

void koString::makeEmpty() {
  delete[] _text;
  _text = nullptr;
}

// Both parts are copied into the new buffer before the old one is freed, so a string may append a
// part of itself.
koString& koString::operator+=(const char* text) {
  unsigned added = textLength(text);
  if (added == 0) return *this;
  unsigned own = length();
  char* buffer = allocate(std::size_t{own} + added + 1);
  if (own) std::memcpy(buffer, _text, own);
  std::memcpy(buffer + own, text, added);
  buffer[own + added] = '\0';
  delete[] _text;
  _text = buffer;
  return *this;
}

koString& koString::operator+=(const koString& text) { return *this += text._text; }

// Example: "abc" with n = 5 keeps "abc" followed by zero bytes, and length() still answers 3; n =
// 2 leaves "ab".
void koString::length(unsigned n) {
  if (n == 0) {
    makeEmpty();
    return;
  }
  char* buffer = allocate(std::size_t{n} + 1);
  std::memset(buffer, 0, std::size_t{n} + 1);
  unsigned kept = std::min(n, length());
  if (kept) std::memcpy(buffer, _text, kept);
  delete[] _text;
  _text = buffer;
}

koString& koString::insert(const koString& text, unsigned position) {
  unsigned own = length();
  unsigned added = text.length();
  // A position equal to the length is refused, so appending goes through += instead.
  if (position >= own || added == 0) return *this;
  char* buffer = allocate(std::size_t{own} + added + 1);
  std::memcpy(buffer, _text, position);
  std::memcpy(buffer + position, text._text, added);
  // The tail is copied with its terminating zero: "abc" with "X" at 1 becomes "aXbc".
  std::memcpy(buffer + position + added, _text + position, own - position + 1);
  delete[] _text;
  _text = buffer;
  return *this;
}

// replacement is taken by value, so it may be a part of this string: it is copied before the old
// buffer goes.
koString& koString::replace(const koString& search, koString replacement) {
  if (isEmpty() || search.isEmpty()) return *this;
  const char* found = std::strstr(_text, search._text);
  if (!found) return *this;
  std::size_t own = length();
  std::size_t before = static_cast<std::size_t>(found - _text);
  std::size_t removed = search.length();
  std::size_t added = replacement.length();
  // Example: "a-b-c" with "-" and "+" gives before 1, removed 1, added 1, after 3, so "a+b-c".
  std::size_t after = own - before - removed;
  std::size_t total = before + added + after;
  // Replacing the whole text with an empty replacement leaves no buffer, as for every empty
  // string.
  if (total == 0) {
    makeEmpty();
    return *this;
  }
  char* buffer = allocate(total + 1);
  std::memcpy(buffer, _text, before);
  if (added) std::memcpy(buffer + before, replacement._text, added);
  std::memcpy(buffer + before + added, found + removed, after + 1);
  delete[] _text;
  _text = buffer;
  return *this;
}

// Only ASCII letters change; other bytes, including those above 127, stay as they are.
void koString::toLower() {
  if (!_text) return;
  for (char* c = _text; *c; ++c)
    if (*c >= 'A' && *c <= 'Z') *c = static_cast<char>(*c - 'A' + 'a');
}

void koString::toUpper() {
  if (!_text) return;
  for (char* c = _text; *c; ++c)
    if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
}

koString& koString::format(const char* format, ...) {
  // The stack buffer is never this string's own, so assigning it cannot alias.
  char buffer[kFormatBufferSize];
  va_list args;
  va_start(args, format);
  ko::detail::formatInto(buffer, sizeof buffer, format, args);
  va_end(args);
  return *this = buffer;
}

koString koString::lowerCase() const {
  koString copy(*this);
  copy.toLower();
  return copy;
}

koString koString::upperCase() const {
  koString copy(*this);
  copy.toUpper();
  return copy;
}

koString koString::subString(unsigned position) const {
  if (position >= length()) return koString();
  return koString(_text + position);
}

koString koString::subString(unsigned position, unsigned count) const {
  unsigned own = length();
  // count > own - position is checked instead of position + count > own so a huge count cannot
  // wrap: "hello" at 3 gives "lo" for 2 and nothing for 3.
  if (count == 0 || position > own || count > own - position) return koString();
  koString result;
  result.assign(_text + position, count);
  return result;
}

int koString::toInt(int defaultValue) const {
  int value = defaultValue;
  // A failed parse gives the default, whatever the helper left in value.
  return ko::detail::parseInt(_text, value) ? value : defaultValue;
}

float koString::toFloat(float defaultValue) const {
  float value = defaultValue;
  return ko::detail::parseFloat(_text, value) ? value : defaultValue;
}

double koString::toDouble(double defaultValue) const {
  double value = defaultValue;
  return ko::detail::parseDouble(_text, value) ? value : defaultValue;
}

uint32_t koString::hash() const {
  // Each byte is sign-extended, then XORed in at a shift that grows by 5 and wraps by 24 (0, 5,
  // 10, 15, 20, 1, 6, ...); "ab" hashes to 0x61 ^ 0xC40 = 0xC21.
  uint32_t h = 0;
  unsigned shift = 0;
  if (!_text) return h;
  for (const char* c = _text; *c; ++c) {
    int32_t value = static_cast<int8_t>(*c);
    h ^= static_cast<uint32_t>(value) << shift;
    shift += 5;
    if (shift > 24) shift -= 24;
  }
  return h;
}

koString operator+(const koString& left, const koString& right) {
  koString result(left);
  result += right;
  return result;
}

// The koString pairs pass the right side's buffer on, so an empty right side compares as a null
// text.
bool operator==(const koString& left, const koString& right) { return left == right.c_str(); }
bool operator!=(const koString& left, const koString& right) { return left != right.c_str(); }
bool operator<(const koString& left, const koString& right) { return left < right.c_str(); }
bool operator>(const koString& left, const koString& right) { return left > right.c_str(); }
bool operator<=(const koString& left, const koString& right) { return left <= right.c_str(); }
bool operator>=(const koString& left, const koString& right) { return left >= right.c_str(); }

bool operator==(const koString& left, const char* right) {
  auto order = compare(left.c_str(), right);
  return order && *order == 0;
}
bool operator!=(const koString& left, const char* right) { return !(left == right); }
bool operator<(const koString& left, const char* right) {
  auto order = compare(left.c_str(), right);
  return order && *order < 0;
}
bool operator>(const koString& left, const char* right) {
  auto order = compare(left.c_str(), right);
  return order && *order > 0;
}
bool operator<=(const koString& left, const char* right) {
  auto order = compare(left.c_str(), right);
  return order && *order <= 0;
}
bool operator>=(const koString& left, const char* right) {
  auto order = compare(left.c_str(), right);
  return order && *order >= 0;
}

// A text on the left reuses the koString-first operators with the order reversed.
bool operator==(const char* left, const koString& right) { return right == left; }
bool operator!=(const char* left, const koString& right) { return right != left; }
bool operator<(const char* left, const koString& right) { return right > left; }
bool operator>(const char* left, const koString& right) { return right < left; }
bool operator<=(const char* left, const koString& right) { return right >= left; }
bool operator>=(const char* left, const koString& right) { return right <= left; }
