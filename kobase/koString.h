// The string of every library: an 8-bit text owned by value in one heap
// buffer. The empty string has no buffer; every copy copies the characters.
// Comparisons treat bytes as unsigned and are false (!= true) when either
// side is an empty koString or a null text, so emptiness is tested with
// isEmpty. Numbers are written and read in the "C" locale.
#pragma once

#include <cstdint>

#include "kobase_export.h"

class KO_API koString {
 public:
  koString() noexcept = default;
  koString(const char* text);  // NOLINT: implicit by design
  koString(const koString& other);
  koString(koString&& other) noexcept;
  explicit koString(int value);
  explicit koString(float value);
  explicit koString(double value);
  ~koString();

  koString& operator=(const koString& other);
  koString& operator=(koString&& other) noexcept;
  koString& operator=(const char* text);

  // The buffer; null for the empty string.
  const char* c_str() const { return _text; }
  // No range check: index must be below length().
  char& operator[](int index) { return _text[index]; }
  const char& operator[](int index) const { return _text[index]; }
  unsigned length() const;
  bool isEmpty() const { return !_text || !_text[0]; }
  bool operator!() const { return isEmpty(); }
  void makeEmpty();

  koString& operator+=(const char* text);
  koString& operator+=(const koString& text);
  // Resizes the buffer to n characters (0 frees it): shortening cuts the
  // text, lengthening pads it with zero bytes.
  void length(unsigned n);
  // Inserts text before position; a position at or past the end changes nothing.
  koString& insert(const koString& text, unsigned position);
  // Replaces the first occurrence of search.
  koString& replace(const koString& search, koString replacement);
  void toLower();
  void toUpper();
  // printf-style; the result is cut below 512 bytes.
  koString& format(const char* format, ...) __attribute__((format(printf, 2, 3)));

  koString lowerCase() const;
  koString upperCase() const;
  // From position to the end; empty when position is at or past the end.
  koString subString(unsigned position) const;
  // count characters from position; empty when they do not all exist.
  koString subString(unsigned position, unsigned count) const;
  int toInt(int defaultValue) const;
  float toFloat(float defaultValue) const;
  double toDouble(double defaultValue) const;
  // The hash of every string-keyed table; bytes count as signed.
  uint32_t hash() const;

 private:
  void assign(const char* text, unsigned length);

  char* _text = nullptr;  // null or length() + 1 bytes, zero-terminated
};

KO_API koString operator+(const koString& left, const koString& right);

KO_API bool operator==(const koString& left, const koString& right);
KO_API bool operator!=(const koString& left, const koString& right);
KO_API bool operator<(const koString& left, const koString& right);
KO_API bool operator>(const koString& left, const koString& right);
KO_API bool operator<=(const koString& left, const koString& right);
KO_API bool operator>=(const koString& left, const koString& right);

KO_API bool operator==(const koString& left, const char* right);
KO_API bool operator!=(const koString& left, const char* right);
KO_API bool operator<(const koString& left, const char* right);
KO_API bool operator>(const koString& left, const char* right);
KO_API bool operator<=(const koString& left, const char* right);
KO_API bool operator>=(const koString& left, const char* right);

KO_API bool operator==(const char* left, const koString& right);
KO_API bool operator!=(const char* left, const koString& right);
KO_API bool operator<(const char* left, const koString& right);
KO_API bool operator>(const char* left, const koString& right);
KO_API bool operator<=(const char* left, const koString& right);
KO_API bool operator>=(const char* left, const koString& right);
