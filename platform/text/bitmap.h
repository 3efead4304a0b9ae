// 24-bit BGR pixel buffers in the layout of a device-independent bitmap:
// rows padded to a multiple of 4 bytes, the bottom row first in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::text {

struct Colour {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const Colour&, const Colour&) = default;
};

// Bytes per row of a 24-bit bitmap of the given width (padded to 4 bytes).
std::size_t bitmapStride(int width);

// A 24-bit bottom-up BGR image owned elsewhere (a video frame, a Bitmap).
// Coordinates given to users of a view count rows from the top.
struct BitmapView {
  std::uint8_t* data = nullptr;  // the bottom row
  int width = 0;
  int height = 0;
  std::size_t stride = 0;  // bytes from one row to the next (at least width * 3)

  // The row `y` counted from the top.
  std::uint8_t* rowFromTop(int y) const { return data + static_cast<std::size_t>(height - 1 - y) * stride; }
};

// An owned 24-bit bottom-up BGR image with 4-byte row padding.
class Bitmap {
 public:
  // Largest width and height accepted; bigger requests give an empty bitmap.
  static constexpr int kMaxDimension = 16384;
  // Largest number of pixels accepted (192 MB of pixel data).
  static constexpr std::int64_t kMaxPixels = std::int64_t{1} << 26;

  Bitmap() = default;
  // A bitmap filled with black; empty (0 x 0) when either size is below 1 or
  // beyond the limits above.
  Bitmap(int width, int height);

  int width() const { return _width; }
  int height() const { return _height; }
  std::size_t stride() const { return _stride; }
  bool empty() const { return _width == 0; }

  // The pixel rows as a DIB holds them: bottom row first, padded rows.
  std::uint8_t* data() { return _bytes.data(); }
  const std::uint8_t* data() const { return _bytes.data(); }
  std::size_t size() const { return _bytes.size(); }

  BitmapView view() { return {_bytes.data(), _width, _height, _stride}; }

  // Pixel access with rows counted from the top; no bounds checks beyond asserts.
  Colour pixel(int x, int y) const;
  void setPixel(int x, int y, Colour c);
  void fill(Colour c);

 private:
  int _width = 0;
  int _height = 0;
  std::size_t _stride = 0;
  std::vector<std::uint8_t> _bytes;
};

}  // namespace platform::text
