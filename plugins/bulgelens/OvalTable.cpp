#include "OvalTable.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace bulgelens {

namespace {

// The grid grows with the output up to the largest output size named by the
// size codes; farther offsets are computed on the spot.
constexpr int kMaxHalfWidth = 1920;
constexpr int kMaxHalfHeight = 1080;

int halfFor(int minimum, int maximum, int out, int mask) { return std::max(minimum, std::min(std::max(out, mask), maximum)); }

// Half-chord inset of row i of an oval of `rows` rows and half-width `half`:
// trunc(half x (1 - sqrt(1 - (2t - 1)^2))) with t = i / (rows - 1).
long long ovalInset(long long i, long long rows, long long half) {
  if (rows < 2) return 0;
  const long double t = static_cast<long double>(i) / (rows - 1);
  const long double c = 2 * t - 1;
  return static_cast<long long>(half * (1 - std::sqrt(1 - c * c)));
}

}  // namespace

void OvalTable::build(int maskWidth, int maskHeight, int outWidth, int outHeight) {
  _maskWidth = std::max(maskWidth, 1);
  _maskHeight = std::max(maskHeight, 1);
  _halfWidth = halfFor(kMinHalfWidth, kMaxHalfWidth, outWidth, _maskWidth);
  _halfHeight = halfFor(kMinHalfHeight, kMaxHalfHeight, outHeight, _maskHeight);
  const std::size_t cols = 2 * static_cast<std::size_t>(_halfWidth);
  const std::size_t rows = 2 * static_cast<std::size_t>(_halfHeight);
  _grid.resize(cols * rows);
  for (std::size_t i = 0; i < rows; ++i) {
    const int dy = static_cast<int>(i) - _halfHeight;
    OvalEntry* row = &_grid[i * cols];
    for (std::size_t j = 0; j < cols; ++j) row[j] = edgePoint(static_cast<int>(j) - _halfWidth, dy);
  }
  // Mark the inside row by row, as chords of the oval.
  const long long c = _maskHeight / 2;
  const long long d = _maskWidth / 2;
  for (long long i = 0; i < 2 * c; ++i) {
    const long long y = _halfHeight - c + i;
    if (y < 0 || y >= static_cast<long long>(rows)) continue;
    const long long g = ovalInset(i, _maskHeight, d);
    const long long first = _halfWidth + g - d;
    const long long last = _halfWidth + _maskWidth - g - d - 1;
    for (long long x = std::max(first, 0LL); x <= std::min(last, static_cast<long long>(cols) - 1); ++x)
      _grid[static_cast<std::size_t>(y) * cols + static_cast<std::size_t>(x)].inside = 1;
  }
}

bool OvalTable::fits(int maskWidth, int maskHeight, int outWidth, int outHeight) const {
  return !_grid.empty() && maskWidth == _maskWidth && maskHeight == _maskHeight &&
         _halfWidth == halfFor(kMinHalfWidth, kMaxHalfWidth, outWidth, maskWidth) &&
         _halfHeight == halfFor(kMinHalfHeight, kMaxHalfHeight, outHeight, maskHeight);
}

OvalEntry OvalTable::computeEntry(int dx, int dy) const {
  OvalEntry e = edgePoint(dx, dy);
  e.inside = insideOval(dx, dy) ? 1 : 0;
  return e;
}

// The oval scaled to a circle of radius mh / 2: the ray through (dx, dy)
// meets its edge at (gx, gy).
OvalEntry OvalTable::edgePoint(int dx, int dy) const {
  const long long e = static_cast<long long>(static_cast<long double>(_maskHeight) / _maskWidth * dx);
  const long long f = static_cast<long long>(std::sqrt(static_cast<double>(e * e + static_cast<long long>(dy) * dy)));
  OvalEntry out;
  if (f == 0) return out;
  const long double c = _maskHeight / 2;
  const long double d = _maskWidth / 2;
  out.gx = static_cast<std::int16_t>(static_cast<long long>(static_cast<long double>(e) / f * d));
  out.gy = static_cast<std::int16_t>(static_cast<long long>(static_cast<long double>(dy) / f * c));
  return out;
}

bool OvalTable::insideOval(int dx, int dy) const {
  const long long c = _maskHeight / 2;
  const long long d = _maskWidth / 2;
  const long long i = dy + c;
  if (i < 0 || i >= 2 * c) return false;
  const long long g = ovalInset(i, _maskHeight, d);
  return dx >= g - d && dx <= _maskWidth - g - d - 1;
}

}  // namespace bulgelens
