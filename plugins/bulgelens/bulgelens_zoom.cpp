// Built with -ffp-contract=off: the weights and cross factors are rounded to
// single precision where the mapping says so, and nothing may fuse.
#include "bulgelens_zoom.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

namespace bulgelens {

namespace {

// Extents, weights and placement are formed in extended precision; the
// per-pixel mapping in double, which gives the same pixels (checked against
// an extended-precision reference in the tests) at a fraction of the cost.
using Wide = long double;
using Ext = double;

// An input column or row: its index, and whether it lies inside the input.
struct Coord {
  long long index = 0;
  bool valid = false;
};

// trunc(v) as a coordinate below `limit`. A double result next to an
// integer is formed again in extended precision (`exact`), where truncation
// could differ; elsewhere double and extended truncate alike.
template <class Exact>
Coord coordinate(Ext v, long long limit, Exact exact) {
  if (!(std::fabs(v) < 1e15)) return {};
  const Ext fraction = std::fabs(v - static_cast<Ext>(static_cast<long long>(v)));
  if (fraction < 1e-7 || fraction > 1 - 1e-7) {
    const Wide e = exact();
    return {static_cast<long long>(e), e > -1 && e < limit};
  }
  return {static_cast<long long>(v), v > -1 && v < limit};
}

// Where the mapping goes: straight into the output frame (drawing), or into
// a map of input pixel indices (ZoomMap).
struct PixelCopy {
  const std::uint8_t* in;
  std::uint8_t* out;
  long long iw, ow;

  void put(long long X, long long Y, long long col, long long row) const {
    const std::uint8_t* s = in + (row * iw + col) * 3;
    std::uint8_t* d = out + (Y * ow + X) * 3;
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[2];
  }
  // Output row Y from column X takes `count` input pixels from (col, row) on.
  void putRow(long long X, long long Y, long long col, long long row, long long count) const {
    std::memcpy(out + (Y * ow + X) * 3, in + (row * iw + col) * 3, static_cast<std::size_t>(count) * 3);
  }
};

struct PixelRecord {
  std::int32_t* map;
  long long iw, ow;

  void put(long long X, long long Y, long long col, long long row) const {
    map[Y * ow + X] = static_cast<std::int32_t>(row * iw + col);
  }
  void putRow(long long X, long long Y, long long col, long long row, long long count) const {
    for (long long k = 0; k < count; ++k) put(X + k, Y, col + k, row);
  }
};

template <class Sink>
struct Frames {
  const Sink& sink;
  long long iw, ih, ow, oh;
  ZoomPlacement place;
  float sx, sy;
  long long dx, dy;  // input minus output position of the region

  // Maps input pixel (col, row) to output pixel (X, Y) when both lie inside
  // the input; false when not.
  bool map(long long X, long long Y, Coord col, Coord row) const {
    if (!col.valid || !row.valid) return false;
    sink.put(X, Y, col.index, row.index);
    return true;
  }

  // The mapping at weight w with the cross factor (1 - w) x s rounded to
  // single precision (rectangle bands).
  Coord column(long long X, float w, float fx) const {
    return coordinate(X * static_cast<Ext>(fx) + (X + dx) * static_cast<Ext>(w), iw,
                      [&] { return X * static_cast<Wide>(fx) + (X + dx) * static_cast<Wide>(w); });
  }
  Coord row(long long Y, float w, float fy) const {
    return coordinate(Y * static_cast<Ext>(fy) + (Y + dy) * static_cast<Ext>(w), ih,
                      [&] { return Y * static_cast<Wide>(fy) + (Y + dy) * static_cast<Wide>(w); });
  }
};

// i x factor + (i + offset) x w for integer i, with factor and w single-
// precision values of a band row: computed exactly in fixed point (the sum
// is an integer multiple of the smaller unit of the two floats), which is
// what extended precision gives too, since the exact sum needs fewer than
// 64 bits. `exact` is false when the fixed point would not fit.
struct Linear {
  long long step = 0, base = 0;
  int shift = 0;
  bool exact = false;

  static Linear of(float factor, float w, long long offset, long long maxIndex) {
    __extension__ using Int128 = __int128;
    Linear l;
    if (!(factor >= 0 && w >= 0) || !std::isfinite(factor) || !std::isfinite(w)) return l;
    int ea = 0, eb = 0;
    const long long ma = mantissa(factor, &ea), mb = mantissa(w, &eb);
    int low = 0;
    if (ma != 0) low = ea;
    if (mb != 0) low = ma != 0 ? std::min(ea, eb) : eb;
    const int shift = std::max(0, -low);
    if (shift > 60 || (ma != 0 && ea + shift > 62) || (mb != 0 && eb + shift > 62)) return l;
    const Int128 a = ma == 0 ? 0 : static_cast<Int128>(ma) << (ea + shift);
    const Int128 b = mb == 0 ? 0 : static_cast<Int128>(mb) << (eb + shift);
    const Int128 step = a + b, base = static_cast<Int128>(offset) * b;
    const Int128 limit = static_cast<Int128>(1) << 62;
    const Int128 far = static_cast<Int128>(maxIndex < 0 ? -maxIndex : maxIndex) * step;
    if (far >= limit || base >= limit || base <= -limit || far + (base < 0 ? -base : base) >= limit) return l;
    l.step = static_cast<long long>(step);
    l.base = static_cast<long long>(base);
    l.shift = shift;
    l.exact = true;
    return l;
  }

  // trunc of the value at i, as a coordinate below `limit`.
  Coord at(long long i, long long limit) const {
    const long long v = i * step + base;
    const long long t = v >= 0 ? v >> shift : -((-v) >> shift);
    return {t, t >= 0 && t < limit};
  }

 private:
  // x = m x 2^e with m an integer of at most 24 bits; 0 for x = 0.
  static long long mantissa(float x, int* e) {
    if (x == 0) return 0;
    int exponent = 0;
    const float fraction = std::frexp(x, &exponent);
    *e = exponent - 24;
    return static_cast<long long>(std::ldexp(fraction, 24));
  }
};

// One row (or column) of a band or triangle: the pixels first..last across
// it, and for rectangle bands the weight and cross factors of the row.
struct Span {
  long long first = 0, last = -1;
  float w = 0, fx = 0, fy = 0;
  Linear along;  // the coordinate that changes along a rectangle band's row or column
  bool holds(long long i) const { return i >= first && i <= last; }
};

Wide step(long long a, long long b) { return b == 0 ? 0 : static_cast<Wide>(a) / b; }

// The spans of `count` rows or columns whose extent runs as sums of steps
// from 0: row k covers trunc(k x a / D) to limit - trunc(k x b / D) - 1.
std::vector<Span> spans(long long count, long long a, long long b, long long D, long long limit) {
  std::vector<Span> out(static_cast<std::size_t>(std::max(count, 0LL)));
  const Wide startStep = step(a, D), endStep = step(b, D);
  Wide start = 0, end = 0;
  for (Span& s : out) {
    s.first = std::max<long long>(static_cast<long long>(start), 0);
    s.last = std::min<long long>(limit - static_cast<long long>(end) - 1, limit - 1);
    start += startStep;
    end += endStep;
  }
  return out;
}

// Weight (d / D)^2 and cross factors of a rectangle band's row, rounded to
// single precision.
void weigh(Span& s, long long d, long long D, float sx, float sy) {
  const Wide r = static_cast<Wide>(d) / D;
  s.w = static_cast<float>(r * r);
  s.fx = static_cast<float>((1 - static_cast<Wide>(s.w)) * sx);
  s.fy = static_cast<float>((1 - static_cast<Wide>(s.w)) * sy);
}

// The four bands, drawn row by row. Where bands overlap the one drawn last
// in the order bottom, right, top, left wins, as long as its mapping lands
// inside the input; otherwise the one before it.
template <class Sink>
void rectangleMode(const Frames<Sink>& f) {
  const long long ox = f.place.outLeft, ob = f.place.outBottom;
  const long long R = ox + f.place.maskWidth, T = ob + f.place.maskHeight;
  const long long ow = f.ow, oh = f.oh;
  // A band whose region edge lies on the frame edge has no weight: left out.
  std::vector<Span> bottom = ob > 0 ? spans(ob + 1, ox, ow - R, ob, ow) : std::vector<Span>{};
  for (long long Y = 0; Y < static_cast<long long>(bottom.size()); ++Y) weigh(bottom[Y], Y, ob, f.sx, f.sy);
  std::vector<Span> right = ow > R ? spans(ow - R, ob, oh - T, ow - R, oh) : std::vector<Span>{};
  for (long long k = 0; k < static_cast<long long>(right.size()); ++k) weigh(right[k], k + 1, ow - R, f.sx, f.sy);
  std::vector<Span> top = oh > T ? spans(oh - T, ox, ow - R, oh - T, ow) : std::vector<Span>{};
  for (long long k = 0; k < static_cast<long long>(top.size()); ++k) weigh(top[k], k + 1, oh - T, f.sx, f.sy);
  std::vector<Span> left = ox > 0 ? spans(ox + 1, ob, oh - T, ox, oh) : std::vector<Span>{};
  for (long long X = 0; X < static_cast<long long>(left.size()); ++X) weigh(left[X], X, ox, f.sx, f.sy);

  // The input column of each column band and the input row of each row
  // band do not change along it.
  // Along a row band the column changes, along a column band the row.
  for (auto* band : {&bottom, &top})
    for (Span& s : *band) s.along = Linear::of(s.fx, s.w, f.dx, ow);
  for (auto* band : {&left, &right})
    for (Span& s : *band) s.along = Linear::of(s.fy, s.w, f.dy, oh);
  const auto columnOf = [&](const Span& s, long long X) {
    return s.along.exact ? s.along.at(X, f.iw) : f.column(X, s.w, s.fx);
  };
  const auto rowOf = [&](const Span& s, long long Y) {
    return s.along.exact ? s.along.at(Y, f.ih) : f.row(Y, s.w, s.fy);
  };
  const auto leftRightColumn = [&](const Span& s, long long X) { return f.column(X, s.w, s.fx); };
  const auto rowOfRowBand = [&](const Span& s, long long Y) { return f.row(Y, s.w, s.fy); };
  std::vector<Coord> leftColumn(left.size()), rightColumn(right.size());
  for (std::size_t X = 0; X < left.size(); ++X) leftColumn[X] = leftRightColumn(left[X], static_cast<long long>(X));
  for (std::size_t k = 0; k < right.size(); ++k)
    rightColumn[k] = leftRightColumn(right[k], ow - 1 - static_cast<long long>(k));

  const auto leftCount = static_cast<long long>(left.size());
  for (long long Y = 0; Y < oh; ++Y) {
    const Span* b = Y < static_cast<long long>(bottom.size()) ? &bottom[Y] : nullptr;
    const Span* t = !top.empty() && Y >= T ? &top[oh - 1 - Y] : nullptr;
    const Coord bottomRow = b != nullptr ? rowOfRowBand(*b, Y) : Coord{};
    const Coord topRow = t != nullptr ? rowOfRowBand(*t, Y) : Coord{};
    for (long long X = 0; X < ow; ++X) {
      if (X < leftCount) {
        const Span& s = left[X];
        if (s.holds(Y) && f.map(X, Y, leftColumn[X], rowOf(s, Y))) continue;
      }
      if (t != nullptr && t->holds(X) && f.map(X, Y, columnOf(*t, X), topRow)) continue;
      if (X >= R && !right.empty()) {
        const auto k = static_cast<std::size_t>(ow - 1 - X);
        if (right[k].holds(Y) && f.map(X, Y, rightColumn[k], rowOf(right[k], Y))) continue;
      }
      if (b != nullptr && b->holds(X)) f.map(X, Y, columnOf(*b, X), bottomRow);
    }
  }
}

template <class Sink>
void regionCopy(const Frames<Sink>& f) {
  for (long long k = 0; k < f.place.maskHeight; ++k)
    f.sink.putRow(f.place.outLeft, f.place.outBottom + k, f.place.inLeft, f.place.inBottom + k, f.place.maskWidth);
}

// A triangle pixel outside the oval, mapped with w = u^2, u = num / den; a
// zero denominator yields no input pixel.
template <class Sink>
bool ovalMix(const Frames<Sink>& f, long long X, long long Y, long long num, long long den) {
  if (den == 0) return false;
  const Ext u = static_cast<Ext>(num) / den;
  const Ext w = u * u;
  const auto exact = [&](long long at, long long shift, float scale) {
    const Wide uw = static_cast<Wide>(num) / den;
    const Wide ww = uw * uw;
    return at * ((1 - ww) * scale) + (at + shift) * ww;
  };
  const Coord col = coordinate(X * ((1 - w) * f.sx) + (X + f.dx) * w, f.iw, [&] { return exact(X, f.dx, f.sx); });
  const Coord row = coordinate(Y * ((1 - w) * f.sy) + (Y + f.dy) * w, f.ih, [&] { return exact(Y, f.dy, f.sy); });
  return f.map(X, Y, col, row);
}

// The four triangles between the oval's centre and the frame's corners,
// drawn row by row; where they overlap, the one drawn last in the order
// bottom, top, left, right wins as long as it yields an input pixel.
template <class Sink>
void ovalMode(const Frames<Sink>& f, const OvalTable& table) {
  const long long ow = f.ow, oh = f.oh;
  const long long cx = f.place.outLeft + f.place.maskWidth / 2;
  const long long cy = f.place.outBottom + f.place.maskHeight / 2;
  const std::vector<Span> bottom = cy > 0 ? spans(std::min(cy, oh), cx, ow - cx, cy, ow) : std::vector<Span>{};
  const std::vector<Span> top = cy < oh ? spans(oh - cy, cx, ow - cx, oh - cy, ow) : std::vector<Span>{};
  const std::vector<Span> left = cx > 0 ? spans(std::min(cx, ow), cy, oh - cy, cx, oh) : std::vector<Span>{};
  const std::vector<Span> right = cx < ow ? spans(ow - cx, cy, oh - cy, ow - cx, oh) : std::vector<Span>{};
  const auto leftCount = static_cast<long long>(left.size());

  for (long long Y = 0; Y < oh; ++Y) {
    const Span* b = Y < static_cast<long long>(bottom.size()) ? &bottom[Y] : nullptr;
    const Span* t = !top.empty() && Y >= cy ? &top[oh - 1 - Y] : nullptr;
    for (long long X = 0; X < ow; ++X) {
      const bool inRight = X >= cx && !right.empty() && right[ow - 1 - X].holds(Y);
      const bool inLeft = X < leftCount && left[X].holds(Y);
      const bool inTop = t != nullptr && t->holds(X);
      const bool inBottom = b != nullptr && b->holds(X);
      if (!(inRight || inLeft || inTop || inBottom)) continue;
      const OvalEntry e = table.entry(static_cast<int>(X - cx), static_cast<int>(Y - cy));
      if (e.inside) {
        f.map(X, Y, {X + f.dx, X + f.dx >= 0 && X + f.dx < f.iw}, {Y + f.dy, Y + f.dy >= 0 && Y + f.dy < f.ih});
        continue;
      }
      if (inRight && ovalMix(f, X, Y, ow - X, ow - cx - e.gx)) continue;
      if (inLeft && ovalMix(f, X, Y, X, cx + e.gx)) continue;
      if (inTop && ovalMix(f, X, Y, oh - Y, oh - cy - e.gy)) continue;
      if (inBottom) ovalMix(f, X, Y, Y, cy + e.gy);
    }
  }
}

// Draws the geometry's mapping into `sink`; the region is placed.
template <class Sink>
void draw(const Sink& sink, const ZoomGeometry& g, const ZoomPlacement& place, const OvalTable& table) {
  const Frames<Sink> f{sink, g.inWidth, g.inHeight, g.outWidth, g.outHeight, place,
                       static_cast<float>(static_cast<Wide>(g.inWidth) / g.outWidth),
                       static_cast<float>(static_cast<Wide>(g.inHeight) / g.outHeight),
                       place.inLeft - place.outLeft, place.inBottom - place.outBottom};
  switch (g.maskType) {
    case static_cast<int>(ZoomMask::Rectangle):
      rectangleMode(f);
      regionCopy(f);
      break;
    case static_cast<int>(ZoomMask::Oval):
      ovalMode(f, table);
      break;
    default:
      break;
  }
}

std::size_t frameBytes(int w, int h) { return static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3; }

}  // namespace

void packRows(std::span<const std::uint8_t> in, std::size_t stride, std::size_t rowBytes,
              std::vector<std::uint8_t>& out) {
  const bool rowsFit = rowBytes != 0 && stride >= rowBytes && in.size() >= rowBytes;
  const std::size_t rows = rowsFit ? (in.size() - rowBytes) / stride + 1 : 0;
  out.resize(rows * rowBytes);
  for (std::size_t r = 0; r < rows; ++r) std::memcpy(out.data() + r * rowBytes, in.data() + r * stride, rowBytes);
}

bool placeRegion(const ZoomGeometry& g, ZoomPlacement& p) {
  if (g.inWidth <= 0 || g.inHeight <= 0 || g.outWidth <= 0 || g.outHeight <= 0) return false;
  if (g.maskWidth <= 0 || g.maskHeight <= 0) return false;
  // A mask not smaller than a frame is cut to the smaller frame.
  p.maskWidth = std::min({g.maskWidth, g.inWidth, g.outWidth});
  p.maskHeight = std::min({g.maskHeight, g.inHeight, g.outHeight});
  const long long iw = g.inWidth, ih = g.inHeight, ow = g.outWidth, oh = g.outHeight;
  const long long mw = p.maskWidth, mh = p.maskHeight;
  const long long rl = std::clamp<long long>(g.x, 0, iw - mw);
  const long long rb = std::clamp<long long>(ih - g.y - mh, 0, ih - mh);
  const auto proportional = [](long long outSpan, long long inSpan, long long at) -> long long {
    return inSpan == 0 ? 0 : static_cast<long long>(static_cast<Wide>(outSpan) / inSpan * at);
  };
  p.inLeft = static_cast<int>(rl);
  p.inBottom = static_cast<int>(rb);
  p.outLeft = static_cast<int>(std::clamp<long long>(proportional(ow - mw, iw - mw, rl), 0, ow - mw));
  p.outBottom = static_cast<int>(std::clamp<long long>(proportional(oh - mh, ih - mh, rb), 0, oh - mh));
  return true;
}

FrameSize workingSize(FrameSize in, FrameSize out) {
  return {std::max(in.width, out.width), std::max(in.height, out.height)};
}

void enlargeFrame(std::span<const std::uint8_t> in, FrameSize from, FrameSize to, std::vector<std::uint8_t>& out) {
  out.resize(frameBytes(std::max(to.width, 0), std::max(to.height, 0)));
  if (from.width <= 0 || from.height <= 0 || in.size() < frameBytes(from.width, from.height)) {
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    return;
  }
  std::vector<std::size_t> columns(static_cast<std::size_t>(to.width));
  for (int X = 0; X < to.width; ++X)
    columns[static_cast<std::size_t>(X)] = static_cast<std::size_t>(static_cast<long long>(X) * from.width / to.width) * 3;
  const std::size_t inRow = static_cast<std::size_t>(from.width) * 3, outRow = static_cast<std::size_t>(to.width) * 3;
  long long previous = -1;
  for (int Y = 0; Y < to.height; ++Y) {
    std::uint8_t* d = out.data() + static_cast<std::size_t>(Y) * outRow;
    const long long row = static_cast<long long>(Y) * from.height / to.height;
    if (row == previous) {  // a repeated row: the one just made
      std::memcpy(d, d - outRow, outRow);
      continue;
    }
    previous = row;
    const std::uint8_t* s = in.data() + static_cast<std::size_t>(row) * inRow;
    for (const std::size_t c : columns) {
      d[0] = s[c];
      d[1] = s[c + 1];
      d[2] = s[c + 2];
      d += 3;
    }
  }
}

void zoomFrame(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, const ZoomGeometry& g,
               const OvalTable& table) {
  if (g.inWidth == g.outWidth && g.inHeight == g.outHeight) {
    if (const std::size_t n = std::min(in.size(), out.size()); n > 0) std::memcpy(out.data(), in.data(), n);
    return;
  }
  if (!out.empty()) std::memset(out.data(), 0, out.size());
  ZoomPlacement place;
  if (!placeRegion(g, place)) return;
  if (in.size() < frameBytes(g.inWidth, g.inHeight) || out.size() < frameBytes(g.outWidth, g.outHeight)) return;

  draw(PixelCopy{in.data(), out.data(), g.inWidth, g.outWidth}, g, place, table);
}

namespace {

// One pixel of the gather: input pixel k, or black for -1.
void putPixel(std::uint8_t* d, const std::uint8_t* s, std::int32_t k) {
  if (k < 0) {
    d[0] = d[1] = d[2] = 0;
    return;
  }
  const std::uint8_t* p = s + static_cast<std::size_t>(k) * 3;
  d[0] = p[0];
  d[1] = p[1];
  d[2] = p[2];
}

}  // namespace

bool ZoomMap::build(const ZoomGeometry& g, const OvalTable& table) {
  _geometry = g;
  _table = table.shape();
  _source.clear();
  ZoomPlacement place;
  _placed = g.inWidth != g.outWidth || g.inHeight != g.outHeight ? placeRegion(g, place) : false;
  if (!_placed) return true;
  if (static_cast<long long>(g.inWidth) * g.inHeight > INT32_MAX) {
    _placed = false;
    return false;
  }
  _source.assign(static_cast<std::size_t>(g.outWidth) * static_cast<std::size_t>(g.outHeight), -1);
  draw(PixelRecord{_source.data(), g.inWidth, g.outWidth}, g, place, table);
  return true;
}

bool ZoomMap::matches(const ZoomGeometry& g, const OvalTable& table) const {
  return g == _geometry && (g.maskType != static_cast<int>(ZoomMask::Oval) || table.shape() == _table);
}

void ZoomMap::apply(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) const {
  const ZoomGeometry& g = _geometry;
  if (g.inWidth == g.outWidth && g.inHeight == g.outHeight) {
    if (const std::size_t n = std::min(in.size(), out.size()); n > 0) std::memcpy(out.data(), in.data(), n);
    return;
  }
  const std::size_t frame = frameBytes(g.outWidth, g.outHeight);
  if (!_placed || in.size() < frameBytes(g.inWidth, g.inHeight) || out.size() < frame) {
    if (!out.empty()) std::memset(out.data(), 0, out.size());
    return;
  }
  // Four bytes a pixel where they can be read and written: the fourth byte
  // written belongs to the next pixel, which is written after it.
  const std::uint8_t* s = in.data();
  std::uint8_t* d = out.data();
  const std::size_t n = _source.size();
  const auto wide = static_cast<std::int32_t>(std::min<std::size_t>((in.size() - 1) / 3, INT32_MAX));
  for (std::size_t i = 0; i + 1 < n; ++i, d += 3) {
    const std::int32_t k = _source[i];
    if (k >= 0 && k < wide) {
      std::memcpy(d, s + static_cast<std::size_t>(k) * 3, 4);
    } else {
      putPixel(d, s, k);
    }
  }
  if (n > 0) putPixel(d, s, _source[n - 1]);
  if (out.size() > frame) std::memset(out.data() + frame, 0, out.size() - frame);
}

}  // namespace bulgelens
