// Small BMP files built byte by byte for the tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace bmp_builder {

// Little-endian: low byte first, and only the low 16 bits of x are kept.
inline void put16(std::vector<std::uint8_t>& v, std::uint32_t x) {
  v.push_back(std::uint8_t(x));
  v.push_back(std::uint8_t(x >> 8));
}
// 32 bits as two 16-bit halves, the low half first.
inline void put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
  put16(v, x & 0xFFFF);
  put16(v, x >> 16);
}

// A file with a 40-byte info header; `pixels` are the rows as stored.
inline std::vector<std::uint8_t> file(std::int32_t width, std::int32_t height, int bits,
                                      const std::vector<std::uint8_t>& palette, const std::vector<std::uint8_t>& pixels,
                                      std::uint32_t compression = 0) {
  std::vector<std::uint8_t> v;
  // The pixel offset is the 14-byte file header, plus the 40-byte info header, plus palette bytes;
  // two palette entries (8 bytes) give 62.
  const std::uint32_t offset = 14 + 40 + static_cast<std::uint32_t>(palette.size());
  v.push_back('B');
  v.push_back('M');
  // The file-size field counts headers, palette and pixels.
  put32(v, offset + static_cast<std::uint32_t>(pixels.size()));
  // Reserved field, zero.
  put32(v, 0);
  put32(v, offset);
  put32(v, 40);
  // A negative width or height is written as its two's complement bit pattern.
  put32(v, static_cast<std::uint32_t>(width));
  put32(v, static_cast<std::uint32_t>(height));
  // Plane count 1, then bits per pixel.
  put16(v, 1);
  put16(v, static_cast<std::uint32_t>(bits));
  put32(v, compression);
  // Image size is the byte count of pixels as given, padding included.
  put32(v, static_cast<std::uint32_t>(pixels.size()));
  // Horizontal and vertical resolution fields.
  put32(v, 2835);
  put32(v, 2835);
  // Colours used: 4 bytes per palette entry.
  put32(v, static_cast<std::uint32_t>(palette.size() / 4));
  // Important-colour count 0.
  put32(v, 0);
  v.insert(v.end(), palette.begin(), palette.end());
  v.insert(v.end(), pixels.begin(), pixels.end());
  return v;
}

// Binary mode writes the bytes unchanged.
inline void write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace bmp_builder
