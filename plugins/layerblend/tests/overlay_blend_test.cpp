/*
 * Tests the blending of an added frame onto an output frame through a run table. Byte and 16-bit
 * pixel examples fix the blend arithmetic. blendOverlay is then compared with a per-pixel
 * reference for every placement, from fully off the frame to fully inside it, in each pixel
 * format, with packed and with 4-byte-padded rows. Guard bytes around both buffers catch any read
 * or write past their ends. Buffers are bottom-up, so a placement measured from the top lands on
 * buffer rows counted from the bottom.
 */
#include "overlay_blend.h"

#include <gtest/gtest.h>

#include <vector>

#include "OverlayMaskSet.h"

namespace layerblend {
namespace {

TEST(OverlayBlend, ByteAndPixelExamples) {
  EXPECT_EQ(blendByte(200, 100, 128), 149);  // 100 + 49
  // In RGB565, green takes bits 5 to 10, so full green (63) at value 128 becomes 31; in RGB555,
  // green has 5 bits, and 31 becomes 15.
  EXPECT_EQ(blendPixel16(0x07E0, 0x0000, 128, PixelFormat::Rgb565), 31 << 5);
  EXPECT_EQ(blendPixel16(0x03E0, 0x0000, 128, PixelFormat::Rgb555), 15 << 5);
  // These extremes fix the rounding at both ends of the value range.
  EXPECT_EQ(blendByte(255, 255, 1), 255);
  EXPECT_EQ(blendByte(0, 255, 254), 0);
}

// Output and added frames inside guard bytes.
struct Guarded {
  // Both ends of the buffer carry 32 bytes of a fixed fill, and a write or read that strays past
  // the body disturbs them.
  static constexpr std::size_t kGuard = 32;
  static constexpr std::uint8_t kFill = 0xA5;
  explicit Guarded(std::size_t n) : bytes(n + 2 * kGuard, kFill) {}
  std::span<std::uint8_t> body() { return {bytes.data() + kGuard, bytes.size() - 2 * kGuard}; }
  bool guardsIntact() const {
    for (std::size_t i = 0; i < kGuard; ++i)
      if (bytes[i] != kFill || bytes[bytes.size() - 1 - i] != kFill) return false;
    return true;
  }
  std::vector<std::uint8_t> bytes;
};

// Per-pixel reference: each added pixel lands on output pixel (x + ax,
// buffer row R + ay) when that lies in the output, blended at its value.
void reference(const std::vector<std::uint8_t>& added, std::vector<std::uint8_t>& out, const OverlayGeometry& g,
               PixelFormat format, const std::vector<int>& values) {
  const int p = bytesPerPixel(format);
  // A stride of 0 means packed rows of width × bytes per pixel.
  const std::int64_t outStride = g.outStride ? g.outStride : g.outWidth * p;
  const std::int64_t addedStride = g.addedStride ? g.addedStride : g.addedWidth * p;
  // R is the buffer row of the added frame's first row. For example, with H = 4, y = 0 and a 1-row
  // added frame, R = 3, the last buffer row, which is the top of the picture.
  const int R = g.outHeight - g.y - g.addedHeight;
  for (int ay = 0; ay < g.addedHeight; ++ay)
    for (int ax = 0; ax < g.addedWidth; ++ax) {
      const int ox = g.x + ax, oy = R + ay;
      // Pixels that fall outside the output are skipped, which is what clips partial placements.
      if (ox < 0 || ox >= g.outWidth || oy < 0 || oy >= g.outHeight) continue;
      const int v = values[static_cast<std::size_t>(ay * g.addedWidth + ax)];
      const std::uint8_t* s = &added[static_cast<std::size_t>(ay * addedStride + ax * p)];
      std::uint8_t* d = &out[static_cast<std::size_t>(oy * outStride + ox * p)];
      // Value 0 leaves the output pixel as it is, and 255 copies the source without blending.
      if (v == 0) continue;
      if (p == 3) {
        for (int i = 0; i < 3; ++i) d[i] = v >= 255 ? s[i] : blendByte(s[i], d[i], v);
      } else {
        // 16-bit pixels are read and written low byte first.
        const auto sv = static_cast<std::uint16_t>(s[0] | s[1] << 8);
        const auto dv = static_cast<std::uint16_t>(d[0] | d[1] << 8);
        const std::uint16_t m = v >= 255 ? sv : blendPixel16(sv, dv, v, format);
        d[0] = static_cast<std::uint8_t>(m);
        d[1] = static_cast<std::uint8_t>(m >> 8);
      }
    }
}

// A mask with opaque, transparent and soft runs of various lengths.
std::vector<int> patternValues(int w, int h) {
  static const int kValues[] = {255, 255, 0, 128, 128, 7, 255, 0, 0, 200, 64};
  std::vector<int> v;
  // The (i × 7 + i / w) % 11 index shifts the pattern from row to row, so runs of different
  // lengths and values fall at different columns.
  for (int i = 0; i < w * h; ++i) v.push_back(kValues[(i * 7 + i / w) % 11]);
  return v;
}

// Equal values next to each other merge into one run, but every row starts a new pair, so no run
// crosses a row end. Lengths are in bytes, p per pixel. At i = 0 the modulo test fails, so back()
// is read only once a pair exists.
std::vector<std::int32_t> encodeRuns(const std::vector<int>& values, int w, int p) {
  std::vector<std::int32_t> runs;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i % static_cast<std::size_t>(w) != 0 && runs.back() == values[i])
      runs[runs.size() - 2] += p;
    else
      runs.insert(runs.end(), {p, values[i]});
  }
  return runs;
}

// Rows packed, or padded to 4 bytes as a DIB's (5 pixels across are no
// multiple of 4 bytes at any depth): the padding is neither read nor written.
TEST(OverlayBlend, EveryPlacement_MatchesReferenceAndStaysInside) {
  const int W = 5, H = 4;
  // Rounds a row length up to a multiple of 4 bytes: 15 becomes 16 and 10 becomes 12.
  const auto padded = [](int bytes) { return static_cast<std::int64_t>((bytes + 3) / 4 * 4); };
  for (bool dib : {false, true}) {
    for (PixelFormat format : {PixelFormat::Rgb24, PixelFormat::Rgb565, PixelFormat::Rgb555}) {
      const int p = bytesPerPixel(format);
      const std::int64_t outStride = dib ? padded(W * p) : 0;
      for (auto [aw, ah] : {std::pair{1, 1}, std::pair{3, 2}, std::pair{5, 4}, std::pair{7, 6}}) {
        const std::vector<int> values = patternValues(aw, ah);
        const std::vector<std::int32_t> runs = encodeRuns(values, aw, p);
        const std::int64_t addedStride = dib ? padded(aw * p) : 0;
        // The added buffer holds padded rows when a stride is given, and packed rows otherwise.
        std::vector<std::uint8_t> added(static_cast<std::size_t>(addedStride ? addedStride * ah : aw * ah * p));
        for (std::size_t i = 0; i < added.size(); ++i) added[i] = static_cast<std::uint8_t>(i * 37 + 11);
        // Each placement runs from two pixels past fully off one edge to two pixels past fully off
        // the other, so every partial overlap on all four sides is tried.
        for (int x = -aw - 2; x <= W + 2; ++x)
          for (int y = -ah - 2; y <= H + 2; ++y) {
            // The fields are the output width and height, the added width and height, the top-left
            // x and y measured from the top, and the two strides.
            const OverlayGeometry g{W, H, aw, ah, x, y, outStride, addedStride};
            Guarded out(static_cast<std::size_t>(outStride ? outStride * H : W * H * p));
            Guarded in(added.size());
            std::copy(added.begin(), added.end(), in.body().begin());
            // A position-dependent fill makes any write to the wrong byte show up in the
            // comparison.
            for (std::size_t i = 0; i < out.body().size(); ++i) out.body()[i] = static_cast<std::uint8_t>(i * 13 + 5);
            std::vector<std::uint8_t> expected(out.body().begin(), out.body().end());
            reference(added, expected, g, format, values);
            blendOverlay(in.body(), out.body(), g, format, runs);
            ASSERT_TRUE(out.guardsIntact() && in.guardsIntact()) << aw << "x" << ah << " at " << x << "," << y;
            ASSERT_TRUE(std::equal(expected.begin(), expected.end(), out.body().begin()))
                << (dib ? "padded, " : "") << "format " << static_cast<int>(format) << " " << aw << "x" << ah << " at "
                << x << "," << y;
          }
      }
    }
  }
}

TEST(OverlayBlend, ShortAddedFrame_ReadsNothingBeyondIt) {
  OverlayMaskSet set(4, 4, 3);
  set.build(2, 2);
  // The geometry declares 4 rows of 4 pixels, but the buffer holds only 3 rows, and the guards
  // check that nothing is read past it.
  Guarded in(4 * 3 * 3);  // one row short
  Guarded out(8 * 8 * 3);
  // Both strides are left at 0, so rows are packed.
  blendOverlay(in.body(), out.body(), {8, 8, 4, 4, 2, 2}, PixelFormat::Rgb24, set.runs(0));
  EXPECT_TRUE(in.guardsIntact());
  EXPECT_TRUE(out.guardsIntact());
}

// Table 0 is fully opaque, so the added pixels replace the output's rectangle exactly.
TEST(OverlayBlend, MaskZero_ReplacesTheRectangle) {
  const int W = 8, H = 6;
  OverlayMaskSet set(3, 2, 3);
  set.build(6, 6);
  std::vector<std::uint8_t> added(3 * 2 * 3, 9);
  std::vector<std::uint8_t> out(W * H * 3, 1);
  blendOverlay(added, out, {W, H, 3, 2, 4, 1}, PixelFormat::Rgb24, set.runs(0));
  // Top-left at (4, 1) from the top: buffer rows 3 and 4, columns 4..6.
  for (int row = 0; row < H; ++row)
    for (int col = 0; col < W; ++col) {
      const bool inside = row >= 3 && row <= 4 && col >= 4 && col <= 6;
      EXPECT_EQ(out[static_cast<std::size_t>((row * W + col) * 3)], inside ? 9 : 1) << row << "," << col;
    }
}

}  // namespace
}  // namespace layerblend
