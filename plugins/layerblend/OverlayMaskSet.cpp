#include "OverlayMaskSet.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace layerblend {

namespace {

// The single-precision tenth used by the soft edges.
constexpr float kTenth = 0.1f;

// trunc(v x f x 0.1), the product formed in extended precision.
std::uint8_t tenthOf(unsigned v, unsigned f) {
  return static_cast<std::uint8_t>(static_cast<long double>(v) * f * static_cast<long double>(kTenth));
}

// Half-chord inset of row `y` of an oval `w` wide and `h` high: the number of
// cells cut off at each end of the row.
long long ovalInset(unsigned y, unsigned h, unsigned w) {
  if (h < 2) return 0;  // a single row is the oval's full width
  const long double t = static_cast<long double>(y) / (h - 1);
  const long double c = 2 * t - 1;
  return static_cast<long long>((1 - std::sqrt(1 - c * c)) * (w / 2));
}

}  // namespace

// A w x h working raster of mask values, column-major as the masks are
// defined on mask[x][y].
class OverlayMaskSet::Raster {
 public:
  Raster(unsigned w, unsigned h) : _w(w), _h(h), _cells(static_cast<std::size_t>(w) * h) {}
  std::uint8_t& at(unsigned x, unsigned y) { return _cells[static_cast<std::size_t>(x) * _h + y]; }
  std::uint8_t at(unsigned x, unsigned y) const { return _cells[static_cast<std::size_t>(x) * _h + y]; }
  void fill(std::uint8_t v) { std::fill(_cells.begin(), _cells.end(), v); }
  unsigned width() const { return _w; }
  unsigned height() const { return _h; }

  // The soft edge: rows 0..9 rise by tenths from the bottom, columns 0..9
  // from the left, the last ten columns and rows fall by tenths. Cells
  // outside the raster are never touched, whatever its size.
  void ramp() {
    const unsigned rows = std::min(_h, 10u);
    for (unsigned y = 0; y < rows; ++y)
      for (unsigned x = 0; x < _w; ++x) at(x, y) = tenthOf(at(x, y), y);
    for (unsigned y = 0; y < _h; ++y) {
      for (unsigned x = 0; x < std::min(_w, 10u); ++x) at(x, y) = tenthOf(at(x, y), x);
      for (unsigned x = _w > 10 ? _w - 10 : 0; x < _w; ++x) at(x, y) = tenthOf(at(x, y), _w - x);
    }
    for (unsigned y = _h > 10 ? _h - 10 : 0; y < _h; ++y)
      for (unsigned x = 0; x < _w; ++x) at(x, y) = tenthOf(at(x, y), _h - y);
  }

  void hardOval() {
    fill(0);
    for (unsigned y = 0; y < _h; ++y) {
      const long long d = ovalInset(y, _h, _w);
      for (long long x = d; x < static_cast<long long>(_w) - d; ++x) at(static_cast<unsigned>(x), y) = 255;
    }
  }

  // Ten nested ovals, each adding 25; rings too small to be an oval are left out.
  void softOval() {
    fill(0);
    if (_w < 10 || _h < 10) return;
    for (unsigned k = 0; k < 10; ++k) {
      const long long rw = static_cast<long long>(_w) - 2 * k;
      const long long rh = static_cast<long long>(_h) - 2 * k;
      if (rw < 1 || rh < 2) break;
      for (long long j = 0; j < rh; ++j) {
        const long long d = ovalInset(static_cast<unsigned>(j), static_cast<unsigned>(rh), static_cast<unsigned>(rw));
        for (long long x = k + d; x < k + rw - d; ++x)
          at(static_cast<unsigned>(x), static_cast<unsigned>(k + j)) += 25;
      }
    }
    for (auto& v : _cells)
      if (v >= 250) v = 255;
  }

  void hardCheckers(int gridX, int gridY) {
    const unsigned cw = std::max(1u, _w / static_cast<unsigned>(std::max(gridX, 1)));
    const unsigned ch = std::max(1u, _h / static_cast<unsigned>(std::max(gridY, 1)));
    bool rowFlag = true;
    for (unsigned y = 0; y < _h; ++y) {
      if (y % ch == 0) rowFlag = !rowFlag;
      bool colFlag = true;
      for (unsigned x = 0; x < _w; ++x) {
        if (x % cw == 0) colFlag = !colFlag;
        at(x, y) = rowFlag == colFlag ? 255 : 0;
      }
    }
  }

  void softCheckers(int gridX, int gridY) {
    hardCheckers(gridX, gridY);
    Raster smooth(_w, _h);
    for (unsigned y = 0; y < _h; ++y)
      for (unsigned x = 0; x < _w; ++x)
        smooth.at(x, y) = average(x, _w, [&](unsigned i) { return at(i, y); });
    for (unsigned x = 0; x < _w; ++x)
      for (unsigned y = 0; y < _h; ++y)
        at(x, y) = average(y, _h, [&](unsigned i) { return smooth.at(x, i); });
    ramp();
  }

 private:
  // The mean of the three cells before i, the cell itself three times and
  // the three after, leaving out those outside 0..n-1.
  template <typename Get>
  static std::uint8_t average(unsigned i, unsigned n, Get get) {
    unsigned sum = 3u * get(i);
    unsigned count = 3;
    for (unsigned s = 1; s <= 3; ++s) {
      if (i >= s) sum += get(i - s), ++count;
      if (i + s < n) sum += get(i + s), ++count;
    }
    return static_cast<std::uint8_t>(sum / count);
  }

  unsigned _w;
  unsigned _h;
  std::vector<std::uint8_t> _cells;
};

OverlayMaskSet::OverlayMaskSet(unsigned width, unsigned height, unsigned bytesPerPixel)
    : _width(width), _height(height), _bytesPerPixel(bytesPerPixel) {}

void OverlayMaskSet::build(int gridX, int gridY) {
  for (auto& t : _tables) t.clear();
  Raster raster(_width, _height);
  raster.fill(255);
  encode(raster, 0);
  if (_width >= 10 && _height >= 10) raster.ramp();
  encode(raster, 3);
  raster.hardOval();
  encode(raster, 1);
  raster.softOval();
  encode(raster, 4);
  raster.hardCheckers(gridX, gridY);
  encode(raster, 2);
  raster.softCheckers(gridX, gridY);
  encode(raster, 5);
}

void OverlayMaskSet::rebuildCheckers(int gridX, int gridY) {
  Raster raster(_width, _height);
  raster.hardCheckers(gridX, gridY);
  encode(raster, 2);
  raster.softCheckers(gridX, gridY);
  encode(raster, 5);
}

std::span<const std::int32_t> OverlayMaskSet::runs(unsigned index) const {
  if (index >= kMaskCount) return {};
  return _tables[index];
}

void OverlayMaskSet::encode(const Raster& raster, unsigned index) {
  std::vector<std::int32_t> runs;
  runs.reserve(1024);
  const auto p = static_cast<std::int32_t>(_bytesPerPixel);
  for (unsigned y = 0; y < raster.height(); ++y) {
    for (unsigned x = 0; x < raster.width(); ++x) {
      const std::int32_t v = raster.at(x, y);
      if (x > 0 && runs.back() == v)
        runs[runs.size() - 2] += p;
      else
        runs.insert(runs.end(), {p, v});
    }
  }
  runs.shrink_to_fit();
  _tables[index] = std::move(runs);
}

}  // namespace layerblend
