/*
 * Bounds every text that crosses the flat C interface. fittingLength picks how many bytes fit
 * beside the terminating zero without splitting a UTF-8 character. copyText writes that many bytes
 * into a caller's buffer, and resultText does the same into a per-thread buffer. The registry pair
 * opens the fixed key for each call and closes it again.
 */
#include "flat_text.h"

#include <cstring>

#include "koRegistry.h"

namespace flat {
namespace {
constexpr unsigned char kBlack[3] = {0, 0, 0};
const char* const kRegistryKey = "1.1.1.1";
}  // namespace

std::size_t fittingLength(std::string_view text, std::size_t size) {
  if (size == 0) return 0;
  // A text of exactly `size` bytes still loses its last byte to the zero. Example: for size 3 and
  // "aé" (61 C3 A9), n starts at 2. text[2] is a continuation byte, so n drops to 1 and only "a"
  // is kept.
  std::size_t n = text.size() < size ? text.size() : size - 1;
  // Back off over continuation bytes so that no character is cut in two.
  if (n < text.size())
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return n;
}

const char* resultText(std::string_view text) {
  thread_local char buffer[kResultTextSize];
  copyText(buffer, sizeof buffer, text);
  return buffer;
}

std::size_t copyText(char* buffer, std::size_t size, std::string_view text) {
  if (!buffer || size == 0) return 0;
  const std::size_t n = fittingLength(text, size);
  if (n > 0) std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return n;
}

const unsigned char* colour(const unsigned char* rgb) { return rgb ? rgb : kBlack; }

void copyColour(unsigned char* to, const unsigned char* rgb) {
  if (to) std::memcpy(to, colour(rgb), 3);
}

void readRegistry(const char* section, const char* key, const char* defaultValue, char* value) {
  koRegistry registry;
  koString text = defaultValue;
  if (registry.createKey(kRegistryKey, koRegistry::CurrentUser)) {
    text = registry.readString(section, key, text);
    registry.closeKey();
  }
  copyText(value, kRegistryValueSize, text);
}

void writeRegistry(const char* section, const char* key, const char* value) {
  koRegistry registry;
  if (!registry.createKey(kRegistryKey, koRegistry::CurrentUser)) return;
  registry.writeString(section, key, value);
  registry.closeKey();
}

}  // namespace flat
