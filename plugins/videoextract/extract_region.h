// The region of a frame the video extract filter cuts out: the output's
// size (or, where the frame is smaller, the frame's), centred on a point and
// moved back inside the frame where it would reach outside. A region smaller
// than the output is scaled up to it (nearest neighbour).
#pragma once

#include "bitmap.h"

struct ExtractRegion {
  int left = 0, top = 0, width = 0, height = 0;  // rows counted from the top
  friend bool operator==(const ExtractRegion&, const ExtractRegion&) = default;
};

// The region of an `outWidth` x `outHeight` output around (x, y) in a frame
// of `inWidth` x `inHeight`.
ExtractRegion extractRegion(int inWidth, int inHeight, int outWidth, int outHeight, int x, int y);

// Copies `region` of `in` into the whole of `out`.
void copyRegion(const platform::text::BitmapView& in, const ExtractRegion& region,
                const platform::text::BitmapView& out);
