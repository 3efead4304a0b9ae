/*
 * Implements zeString. Every constructor and copy funnels into assignment from a char pointer,
 * which frees the buffer for empty text and copies into a fresh buffer otherwise. Text inside the
 * string's own buffer goes through a temporary first. The hash XORs sign-extended characters at
 * shifts that step by 5 and wrap past 24.
 */
#include "zestring.h"

#include <cstring>
#include <functional>

zeString::zeString(const char* text) { *this = text; }

zeString::zeString(const zeString& other) { *this = other._buffer; }

zeString::~zeString() { delete[] _buffer; }

zeString& zeString::operator=(const zeString& other) { return *this = other._buffer; }

zeString& zeString::operator=(const char* text) {
  // Null and "" both leave no buffer, which is why an empty string has a null c_str and equals
  // nothing.
  if (text == nullptr || *text == '\0') {
    delete[] _buffer;
    _buffer = nullptr;
    return *this;
  }
  // A source inside our own buffer is copied before the buffer is freed.
  if (_buffer != nullptr) {
    const std::less_equal<const char*> le;
    const char* end = _buffer + std::strlen(_buffer) + 1;
    // std::less gives a total order even for pointers into unrelated memory. The range includes
    // the terminator, so any pointer into the buffer takes the copy path.
    if (le(_buffer, text) && std::less<const char*>()(text, end)) {
      zeString temp(text);
      return *this = temp;
    }
  }
  const size_t n = std::strlen(text);
  char* fresh = new char[n + 1];
  std::memcpy(fresh, text, n + 1);
  delete[] _buffer;
  _buffer = fresh;
  return *this;
}

uint32_t zeString::length() const {
  return _buffer == nullptr ? 0 : static_cast<uint32_t>(std::strlen(_buffer));
}

// Same rule as the core library's string hash, so both place equal texts alike.
uint32_t zeString::hash() const {
  uint32_t h = 0;
  unsigned s = 0;
  for (const char* p = _buffer; p != nullptr && *p != '\0'; ++p) {
    // Characters above 0x7F sign-extend, so 0x80 contributes 0xFFFFFF80.
    const auto c = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
    h ^= c << s;
    s += 5;
    // The shift steps 0, 5, 10, 15, 20, then 25 - 24 = 1, keeping each character within the 32
    // bits.
    if (s > 24) s -= 24;
  }
  return h;
}

bool zeString::operator==(const char* text) const {
  return _buffer != nullptr && text != nullptr && std::strcmp(_buffer, text) == 0;
}
