// Text helpers shared inside the core library: printf-style formatting and
// number parsing that ignore the process locale, and cutting at a character
// boundary.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

namespace ko::detail {

// Formats into a buffer of `size` bytes (size >= 1), never overflowing; a
// longer result is cut at a character boundary. Uses the "C" locale.
void formatInto(char* buffer, std::size_t size, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));

// Formats without a length limit, in the "C" locale.
std::string vformatString(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Length of text cut to at most `limit` bytes without splitting a UTF-8
// sequence.
std::size_t cutLength(const char* text, std::size_t length, std::size_t limit);

// The number the text starts with, read as scanf reads "%d", "%f" and "%lf"
// in the "C" locale; false when the text does not start with a number.
// Integers beyond the int range are clamped.
bool parseInt(const char* text, int& value);
bool parseFloat(const char* text, float& value);
bool parseDouble(const char* text, double& value);

}  // namespace ko::detail
