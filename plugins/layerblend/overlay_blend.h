// Laying the added frame over the output frame through a mask's run table.
#pragma once

#include <cstdint>
#include <span>

namespace layerblend {

// The pixel formats the mixer blends.
enum class PixelFormat { Rgb555, Rgb565, Rgb24 };

constexpr int bytesPerPixel(PixelFormat f) { return f == PixelFormat::Rgb24 ? 3 : 2; }

struct OverlayGeometry {
  int outWidth = 0;   // W
  int outHeight = 0;  // H
  int addedWidth = 0;
  int addedHeight = 0;
  int x = 0;  // left edge of the added frame in the output
  int y = 0;  // top edge, counted from the top of the picture
  // Bytes from one row to the next (a DIB's rows are padded to 4 bytes); 0:
  // the row's pixels alone.
  std::int64_t outStride = 0;
  std::int64_t addedStride = 0;
};

// Blends `added` (bottom-up rows of addedWidth pixels) into `out` (bottom-up
// rows of outWidth pixels) with its top-left corner at (x, y); the rows'
// padding is neither read nor written.
// Both frames have `format`. Runs are walked in step with the added frame;
// the parts of a run outside the output row or the output frame are left
// out pixel-wise, and nothing is read or written outside the two spans.
void blendOverlay(std::span<const std::uint8_t> added, std::span<std::uint8_t> out, const OverlayGeometry& geometry,
                  PixelFormat format, std::span<const std::int32_t> runs);

// One 24-bit byte or 16-bit pixel blended at mask value v (1..254), exactly
// as blendOverlay does; for tests and reference.
std::uint8_t blendByte(std::uint8_t source, std::uint8_t destination, int v);
std::uint16_t blendPixel16(std::uint16_t source, std::uint16_t destination, int v, PixelFormat format);

}  // namespace layerblend
