/*
 * Draws rectangle and oval outlines into a bottom-up BGR frame. Every byte is written by fillRow,
 * which clips each horizontal run to the frame. drawRectangleOutline turns the top-down box into
 * bottom-up rows and paints two horizontal and two vertical bands. drawOvalOutline paints nested
 * rings one pixel apart, tracing each ring row by row. Both loops are bounded by the frame's rows
 * and columns, so a huge or distant box costs only its visible part.
 */
#include "frame_outline.h"

#include <algorithm>
#include <cmath>

namespace inkset {

namespace {

using Int = std::int64_t;

// Colours columns first..last of bottom-up row `row`, both clipped.
void fillRow(const FrameView& f, Int row, Int first, Int last, FrameColour c) {
  if (row < 0 || row >= f.height) return;
  first = std::max<Int>(first, 0);
  last = std::min<Int>(last, f.width - 1);
  if (first > last) return;
  // A zero stride means rows packed at width * 3 bytes. For example, width 41 gives 123 bytes per
  // row, while a DIB's stride would be 124.
  const Int stride = f.stride != 0 ? static_cast<Int>(f.stride) : Int{f.width} * 3;
  std::uint8_t* p = f.data + row * stride + first * 3;
  for (Int x = first; x <= last; ++x, p += 3) {
    p[0] = c.blue;
    p[1] = c.green;
    p[2] = c.red;
  }
}

// Each pixel goes through fillRow, so all clipping stays in one place. When first > last after
// clipping, the loop does not run.
void fillColumn(const FrameView& f, Int column, Int first, Int last, FrameColour c) {
  if (column < 0 || column >= f.width) return;
  first = std::max<Int>(first, 0);
  last = std::min<Int>(last, f.height - 1);
  for (Int y = first; y <= last; ++y) fillRow(f, y, column, column, c);
}

struct Edges {
  Int left, right;
};

}  // namespace

void drawRectangleOutline(const FrameView& f, const OutlineBox& box, std::uint32_t thickness, FrameColour c) {
  if (f.data == nullptr || f.width <= 0 || f.height <= 0 || thickness == 0) return;
  const Int t = thickness;
  // Bottom-up conversion. With frame height 240 and a box at top 0 with height 100, bottom = 140
  // and top = 239. With left 0 and width 100, right = 99.
  const Int left = box.left, right = box.left + box.width - 1;
  const Int bottom = f.height - box.top - box.height, top = f.height - box.top - 1;
  const Int cl = std::clamp<Int>(left, 0, f.width - 1), cr = std::clamp<Int>(right, 0, f.width - 1);
  // If both ends clamp to the same column (the box is one column wide, or lies wholly off one
  // side), the horizontal bands are skipped.
  if (cl != cr) {
    // Only the rows of each band that lie in the frame.
    for (Int y = std::max<Int>(bottom, 0); y <= std::min<Int>(bottom + t - 1, f.height - 1); ++y) fillRow(f, y, cl, cr, c);
    for (Int y = std::max<Int>(top - t + 1, 0); y <= std::min<Int>(top, f.height - 1); ++y) fillRow(f, y, cl, cr, c);
  }
  const Int cb = std::clamp<Int>(bottom, 0, f.height - 1), ct = std::clamp<Int>(top, 0, f.height - 1);
  if (cb != ct) {
    // The left band covers columns left..left+t-1, and each column spans rows cb..ct.
    for (Int x = std::max<Int>(left, 0); x <= std::min<Int>(left + t - 1, f.width - 1); ++x) fillColumn(f, x, cb, ct, c);
    for (Int x = std::max<Int>(right - t + 1, 0); x <= std::min<Int>(right, f.width - 1); ++x) fillColumn(f, x, cb, ct, c);
  }
}

void drawOvalOutline(const FrameView& f, const OutlineBox& box, std::uint32_t thickness, FrameColour c) {
  if (f.data == nullptr || f.width <= 0 || f.height <= 0) return;
  const Int left = box.left;
  const Int bottom = f.height - box.top - box.height;
  // Rings deeper than the picture is large are not drawn.
  const Int layers = std::min<Int>(thickness, std::max(f.width, f.height));
  for (Int k = 0; k < layers; ++k) {
    const Int lk = left + k, bk = bottom + k;
    // Ring k is inset k pixels on every side. It spans nk+1 rows and ok+1 columns from (lk, bk).
    // For example, a 100x100 box at k = 2 gives nk = ok = 95.
    const Int nk = box.height - 1 - 2 * k, ok = box.width - 1 - 2 * k;
    // Deeper rings are smaller still, so none of them has a row either.
    if (nk < 0) break;
    const auto edges = [&](Int row) {
      Int g = 0;
      if (nk > 0) {
        const double u = 2.0 * static_cast<double>(row) / static_cast<double>(nk) - 1.0;
        // u runs from -1 at row 0 to +1 at row nk, and g is the ellipse's inset at that row. In
        // the middle row g = 0. At the end rows with ok = 99, g = trunc(49.5) = 49, so the edges
        // are lk+49 and lk+50. With nk == 0, g stays 0.
        g = static_cast<Int>(static_cast<double>(ok) * (1.0 - std::sqrt(1.0 - u * u)) * 0.5);
      }
      return Edges{lk + g, lk + ok - g};
    };
    // Only the ring's rows inside the frame.
    const Int first = std::max<Int>(0, -bk), last = std::min<Int>(nk, f.height - 1 - bk);
    if (first > last) continue;
    // Starting from the row below the first visible one joins the clipped ring as if its hidden
    // rows were drawn. At row 0 the run is a single pixel per side.
    Edges previous = edges(first > 0 ? first - 1 : first);
    for (Int row = first; row <= last; ++row) {
      const Edges e = edges(row);
      // Painting from the previous row's edge to this one keeps the steep top and bottom of the
      // ring connected. There, the edge can jump many columns between rows.
      fillRow(f, bk + row, std::min(previous.left, e.left), std::max(previous.left, e.left), c);
      fillRow(f, bk + row, std::min(previous.right, e.right), std::max(previous.right, e.right), c);
      previous = e;
    }
  }
}

}  // namespace inkset
