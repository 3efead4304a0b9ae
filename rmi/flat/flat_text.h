// Texts across a flat C interface: the library's result buffer and bounded
// copies into the caller's buffers, plus the registry entries every engine and
// proxy library offers alike.
//
// The result buffer is VZ_FLAT_RESULT_TEXT_SIZE bytes per thread and per library
// (this code is linked into each library): a text result stays valid until the
// next text result of the same library on the same thread. Every copy is cut to
// fit with its terminating zero, at a UTF-8 character boundary, so a caller never
// gets more bytes than the size its parameter names.
#pragma once

#include <cstddef>
#include <string_view>

#include "flat_types.h"
#include "koString.h"

namespace flat {

inline constexpr std::size_t kResultTextSize = VZ_FLAT_RESULT_TEXT_SIZE;
inline constexpr std::size_t kErrorTextSize = VZ_FLAT_ERROR_TEXT_SIZE;
inline constexpr std::size_t kRegistryValueSize = VZ_FLAT_REGISTRY_VALUE_SIZE;
inline constexpr std::size_t kQueuedAddressSize = VZ_FLAT_QUEUED_ADDRESS_SIZE;

inline std::string_view view(const koString& text) {
  return text.c_str() ? std::string_view(text.c_str(), text.length()) : std::string_view();
}

// The longest prefix of text that fits `size` bytes with a terminating zero
// and ends at a character boundary.
std::size_t fittingLength(std::string_view text, std::size_t size);

// Copies the text into this thread's result buffer and answers the buffer.
const char* resultText(std::string_view text);
inline const char* resultText(const koString& text) { return resultText(view(text)); }
// An empty text that no result overwrites.
inline const char* emptyText() { return ""; }

// Copies into the caller's buffer of `size` bytes (nothing for a null buffer or
// size 0); answers the bytes copied, the zero not counted.
std::size_t copyText(char* buffer, std::size_t size, std::string_view text);
inline std::size_t copyText(char* buffer, std::size_t size, const koString& text) {
  return copyText(buffer, size, view(text));
}

// Stores a value through an out-pointer; nothing for null.
template <typename T>
void store(T* to, T value) {
  if (to) *to = value;
}
// A colour argument (three bytes R, G, B); black for null.
const unsigned char* colour(const unsigned char* rgb);
// Copies a colour result into the caller's three bytes; nothing for null.
void copyColour(unsigned char* to, const unsigned char* rgb);

// The registry entries (ReadRegistry, WriteRegistry): the string value `key` of
// subkey `section` below the key "1.1.1.1" of the current user's product key
// (company and product as koRegistry holds them). Reading copies the value, or
// the default when it is missing, into `value` (VZ_FLAT_REGISTRY_VALUE_SIZE bytes).
void readRegistry(const char* section, const char* key, const char* defaultValue, char* value);
void writeRegistry(const char* section, const char* key, const char* value);

}  // namespace flat
