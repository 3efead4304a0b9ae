/*
 * Formats text and parses numbers without depending on the process locale. Formatting switches the
 * calling thread to a shared "C" locale for the duration of vsnprintf, and float parsing passes
 * that same locale to strtof_l or strtod_l. formatInto formats the full string, then cuts it with
 * cutLength so that a UTF-8 sequence is never left split in the buffer.
 */
#include "text_helpers.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace ko::detail {
namespace {

locale_t cLocale() {
  // Created once; if newlocale fails this is null, so formatting runs in the thread's current
  // locale and parseReal returns false.
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

// Switches the calling thread to the "C" locale for its lifetime.
class CLocaleScope {
 public:
  // uselocale returns the locale the thread had before, which the destructor puts back.
  CLocaleScope() : _previous(cLocale() ? uselocale(cLocale()) : static_cast<locale_t>(nullptr)) {}
  ~CLocaleScope() {
    if (_previous) uselocale(_previous);
  }
  CLocaleScope(const CLocaleScope&) = delete;
  CLocaleScope& operator=(const CLocaleScope&) = delete;

 private:
  locale_t _previous;
};

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

std::size_t cutLength(const char* text, std::size_t length, std::size_t limit) {
  if (length <= limit) return length;
  // For example, "éé" is 4 bytes; with limit 3, text[3] is a continuation byte, so the cut steps
  // back to 2 and one whole character is kept.
  std::size_t cut = limit;
  // Step back over UTF-8 continuation bytes so a sequence is never split.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

std::string vformatString(const char* format, va_list args) {
  std::string result;
  if (!format) return result;
  va_list again;
  // The first vsnprintf consumes args, so the second call needs its own copy.
  va_copy(again, args);
  {
    CLocaleScope scope;
    // A measuring call; an empty result or a negative error value leaves the result empty.
    int length = std::vsnprintf(nullptr, 0, format, args);
    if (length > 0) {
      result.resize(static_cast<std::size_t>(length));
      // std::string keeps room for a terminating NUL past size(), so size + 1 lets vsnprintf write
      // all the characters.
      std::vsnprintf(result.data(), result.size() + 1, format, again);
    }
  }
  va_end(again);
  return result;
}

std::string formatString(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string result = vformatString(format, args);
  va_end(args);
  return result;
}

void formatInto(char* buffer, std::size_t size, const char* format, va_list args) {
  if (size == 0) return;
  std::string text = vformatString(format, args);
  // size - 1 leaves room for the terminating NUL.
  std::size_t length = cutLength(text.data(), text.size(), size - 1);
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
}

bool parseInt(const char* text, int& value) {
  if (!text) return false;
  while (isSpace(*text)) ++text;
  const char* digits = text;
  if (*digits == '+' || *digits == '-') ++digits;
  // A sign must be followed by a digit, so "+", "-x" and "" fail.
  if (*digits < '0' || *digits > '9') return false;
  long long parsed = std::strtoll(text, nullptr, 10);
  // strtoll saturates at the long long range and the value is then clamped, so "5000000000" gives
  // INT_MAX.
  if (parsed > INT_MAX) parsed = INT_MAX;
  if (parsed < INT_MIN) parsed = INT_MIN;
  value = static_cast<int>(parsed);
  return true;
}

namespace {

// Reads with strtof_l or strtod_l in the "C" locale.
template <typename T>
bool parseReal(const char* text, T& value, T (*parse)(const char*, char**, locale_t)) {
  if (!text || !cLocale()) return false;
  char* end = nullptr;
  T parsed = parse(text, &end, cLocale());
  // An end pointer still at the start means nothing was converted, and value is left unchanged.
  if (end == text) return false;
  value = parsed;
  return true;
}

}  // namespace

bool parseFloat(const char* text, float& value) { return parseReal(text, value, &strtof_l); }

bool parseDouble(const char* text, double& value) { return parseReal(text, value, &strtod_l); }

}  // namespace ko::detail
