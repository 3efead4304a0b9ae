// Little-endian values in raw bytes, as every wire format and file of the
// system stores them. The byte streams read and write through these; code
// that fills or parses a fixed layout in place uses them directly.
#pragma once

#include <cstdint>

namespace ze {

inline uint16_t getLE16(const void* at) {
  const auto* p = static_cast<const unsigned char*>(at);
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

inline uint32_t getLE32(const void* at) {
  const auto* p = static_cast<const unsigned char*>(at);
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

inline uint64_t getLE64(const void* at) {
  const auto* p = static_cast<const unsigned char*>(at);
  return uint64_t{getLE32(p)} | uint64_t{getLE32(p + 4)} << 32;
}

inline void putLE16(void* at, uint16_t v) {
  auto* p = static_cast<unsigned char*>(at);
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}

inline void putLE32(void* at, uint32_t v) {
  auto* p = static_cast<unsigned char*>(at);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

inline void putLE64(void* at, uint64_t v) {
  auto* p = static_cast<unsigned char*>(at);
  putLE32(p, static_cast<uint32_t>(v));
  putLE32(p + 4, static_cast<uint32_t>(v >> 32));
}

}  // namespace ze
