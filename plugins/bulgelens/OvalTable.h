// The oval of the non-linear zoom, precomputed per mask size: for every
// offset from the oval's centre, whether it lies inside the oval and where
// the ray from the centre through it crosses the oval's edge.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bulgelens {

struct OvalEntry {
  std::int16_t inside = 0;  // 1 inside the oval
  std::int16_t gx = 0;      // edge point, as an offset from the centre
  std::int16_t gy = 0;
};

class OvalTable {
 public:
  // The grid covers at least offsets -720..719 across and -480..479 down.
  static constexpr int kMinHalfWidth = 720;
  static constexpr int kMinHalfHeight = 480;

  // Builds the table for a mask of maskWidth x maskHeight (both >= 1) with a
  // grid large enough for an output of outWidth x outHeight. The grid keeps
  // its storage when it does not need to grow.
  void build(int maskWidth, int maskHeight, int outWidth, int outHeight);

  // Whether the table was built for this mask and covers this output.
  bool fits(int maskWidth, int maskHeight, int outWidth, int outHeight) const;

  // The entry at offset (dx, dy) from the centre; computed on the spot for
  // offsets outside the grid, so every offset has its entry.
  OvalEntry entry(int dx, int dy) const {
    if (dx >= -_halfWidth && dx < _halfWidth && dy >= -_halfHeight && dy < _halfHeight)
      return _grid[static_cast<std::size_t>(dy + _halfHeight) * (2 * static_cast<std::size_t>(_halfWidth)) +
                   static_cast<std::size_t>(dx + _halfWidth)];
    return computeEntry(dx, dy);
  }

  int halfWidth() const { return _halfWidth; }
  int halfHeight() const { return _halfHeight; }

  // What the entries depend on: two tables of equal shape hold the same.
  struct Shape {
    int maskWidth = 0, maskHeight = 0, halfWidth = 0, halfHeight = 0;
    bool operator==(const Shape&) const = default;
  };
  Shape shape() const { return {_maskWidth, _maskHeight, _halfWidth, _halfHeight}; }

 private:
  OvalEntry computeEntry(int dx, int dy) const;
  OvalEntry edgePoint(int dx, int dy) const;
  bool insideOval(int dx, int dy) const;

  int _maskWidth = 0;
  int _maskHeight = 0;
  int _halfWidth = 0;
  int _halfHeight = 0;
  std::vector<OvalEntry> _grid;  // row-major, rows of 2 x halfWidth
};

}  // namespace bulgelens
