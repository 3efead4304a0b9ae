/*
 * Owns and addresses 24-bit bottom-up BGR pixels, mapping top-counted coordinates onto DIB row
 * order.
 */
#include "bitmap.h"

#include <cassert>

namespace platform::text {

std::size_t bitmapStride(int width) {
  // Three bytes a pixel rounded up to 4: width 5 gives 15 + 3 = 18, masked to 16; a negative width
  // gives 0.
  return (static_cast<std::size_t>(width < 0 ? 0 : width) * 3 + 3) & ~std::size_t{3};
}

Bitmap::Bitmap(int width, int height) {
  if (width < 1 || height < 1 || width > kMaxDimension || height > kMaxDimension ||
      std::int64_t{width} * height > kMaxPixels)
    return;
  _width = width;
  _height = height;
  _stride = bitmapStride(width);
  _bytes.assign(_stride * static_cast<std::size_t>(height), 0);
}

Colour Bitmap::pixel(int x, int y) const {
  assert(x >= 0 && x < _width && y >= 0 && y < _height && "pixel outside the bitmap");
  // Row 0 from the top is the last row in memory; bytes are stored blue, green, red.
  const std::uint8_t* p = _bytes.data() + static_cast<std::size_t>(_height - 1 - y) * _stride + x * 3;
  return {p[2], p[1], p[0]};
}

void Bitmap::setPixel(int x, int y, Colour c) {
  assert(x >= 0 && x < _width && y >= 0 && y < _height && "pixel outside the bitmap");
  std::uint8_t* p = _bytes.data() + static_cast<std::size_t>(_height - 1 - y) * _stride + x * 3;
  p[0] = c.blue;
  p[1] = c.green;
  p[2] = c.red;
}

void Bitmap::fill(Colour c) {
  // Writes only the pixel bytes of each row; the padding keeps the zeros the constructor put
  // there.
  for (int y = 0; y < _height; ++y) {
    std::uint8_t* p = _bytes.data() + static_cast<std::size_t>(y) * _stride;
    for (int x = 0; x < _width; ++x, p += 3) {
      p[0] = c.blue;
      p[1] = c.green;
      p[2] = c.red;
    }
  }
}

}  // namespace platform::text
