/*
 * Writes an RGB buffer to a PNG file through libpng's simplified API, after checking that the
 * buffer holds width * height * 3 bytes.
 */
#include "png_file.h"

#include <png.h>

#include <cstdio>

namespace platform::devices::testing {

bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb) {
  if (rgb.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) return false;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  // A row stride of 0 makes libpng take the rows as tightly packed, width * 3 bytes each.
  return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

}  // namespace platform::devices::testing
