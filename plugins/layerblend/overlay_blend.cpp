// Built with -ffp-contract=off: the single-precision products must not fuse.
#include "overlay_blend.h"

#include <algorithm>
#include <cstring>

namespace layerblend {

namespace {

// 1/255 as the single-precision constant of the blend.
constexpr float kOneOver255 = 0.003921569f;

// The layout of a 16-bit pixel: red's shift and width, and green's width; green always starts at
// bit 5 and blue fills the low 5 bits.
struct Channels16 {
  int redShift, redBits, greenBits;
};

// 565 puts red at bit 11 with a 6-bit green; any other format is taken as 555, with red at bit 10.
constexpr Channels16 channelsOf(PixelFormat f) {
  return f == PixelFormat::Rgb565 ? Channels16{11, 5, 6} : Channels16{10, 5, 5};
}

// Each channel is unpacked, mixed as trunc(d × kp + s × k) in float, and packed back. For example,
// a red of 31 over 0 at k = 0.5 gives 15.
inline std::uint16_t mix16(std::uint16_t s, std::uint16_t d, float k, float kp, Channels16 ch) {
  const unsigned gMask = (1u << ch.greenBits) - 1;
  const unsigned rMask = (1u << ch.redBits) - 1;
  const auto mix = [&](unsigned sv, unsigned dv) {
    return static_cast<unsigned>(static_cast<float>(dv) * kp + static_cast<float>(sv) * k);
  };
  const unsigned r = mix((s >> ch.redShift) & rMask, (d >> ch.redShift) & rMask);
  const unsigned g = mix((s >> 5) & gMask, (d >> 5) & gMask);
  const unsigned b = mix(s & 0x1F, d & 0x1F);
  return static_cast<std::uint16_t>((r << ch.redShift) | (g << 5) | b);
}

// The two products are truncated separately and then added. At v = 128 (k ≈ 0.50196), s = 200 and
// d = 100 give 100 + 49 = 149.
void blendRun24(const std::uint8_t* src, std::uint8_t* dst, std::int64_t n, float k, float kp) {
  for (std::int64_t i = 0; i < n; ++i)
    dst[i] = static_cast<std::uint8_t>(static_cast<int>(static_cast<float>(src[i]) * k) +
                                       static_cast<int>(static_cast<float>(dst[i]) * kp));
}

// Pixels are read as little-endian byte pairs; an odd trailing byte is left as it is.
void blendRun16(const std::uint8_t* src, std::uint8_t* dst, std::int64_t n, float k, float kp, Channels16 ch) {
  for (std::int64_t i = 0; i + 1 < n; i += 2) {
    const auto s = static_cast<std::uint16_t>(src[i] | (src[i + 1] << 8));
    const auto d = static_cast<std::uint16_t>(dst[i] | (dst[i + 1] << 8));
    const std::uint16_t m = mix16(s, d, k, kp, ch);
    dst[i] = static_cast<std::uint8_t>(m);
    dst[i + 1] = static_cast<std::uint8_t>(m >> 8);
  }
}

}  // namespace

// The run kernel with one byte, so the result matches blendOverlay bit for bit.
std::uint8_t blendByte(std::uint8_t source, std::uint8_t destination, int v) {
  const float k = static_cast<float>(v) * kOneOver255;
  std::uint8_t d = destination;
  blendRun24(&source, &d, 1, k, 1.0f - k);
  return d;
}

std::uint16_t blendPixel16(std::uint16_t source, std::uint16_t destination, int v, PixelFormat format) {
  const float k = static_cast<float>(v) * kOneOver255;
  return mix16(source, destination, k, 1.0f - k, channelsOf(format));
}

void blendOverlay(std::span<const std::uint8_t> added, std::span<std::uint8_t> out, const OverlayGeometry& g,
                  PixelFormat format, std::span<const std::int32_t> runs) {
  const std::int64_t p = bytesPerPixel(format);
  const std::int64_t W = g.outWidth, H = g.outHeight, aw = g.addedWidth, ah = g.addedHeight;
  const std::int64_t X = g.x;
  if (W <= 0 || H <= 0 || aw <= 0 || ah <= 0) return;
  // Added rows land bottom-up: its first buffer row on output row R.
  const std::int64_t R = H - static_cast<std::int64_t>(g.y) - ah;
  // Nothing is drawn when the added frame lies wholly outside the output. For example, with H =
  // 480, ah = 100 and y = 50, the first added row lands on R = 330.
  if (X + aw < 0 || X > W || R + ah < 0 || R > H) return;

  const std::int64_t outRow = p * W;      // the pixels of an output row
  const std::int64_t addedRow = p * aw;   // the pixels of an added row, which the runs cover
  const std::int64_t outStride = g.outStride != 0 ? g.outStride : outRow;
  const std::int64_t addedStride = g.addedStride != 0 ? g.addedStride : addedRow;
  // A stride shorter than its row would make rows overlap, so such geometry draws nothing.
  if (outStride < outRow || addedStride < addedRow) return;
  const auto outLen = static_cast<std::int64_t>(out.size());
  const auto addedLen = static_cast<std::int64_t>(added.size());
  const Channels16 ch = channelsOf(format);

  // At 255 the added bytes are copied, at 0 the output is left untouched, and in between the two
  // are blended.
  const auto blendRun = [&](const std::uint8_t* s, std::uint8_t* d, std::int64_t n, std::int32_t v) {
    if (v >= 255) {
      std::memcpy(d, s, static_cast<std::size_t>(n));
    } else if (v > 0) {
      const float k = static_cast<float>(v) * kOneOver255;
      if (p == 3)
        blendRun24(s, d, n, k, 1.0f - k);
      else
        blendRun16(s, d, n, k, 1.0f - k, ch);
    }
  };

  // The added frame wholly inside the output: no run needs clipping.
  if (X >= 0 && X + aw <= W && R >= 0 && R + ah <= H && (R + ah - 1) * outStride + outRow <= outLen &&
      (ah - 1) * addedStride + addedRow <= addedLen) {
    // The output byte under the added frame's first row and first column.
    std::uint8_t* rowStart = out.data() + R * outStride + p * X;
    const std::uint8_t* source = added.data();
    std::int64_t column = 0, rows = 0;
    // Runs must end exactly on each added row's end. A run that crosses it, or a count of zero or
    // less, stops the blend.
    for (std::size_t i = 0; i + 1 < runs.size(); i += 2) {
      const std::int64_t c = runs[i];
      if (c <= 0 || column + c > addedRow) return;  // not a run table of ours
      blendRun(source + column, rowStart + column, c, runs[i + 1]);
      column += c;
      if (column == addedRow) {
        // The blend stops after ah rows, even if runs are left.
        if (++rows == ah) return;
        rowStart += outStride;
        source += addedStride;
        column = 0;
      }
    }
    return;
  }

  // Clipping path: every run is still consumed so the walk stays in step with the added rows. Rows
  // outside 0..H-1 and bytes outside the two spans are skipped.
  std::int64_t row = R;
  std::int64_t column = 0;  // bytes into the current added row
  std::int64_t rowStart = 0;  // offset of the current added row in the added frame
  for (std::size_t i = 0; i + 1 < runs.size(); i += 2) {
    const std::int64_t c = runs[i];
    const std::int32_t v = runs[i + 1];
    if (c <= 0) return;  // not a run table of ours
    // The run's bytes within the output row, clipped to it.
    const std::int64_t pos = column + p * X;
    const std::int64_t start = std::max<std::int64_t>(pos, 0);
    const std::int64_t end = std::min(pos + c, outRow);
    const std::int64_t n = end - start;
    const std::int64_t dst = row * outStride + start;
    const std::int64_t src = rowStart + column + (start - pos);
    if (n > 0 && row >= 0 && row < H && dst + n <= outLen && src + n <= addedLen)
      blendRun(added.data() + src, out.data() + dst, n, v);
    column += c;
    // Using >= means a run that overruns the row still moves the walk on to the next row.
    if (column >= addedRow) {
      ++row;
      rowStart += addedStride;
      column = 0;
    }
  }
}

}  // namespace layerblend
