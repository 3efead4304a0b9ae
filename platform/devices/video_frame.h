// Uncompressed RGB frames as the video renderer receives them, and their
// scaling into the 32-bit pixels X servers take.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "media_types.h"

namespace platform::devices {

// Where the pixels of a 24- or 32-bit RGB picture (B, G, R byte order) lie.
struct FrameLayout {
  int width = 0;
  int height = 0;
  int bytesPerPixel = 3;
  std::size_t stride = 0;     // bytes per row, rows padded to 4 bytes
  bool topDown = false;       // negative height in the header
  std::size_t imageSize() const { return stride * static_cast<std::size_t>(height); }
};

// The layout of a video type this renderer takes (RGB24 or RGB32 with a
// video-info format); nothing for any other type or a malformed format.
std::optional<FrameLayout> frameLayoutOf(const AM_MEDIA_TYPE& type);

// A rectangle of a window or of a scaled picture.
struct Region {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
  friend bool operator==(const Region&, const Region&) = default;
};

// Scales `source` (nearest pixel) to `width` x `height` 0x00RRGGBB pixels,
// top row first, `destStride` bytes per destination row.
void scaleToXrgb(const std::uint8_t* source, const FrameLayout& layout, std::uint32_t* dest, int width, int height,
                 std::size_t destStride);
// The same for the part `part` (inside `width` x `height`) of the scaled
// picture alone: `dest` holds part.width x part.height pixels.
void scaleToXrgb(const std::uint8_t* source, const FrameLayout& layout, std::uint32_t* dest, int width, int height,
                 const Region& part, std::size_t destStride);

}  // namespace platform::devices
