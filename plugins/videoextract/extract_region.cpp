/*
 * Copies a rectangle of a frame into an output bitmap row by row, blacking out whatever part of
 * the rectangle lies beyond the frame's edges.
 */
#include "extract_region.h"

#include <algorithm>
#include <cstring>

void copyRegion(const platform::text::BitmapView& in, int left, int top, const platform::text::BitmapView& out) {
  // The output columns that lie over the frame: [first, last).
  const int first = std::clamp(-left, 0, out.width);
  // Clamping last to at least first keeps the copy length non-negative: a 40-wide frame and
  // 16-wide output at left -5 give first 5, last 16; left 500 gives 0 and 0, an all-black row.
  const int last = std::clamp(in.width - left, first, out.width);
  for (int y = 0; y < out.height; ++y) {
    std::uint8_t* dst = out.rowFromTop(y);
    const int srcY = top + y;
    if (srcY < 0 || srcY >= in.height || first == last) {
      std::memset(dst, 0, 3 * static_cast<std::size_t>(out.width));
      continue;
    }
    std::memset(dst, 0, 3 * static_cast<std::size_t>(first));
    std::memcpy(dst + 3 * static_cast<std::size_t>(first), in.rowFromTop(srcY) + 3 * static_cast<std::size_t>(left + first),
                3 * static_cast<std::size_t>(last - first));
    std::memset(dst + 3 * static_cast<std::size_t>(last), 0, 3 * static_cast<std::size_t>(out.width - last));
  }
}
