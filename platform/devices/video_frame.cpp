/*
 * Reads the picture layout from a video media type and scales such a picture into 32-bit pixels.
 * frameLayoutOf accepts only RGB24 or RGB32 with a VIDEOINFOHEADER and derives width, height, row
 * order and padded stride. The whole-picture scaleToXrgb delegates to the region one with a region
 * covering all of width x height.
 */
#include "video_frame.h"

#include <cstring>
#include <vector>

namespace platform::devices {

std::optional<FrameLayout> frameLayoutOf(const AM_MEDIA_TYPE& type) {
  if (type.majortype != MEDIATYPE_Video || type.formattype != FORMAT_VideoInfo) return std::nullopt;
  if (type.subtype != MEDIASUBTYPE_RGB24 && type.subtype != MEDIASUBTYPE_RGB32) return std::nullopt;
  if (type.pbFormat == nullptr || type.cbFormat < sizeof(VIDEOINFOHEADER)) return std::nullopt;
  VIDEOINFOHEADER info;
  // Copied out rather than cast, so pbFormat needs no particular alignment.
  std::memcpy(&info, type.pbFormat, sizeof info);
  const BITMAPINFOHEADER& bmi = info.bmiHeader;
  const int bits = type.subtype == MEDIASUBTYPE_RGB24 ? 24 : 32;
  if (bmi.biBitCount != bits || bmi.biCompression != BI_RGB) return std::nullopt;
  if (!platform::media::pictureWithinLimit(type)) return std::nullopt;
  FrameLayout layout;
  layout.width = bmi.biWidth;
  layout.height = bmi.biHeight < 0 ? -bmi.biHeight : bmi.biHeight;
  layout.topDown = bmi.biHeight < 0;
  layout.bytesPerPixel = bits / 8;
  // Rows are rounded up to 4 bytes: width 3 in RGB24 is 9 bytes, stride 12; RGB32 rows are already
  // multiples of 4.
  layout.stride = (static_cast<std::size_t>(layout.width) * layout.bytesPerPixel + 3) & ~std::size_t{3};
  return layout;
}

void scaleToXrgb(const std::uint8_t* source, const FrameLayout& layout, std::uint32_t* dest, int width, int height,
                 std::size_t destStride) {
  scaleToXrgb(source, layout, dest, width, height, Region{0, 0, width, height}, destStride);
}

void scaleToXrgb(const std::uint8_t* source, const FrameLayout& layout, std::uint32_t* dest, int width, int height,
                 const Region& part, std::size_t destStride) {
  if (width <= 0 || height <= 0 || layout.width <= 0 || layout.height <= 0 || part.empty()) return;
  // The part must lie inside width x height; subtracting from the bound instead of adding avoids
  // int overflow.
  if (part.left < 0 || part.top < 0 || part.width > width - part.left || part.height > height - part.top) return;
  const int bpp = layout.bytesPerPixel;
  // Source byte offset of each destination column.
  std::vector<std::size_t> columns(static_cast<std::size_t>(part.width));
  // Nearest pixel: destination column x reads source column (left + x) * source width / width,
  // computed in 64 bits; 640 scaled to 320 maps column 5 to 10.
  for (int x = 0; x < part.width; ++x)
    columns[static_cast<std::size_t>(x)] =
        static_cast<std::size_t>(static_cast<std::int64_t>(part.left + x) * layout.width / width) *
        static_cast<std::size_t>(bpp);
  const bool sameWidth = width == layout.width;
  for (int y = 0; y < part.height; ++y) {
    const int sy = static_cast<int>(static_cast<std::int64_t>(part.top + y) * layout.height / height);
    // Bottom-up pictures store the last row first, so source row sy is read from height - 1 - sy.
    const int row = layout.topDown ? sy : layout.height - 1 - sy;
    const std::uint8_t* in = source + static_cast<std::size_t>(row) * layout.stride;
    auto* out = reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(dest) + y * destStride);
    if (sameWidth) {
      in += static_cast<std::size_t>(part.left) * static_cast<std::size_t>(bpp);
      for (int x = 0; x < part.width; ++x, in += bpp)
        out[x] = std::uint32_t{in[0]} | std::uint32_t{in[1]} << 8 | std::uint32_t{in[2]} << 16;
    } else {
      for (int x = 0; x < part.width; ++x) {
        const std::uint8_t* p = in + columns[static_cast<std::size_t>(x)];
        out[x] = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16;
      }
    }
  }
}

}  // namespace platform::devices
