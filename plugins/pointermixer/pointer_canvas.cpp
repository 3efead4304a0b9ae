/*
 * Draws into a frame of three bytes per pixel. Every write goes through setPixel, which drops
 * pixels outside the frame, so the shapes, bitmaps and lines may run past the edges. drawShape
 * turns each filled shape into a coverage test that fillShape scans over a box around the hot
 * spot. drawLine walks Bresenham steps and stamps a square dot of the line width at each one; a
 * phase counter shared between calls keeps dashes continuous from one segment to the next.
 */
#include "pointer_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace pointer_canvas {

namespace {

constexpr Colour kBlack{0, 0, 0};

// Whether (px, py) lies inside the polygon (even-odd rule).
bool inside(const std::vector<std::pair<double, double>>& poly, double px, double py) {
  bool in = false;
  // j trails i and starts at the last vertex, so the closing edge back to the first vertex is
  // tested too; an empty polygon never enters the loop and returns false.
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const auto [xi, yi] = poly[i];
    const auto [xj, yj] = poly[j];
    // Only edges that straddle the horizontal line through py count, which also keeps horizontal
    // edges out of the division; each crossing right of the point flips the parity.
    if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

// Fills the pixels of a box around (x, y) for which `covered` holds, with a
// black outline where a covered pixel has an uncovered neighbour.
template <class Covered>
void fillShape(const BitmapView& frame, int x, int y, int left, int top, int right, int bottom, Colour c,
               Covered covered) {
  for (int dy = top; dy <= bottom; ++dy)
    for (int dx = left; dx <= right; ++dx) {
      if (!covered(dx, dy)) continue;
      // Neighbours just past the box are also tested, so a pixel is black when any of its four
      // neighbours falls outside the shape, and the outline stays within the covered pixels.
      const bool edge = !covered(dx - 1, dy) || !covered(dx + 1, dy) || !covered(dx, dy - 1) || !covered(dx, dy + 1);
      setPixel(frame, x + dx, y + dy, edge ? kBlack : c);
    }
}

void dot(const BitmapView& frame, int x, int y, int width, Colour c) {
  // Width 3 covers x-1..x+1; width 4 covers x-2..x+1, so even widths lean up and left.
  const int half = width / 2;
  fillRect(frame, x - half, y - half, x - half + width, y - half + width, c);
}

}  // namespace

void setPixel(const BitmapView& frame, int x, int y, Colour c) {
  if (x < 0 || y < 0 || x >= frame.width || y >= frame.height) return;
  // Rows come from rowFromTop; bytes are stored in blue, green, red order.
  std::uint8_t* p = frame.rowFromTop(y) + 3 * static_cast<std::size_t>(x);
  p[0] = c.blue;
  p[1] = c.green;
  p[2] = c.red;
}

void fillRect(const BitmapView& frame, int left, int top, int right, int bottom, Colour c) {
  // Clipping first means a rectangle wholly off the frame loops zero times.
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, frame.width);
  bottom = std::min(bottom, frame.height);
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) setPixel(frame, x, y, c);
}

void drawShape(const BitmapView& frame, int shape, int x, int y, int size, Colour c) {
  // Sizes below 4 are drawn at 4; size 16 gives r 8, so centred shapes span -8..8, 17 pixels
  // across.
  const int s = std::max(size, 4);
  const int r = s / 2;
  switch (shape) {
    case 1: {  // arrow: a shaft to the lower right, a head at the hot spot
      int phase = 0;
      const LineStyle thick{std::max(s / 8, 1), false, false};
      drawLine(frame, x, y, x + s - 1, y + s - 1, thick, c, phase);
      drawLine(frame, x, y, x + r, y, thick, c, phase);
      drawLine(frame, x, y, x, y + r, thick, c, phase);
      return;
    }
    case 2:
      fillShape(frame, x, y, -r, -r, r, r, c, [r](int dx, int dy) { return dx * dx + dy * dy <= r * r; });
      return;
    case 3:
      fillShape(frame, x, y, -r, -r, r, r, c, [r](int dx, int dy) { return std::abs(dx) <= r && std::abs(dy) <= r; });
      return;
    case 4: {
      // For size 16, w is 2: the horizontal bar covers rows y-1 and y, from x-8 to x+8.
      const int w = std::max(s / 8, 1);
      fillRect(frame, x - r, y - w / 2, x + r + 1, y - w / 2 + w, c);
      fillRect(frame, x - w / 2, y - r, x - w / 2 + w, y + r + 1, c);
      return;
    }
    case 5: {
      std::vector<std::pair<double, double>> star;
      for (int i = 0; i < 10; ++i) {
        // Ten vertices 36 degrees apart, starting straight up, alternate between the outer radius
        // r+0.5 and the inner 0.4r; the box is one pixel wider to reach the outer points.
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double radius = i % 2 == 0 ? r + 0.5 : r * 0.4;
        star.emplace_back(radius * std::cos(a), radius * std::sin(a));
      }
      fillShape(frame, x, y, -r - 1, -r - 1, r + 1, r + 1, c,
                [&star](int dx, int dy) { return inside(star, dx + 0.5, dy + 0.5); });
      return;
    }
    default: {  // the standard pointer: a triangle pointing up-left
      const std::vector<std::pair<double, double>> arrow = {{0, 0}, {0, s}, {s * 0.3, s * 0.75}, {s * 0.7, s * 0.7}};
      fillShape(frame, x, y, -1, -1, s + 1, s + 1, c, [&arrow](int dx, int dy) {
        return inside(arrow, dx + 0.5, dy + 0.5);
      });
      return;
    }
  }
}

void drawBitmap(const BitmapView& frame, const Bitmap& shape, int x, int y) {
  if (shape.empty()) return;
  // The key comes from the corner pixel, so any pixel of that colour, the corner included, is
  // skipped.
  const Colour key = shape.pixel(0, 0);
  for (int dy = 0; dy < shape.height(); ++dy)
    for (int dx = 0; dx < shape.width(); ++dx) {
      const Colour p = shape.pixel(dx, dy);
      if (!(p == key)) setPixel(frame, x + dx, y + dy, p);
    }
}

void drawLine(const BitmapView& frame, int x0, int y0, int x1, int y1, const LineStyle& style, Colour c, int& phase) {
  const int width = std::max(style.width, 1);
  if (style.edging) {
    // A black line two pixels wider first; the line itself covers its middle.
    int edgePhase = phase;
    // The edge uses its own copy of the phase and the inner width as its dash unit, so its dashes
    // line up under the line's and the caller's phase advances only once.
    drawLine(frame, x0, y0, x1, y1, LineStyle{width + 2, style.broken, false, width}, kBlack, edgePhase);
  }
  const int unit = style.dashUnit > 0 ? style.dashUnit : width;
  // Width 2 gives dashes of 6 steps drawn and 4 skipped, a period of 10.
  const int dash = 3 * unit, gap = 2 * unit;
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  // Lines wholly outside the frame are not walked.
  const int reach = width + 2;
  // A dot reaches at most the width from its centre; skipped lines leave the phase unchanged.
  if (std::max(x0, x1) < -reach || std::min(x0, x1) >= frame.width + reach || std::max(y0, y1) < -reach ||
      std::min(y0, y1) >= frame.height + reach)
    return;
  // The cap of 65537 steps bounds the walk for extreme coordinates; the end point is drawn before
  // the break.
  for (int steps = 0; steps <= 1 << 16; ++steps) {
    if (!style.broken || phase % (dash + gap) < dash) dot(frame, x0, y0, width, c);
    ++phase;
    if (x0 == x1 && y0 == y1) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

}  // namespace pointer_canvas
