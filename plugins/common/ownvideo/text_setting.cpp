/*
 * Fits text to fixed-size buffers: fitText keeps at most bufferSize - 1 bytes without ending
 * inside a UTF-8 sequence, and copyText writes a terminated copy.
 */
#include "text_setting.h"

#include <algorithm>
#include <cstring>

std::string fitText(const char* text, std::size_t bufferSize) {
  if (text == nullptr || bufferSize == 0) return {};
  // strnlen reads no more than bufferSize bytes, and n < bufferSize means the whole text fits with
  // room for its terminator.
  std::size_t n = strnlen(text, bufferSize);
  if (n < bufferSize) return std::string(text, n);
  n = bufferSize - 1;
  // Back up over continuation bytes so no character is cut in half.
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return std::string(text, n);
}

void copyText(const std::string& text, char* buffer, std::size_t bufferSize) {
  if (buffer == nullptr || bufferSize == 0) return;
  const std::size_t n = std::min(text.size(), bufferSize - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}
