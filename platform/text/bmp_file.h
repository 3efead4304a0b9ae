// BMP files: reading 1, 4 and 8-bit palettised, 24-bit and 32-bit
// uncompressed bitmaps (info header of 40 bytes or the longer V2 to V5
// headers; bottom-up or top-down) into 24-bit bottom-up BGR, and writing
// 24-bit files. Files are untrusted: every size and offset is checked against
// the file, width and height are capped (Bitmap::kMaxDimension, kMaxPixels)
// and a malformed file is refused with a message saying why.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bitmap.h"

namespace platform::text {

// Largest file readBmp opens.
inline constexpr std::uintmax_t kMaxBmpFileSize = std::uintmax_t{1} << 30;

// Decodes a whole BMP file held in memory; on failure nothing is returned and
// `error` (when given) says why.
std::optional<Bitmap> decodeBmp(std::span<const std::uint8_t> file, std::string* error = nullptr);
std::optional<Bitmap> readBmp(const std::filesystem::path& path, std::string* error = nullptr);

// A 24-bit uncompressed bottom-up BMP file (40-byte info header) of the bitmap.
std::vector<std::uint8_t> encodeBmp(const Bitmap& bitmap);
// Writes through a temporary file and a rename; false with `error` on failure.
bool writeBmp(const std::filesystem::path& path, const Bitmap& bitmap, std::string* error = nullptr);

}  // namespace platform::text
