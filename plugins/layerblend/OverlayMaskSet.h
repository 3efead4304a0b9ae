// The six masks of the overlay mixer for one added-frame size: rectangle,
// oval and checkers, each with a hard and a soft edge, kept as run tables.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace layerblend {

// A run table is a sequence of (count, value) pairs of int32: count bytes of
// the added frame (pixels x bytes per pixel), value 0 (base only) to 255
// (added only). Rows are covered in buffer order, each row left to right; no
// run crosses a row end.
class OverlayMaskSet {
 public:
  static constexpr int kMaskCount = 6;

  // Mask index = mask type (0 rectangle, 1 oval, 2 checkers)
  //            + 3 x blending type (0 simple, 1 soft).
  OverlayMaskSet(unsigned width, unsigned height, unsigned bytesPerPixel);

  // Computes all six masks; grids below 1 count as 1.
  void build(int gridX, int gridY);
  // Recomputes the two checker masks (2 and 5) for a new grid.
  void rebuildCheckers(int gridX, int gridY);

  // The run table of mask `index` (empty outside 0..5 or before build).
  std::span<const std::int32_t> runs(unsigned index) const;

  unsigned width() const { return _width; }
  unsigned height() const { return _height; }
  unsigned bytesPerPixel() const { return _bytesPerPixel; }

 private:
  class Raster;

  void encode(const Raster& raster, unsigned index);

  unsigned _width;
  unsigned _height;
  unsigned _bytesPerPixel;
  std::array<std::vector<std::int32_t>, kMaskCount> _tables;
};

}  // namespace layerblend
