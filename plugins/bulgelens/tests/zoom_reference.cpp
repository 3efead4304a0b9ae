// A plain reference of the zoom for the tests: each band and triangle drawn
// whole in its turn, later ones overwriting earlier ones, every product in
// extended precision.
#include "zoom_reference.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace bulgelens::reference {

namespace {

using Ext = long double;

struct Frames {
  const std::uint8_t* in;
  std::uint8_t* out;
  long long iw, ih, ow, oh;
  ZoomPlacement place;
  float sx, sy;

  // Copies input pixel (col, row) to output pixel (X, Y) when it lies inside
  // the input; the coordinates are truncated here.
  void map(long long X, long long Y, Ext col, Ext row) const {
    if (!(col > -1 && col < iw && row > -1 && row < ih)) return;
    const auto c = static_cast<long long>(col);
    const auto r = static_cast<long long>(row);
    const std::uint8_t* s = in + (r * iw + c) * 3;
    std::uint8_t* d = out + (Y * ow + X) * 3;
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[2];
  }

  // The mixed mapping for output (X, Y) at weight w, with the cross factors
  // (1 - w) x s given.
  void mix(long long X, long long Y, Ext w, Ext fx, Ext fy) const {
    map(X, Y, X * fx + (X - place.outLeft + place.inLeft) * w, Y * fy + (Y - place.outBottom + place.inBottom) * w);
  }
};

// A running extent of one band row or column: [first, limit - last - 1].
struct Extent {
  Ext startStep, endStep;
  Ext start = 0, end = 0;
  void span(long long limit, long long& first, long long& last) const {
    first = std::max<long long>(static_cast<long long>(start), 0);
    last = std::min<long long>(limit - static_cast<long long>(end) - 1, limit - 1);
  }
  void advance() {
    start += startStep;
    end += endStep;
  }
};

Ext step(long long a, long long b) { return b == 0 ? 0 : static_cast<Ext>(a) / b; }

// Weight and cross factors of a rectangle band, rounded to single precision.
struct BandWeight {
  float w, fx, fy;
  BandWeight(long long d, long long D, float sx, float sy) {
    const Ext r = static_cast<Ext>(d) / D;
    w = static_cast<float>(r * r);
    fx = static_cast<float>((1 - static_cast<Ext>(w)) * sx);
    fy = static_cast<float>((1 - static_cast<Ext>(w)) * sy);
  }
};

void rectangleMode(const Frames& f) {
  const long long ox = f.place.outLeft, ob = f.place.outBottom;
  const long long R = ox + f.place.maskWidth, T = ob + f.place.maskHeight;
  const long long ow = f.ow, oh = f.oh;
  long long a = 0, b = 0;
  if (ob > 0) {  // bottom band
    Extent e{step(ox, ob), step(ow - R, ob)};
    for (long long Y = 0; Y <= ob; ++Y, e.advance()) {
      const BandWeight bw(Y, ob, f.sx, f.sy);
      e.span(ow, a, b);
      for (long long X = a; X <= b; ++X) f.mix(X, Y, bw.w, bw.fx, bw.fy);
    }
  }
  if (ow - R > 0) {  // right band
    const long long D = ow - R;
    Extent e{step(ob, D), step(oh - T, D)};
    for (long long X = ow - 1; X >= R; --X, e.advance()) {
      const BandWeight bw(ow - X, D, f.sx, f.sy);
      e.span(oh, a, b);
      for (long long Y = a; Y <= b; ++Y) f.mix(X, Y, bw.w, bw.fx, bw.fy);
    }
  }
  if (oh - T > 0) {  // top band
    const long long D = oh - T;
    Extent e{step(ox, D), step(ow - R, D)};
    for (long long Y = oh - 1; Y >= T; --Y, e.advance()) {
      const BandWeight bw(oh - Y, D, f.sx, f.sy);
      e.span(ow, a, b);
      for (long long X = a; X <= b; ++X) f.mix(X, Y, bw.w, bw.fx, bw.fy);
    }
  }
  if (ox > 0) {  // left band
    Extent e{step(ob, ox), step(oh - T, ox)};
    for (long long X = 0; X <= ox; ++X, e.advance()) {
      const BandWeight bw(X, ox, f.sx, f.sy);
      e.span(oh, a, b);
      for (long long Y = a; Y <= b; ++Y) f.mix(X, Y, bw.w, bw.fx, bw.fy);
    }
  }
}

void regionCopy(const Frames& f) {
  const auto bytes = static_cast<std::size_t>(f.place.maskWidth) * 3;
  for (long long k = 0; k < f.place.maskHeight; ++k) {
    const std::uint8_t* s = f.in + ((f.place.inBottom + k) * f.iw + f.place.inLeft) * 3;
    std::uint8_t* d = f.out + ((f.place.outBottom + k) * f.ow + f.place.outLeft) * 3;
    std::memcpy(d, s, bytes);
  }
}

// One pixel of an oval triangle: copied when inside the oval, else mapped
// with w = u^2, u = num / den (a zero denominator leaves the pixel alone).
void ovalPixel(const Frames& f, const OvalTable& table, long long X, long long Y, long long cx, long long cy,
               long long num, long long denBase, long long sign, bool alongX) {
  const OvalEntry e = table.entry(static_cast<int>(X - cx), static_cast<int>(Y - cy));
  if (e.inside) {
    f.map(X, Y, X - f.place.outLeft + f.place.inLeft, Y - f.place.outBottom + f.place.inBottom);
    return;
  }
  const long long den = denBase + sign * (alongX ? e.gx : e.gy);
  if (den == 0) return;
  const Ext u = static_cast<Ext>(num) / den;
  const Ext w = u * u;
  f.mix(X, Y, w, (1 - w) * f.sx, (1 - w) * f.sy);
}

void ovalMode(const Frames& f, const OvalTable& table) {
  const long long ow = f.ow, oh = f.oh;
  const long long cx = f.place.outLeft + f.place.maskWidth / 2;
  const long long cy = f.place.outBottom + f.place.maskHeight / 2;
  long long a = 0, b = 0;
  if (cy > 0) {  // bottom: u = Y / (cy + gy)
    Extent e{step(cx, cy), step(ow - cx, cy)};
    for (long long Y = 0; Y < std::min(cy, oh); ++Y, e.advance()) {
      e.span(ow, a, b);
      for (long long X = a; X <= b; ++X) ovalPixel(f, table, X, Y, cx, cy, Y, cy, 1, false);
    }
  }
  if (cy < oh) {  // top: u = (oh - Y) / (oh - cy - gy)
    Extent e{step(cx, oh - cy), step(ow - cx, oh - cy)};
    for (long long Y = oh - 1; Y >= cy; --Y, e.advance()) {
      e.span(ow, a, b);
      for (long long X = a; X <= b; ++X) ovalPixel(f, table, X, Y, cx, cy, oh - Y, oh - cy, -1, false);
    }
  }
  if (cx > 0) {  // left: u = X / (cx + gx)
    Extent e{step(cy, cx), step(oh - cy, cx)};
    for (long long X = 0; X < std::min(cx, ow); ++X, e.advance()) {
      e.span(oh, a, b);
      for (long long Y = a; Y <= b; ++Y) ovalPixel(f, table, X, Y, cx, cy, X, cx, 1, true);
    }
  }
  if (cx < ow) {  // right: u = (ow - X) / (ow - cx - gx)
    Extent e{step(cy, ow - cx), step(oh - cy, ow - cx)};
    for (long long X = ow - 1; X >= cx; --X, e.advance()) {
      e.span(oh, a, b);
      for (long long Y = a; Y <= b; ++Y) ovalPixel(f, table, X, Y, cx, cy, ow - X, ow - cx, -1, true);
    }
  }
}

}  // namespace

void referenceZoom(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, const ZoomGeometry& g,
               const OvalTable& table) {
  if (g.inWidth == g.outWidth && g.inHeight == g.outHeight) {
    if (const std::size_t n = std::min(in.size(), out.size()); n > 0) std::memcpy(out.data(), in.data(), n);
    return;
  }
  if (!out.empty()) std::memset(out.data(), 0, out.size());
  ZoomPlacement place;
  if (!bulgelens::placeRegion(g, place)) return;
  const auto frameBytes = [](int w, int h) { return static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3; };
  if (in.size() < frameBytes(g.inWidth, g.inHeight) || out.size() < frameBytes(g.outWidth, g.outHeight)) return;

  const Frames f{in.data(), out.data(), g.inWidth, g.inHeight, g.outWidth, g.outHeight, place,
                 static_cast<float>(static_cast<Ext>(g.inWidth) / g.outWidth),
                 static_cast<float>(static_cast<Ext>(g.inHeight) / g.outHeight)};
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

}  // namespace bulgelens::reference
