// zeString: a heap text with deep copies; the empty string owns no buffer.
#pragma once

#include <cstdint>

class zeString {
 public:
  zeString() = default;
  zeString(const char* text);  // NOLINT: implicit, as texts are passed freely
  zeString(const zeString& other);
  ~zeString();

  zeString& operator=(const char* text);
  zeString& operator=(const zeString& other);

  // The buffer, null when empty.
  const char* c_str() const { return _buffer; }
  uint32_t length() const;
  uint32_t hash() const;

  // True only when both sides hold text and are equal; an empty string equals nothing.
  bool operator==(const char* text) const;
  bool operator==(const zeString& other) const { return *this == other._buffer; }

 private:
  char* _buffer = nullptr;
};
