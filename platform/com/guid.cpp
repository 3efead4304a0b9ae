/*
 * Converts GUIDs to their braced uppercase hex text and to and from a 16-byte form, in which the
 * first three fields are little-endian and Data4 is copied as is. std::hash hashes that byte form.
 */
#include "guid.h"

#include <cstdio>
#include <cstring>

namespace platform::com {

std::string toString(const GUID& g) {
  char text[kGuidTextLength + 1];
  // The format yields braces, four dashes and 32 hex digits, written into a buffer one byte longer
  // for the terminator.
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", unsigned{g.Data1},
                unsigned{g.Data2}, unsigned{g.Data3}, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4],
                g.Data4[5], g.Data4[6], g.Data4[7]);
  return std::string(text, kGuidTextLength);
}

std::array<std::uint8_t, kGuidByteSize> guidToBytes(const GUID& g) {
  std::array<std::uint8_t, kGuidByteSize> b{};
  // Data1 is stored low byte first: 0x12345678 becomes 78 56 34 12.
  for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(g.Data1 >> (8 * i));
  for (int i = 0; i < 2; ++i) b[4 + i] = static_cast<std::uint8_t>(g.Data2 >> (8 * i));
  for (int i = 0; i < 2; ++i) b[6 + i] = static_cast<std::uint8_t>(g.Data3 >> (8 * i));
  std::memcpy(b.data() + 8, g.Data4, 8);
  return b;
}

GUID guidFromBytes(const std::uint8_t* b) {
  GUID g{};
  // Reads b[0] to b[15]. It is the inverse of guidToBytes, so a round trip gives the same GUID.
  g.Data1 = std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) | (std::uint32_t{b[3]} << 24);
  g.Data2 = static_cast<std::uint16_t>(b[4] | (b[5] << 8));
  g.Data3 = static_cast<std::uint16_t>(b[6] | (b[7] << 8));
  std::memcpy(g.Data4, b + 8, 8);
  return g;
}

}  // namespace platform::com

std::size_t std::hash<GUID>::operator()(const GUID& g) const noexcept {
  // FNV-1a over the byte form.
  std::uint64_t h = 14695981039346656037ull;
  for (std::uint8_t b : platform::com::guidToBytes(g)) {
    h ^= b;
    h *= 1099511628211ull;
  }
  return static_cast<std::size_t>(h);
}
