#include "extract_region.h"

#include <algorithm>
#include <cstring>

ExtractRegion extractRegion(int inWidth, int inHeight, int outWidth, int outHeight, int x, int y) {
  ExtractRegion r;
  r.width = std::clamp(outWidth, 1, std::max(inWidth, 1));
  r.height = std::clamp(outHeight, 1, std::max(inHeight, 1));
  r.left = std::clamp(x - r.width / 2, 0, std::max(inWidth - r.width, 0));
  r.top = std::clamp(y - r.height / 2, 0, std::max(inHeight - r.height, 0));
  return r;
}

void copyRegion(const platform::text::BitmapView& in, const ExtractRegion& r, const platform::text::BitmapView& out) {
  const bool oneToOne = r.width == out.width && r.height == out.height;
  for (int y = 0; y < out.height; ++y) {
    const int srcY = r.top + (oneToOne ? y : static_cast<int>(std::int64_t{y} * r.height / out.height));
    const std::uint8_t* src = in.rowFromTop(srcY) + 3 * static_cast<std::size_t>(r.left);
    std::uint8_t* dst = out.rowFromTop(y);
    if (oneToOne) {
      std::memcpy(dst, src, 3 * static_cast<std::size_t>(out.width));
      continue;
    }
    for (int x = 0; x < out.width; ++x) {
      const std::uint8_t* s = src + 3 * (std::int64_t{x} * r.width / out.width);
      dst[3 * x] = s[0];
      dst[3 * x + 1] = s[1];
      dst[3 * x + 2] = s[2];
    }
  }
}
