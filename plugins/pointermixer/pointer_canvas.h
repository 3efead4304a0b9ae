// What the pointer mixer draws into a frame: the six drawn pointer shapes,
// bitmap shapes with a transparent colour, and thick, optionally broken or
// edged lines for the loci. Everything is clipped to the frame; coordinates
// are frame pixels from the top-left corner.
#pragma once

#include <vector>

#include "bitmap.h"

namespace pointer_canvas {

using platform::text::Bitmap;
using platform::text::BitmapView;
using platform::text::Colour;

void setPixel(const BitmapView& frame, int x, int y, Colour c);
// A filled rectangle, right and bottom exclusive.
void fillRect(const BitmapView& frame, int left, int top, int right, int bottom, Colour c);

// Drawn shape 0..5 (PointerShapeEnum) of `size` pixels with its hot spot at
// (x, y): 0 the standard pointer and 1 the arrow point up-left from the hot
// spot; 2 circle, 3 square, 4 crosshair and 5 star are centred on it. Shapes
// outside 0..5 draw the standard pointer. Outlined in black where the shape
// is filled.
void drawShape(const BitmapView& frame, int shape, int x, int y, int size, Colour c);

// The bitmap with its top-left corner at (x, y); pixels of its top-left
// pixel's colour are left out.
void drawBitmap(const BitmapView& frame, const Bitmap& shape, int x, int y);

struct LineStyle {
  int width = 1;         // pixels, 1 or more
  bool broken = false;   // dashes of 3 widths drawn, 2 left out
  bool edging = false;   // a black edge of one pixel around the line
  int dashUnit = 0;      // dash lengths are counted in this (0: the width)
};

// A line from (x0, y0) to (x1, y1); `phase` carries the dash pattern from one
// segment of a locus to the next.
void drawLine(const BitmapView& frame, int x0, int y0, int x1, int y1, const LineStyle& style, Colour c, int& phase);

}  // namespace pointer_canvas
