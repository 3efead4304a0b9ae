// Writes 8-bit RGB pictures as PNG files (test screenshots).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::devices::testing {

// `rgb`: width * height * 3 bytes, top row first. False when the file cannot be written.
bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb);

}  // namespace platform::devices::testing
