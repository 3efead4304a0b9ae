// The nearest-neighbour scaler at 8, 16 and 24 bits, and the size and
// colour tables.
#include "reshaper_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "media_types.h"

namespace {

using reshaper::Frame;

// A frame whose every pixel names its own column and row (bytes per pixel
// 1..3; with fewer bytes the coordinates wrap, which the checks allow for).
std::vector<std::uint8_t> coordinateFrame(int w, int h, int bpp) {
  std::vector<std::uint8_t> f(static_cast<std::size_t>(w * h * bpp));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // A pixel's value is (y << 12) | x, written little-endian over bpp bytes; (5, 2) is 0x2005,
      // just 0x05 at one byte. Checks mask the expected value the same way.
      const std::uint32_t v = static_cast<std::uint32_t>(y) << 12 | static_cast<std::uint32_t>(x);
      for (int b = 0; b < bpp; ++b) f[static_cast<std::size_t>((y * w + x) * bpp + b)] = static_cast<std::uint8_t>(v >> (8 * b));
    }
  return f;
}

// Reads the little-endian value of pixel (x, y) in a packed frame w pixels wide.
std::uint32_t pixelAt(const std::vector<std::uint8_t>& f, int w, int x, int y, int bpp) {
  std::uint32_t v = 0;
  for (int b = 0; b < bpp; ++b) v |= std::uint32_t{f[static_cast<std::size_t>((y * w + x) * bpp + b)]} << (8 * b);
  return v;
}

struct ScaleCase {
  int inW, inH, outW, outH;
  bool exact;  // the ratios are exact in binary: every pixel is floor(col * step)
  const char* what;
};

// The parameter is the bytes per pixel, 1..3.
class ScaleFrame : public testing::TestWithParam<int> {};

TEST_P(ScaleFrame, MapsEveryOutputPixelToItsNearestInputPixel) {
  const int bpp = GetParam();
  const ScaleCase cases[] = {
      {640, 480, 320, 240, true, "halving: (2 col, 2 row)"},
      {320, 240, 640, 480, true, "doubling: every pixel and row twice"},
      {7, 5, 3, 4, false, "odd sizes, down across and up down"},
      {3, 3, 7, 5, false, "odd sizes, up"},
      {1920, 1080, 640, 480, false, "HD to VGA"},
      {640, 480, 1920, 1080, false, "VGA to HD"},
      {1, 1, 5, 3, true, "one pixel everywhere"},
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto in = coordinateFrame(c.inW, c.inH, bpp);
    // The output is filled with 0xEE, so a byte left unwritten fails the check.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(c.outW * c.outH * bpp), 0xEE);
    const std::size_t written = reshaper::scaleFrame({in.data(), in.size(), c.inW, c.inH},
                                                     {out.data(), out.size(), c.outW, c.outH}, bpp);
    // Packed output of the full size is written whole, so the count equals its length.
    ASSERT_EQ(written, out.size());
    const std::uint32_t mask = bpp == 3 ? 0xFFFFFFu : bpp == 2 ? 0xFFFFu : 0xFFu;
    const int stride = c.outW > 100 ? 7 : 1;  // large frames: a sample of the rows and columns
    // The step drops to 1 near each end, so the last rows and columns of a large frame are always
    // checked.
    for (int y = 0; y < c.outH; y += (y + stride < c.outH ? stride : 1))
      for (int x = 0; x < c.outW; x += (x + stride < c.outW ? stride : 1)) {
        // The expected source pixel comes from exact double arithmetic.
        const double sx = std::floor(x * static_cast<double>(c.inW) / c.outW);
        const double sy = std::floor(y * static_cast<double>(c.inH) / c.outH);
        const std::uint32_t got = pixelAt(out, c.outW, x, y, bpp);
        bool found = false;
        // Single-precision sums may land one pixel early at exact boundaries.
        for (int dy = c.exact ? 0 : -1; dy <= 0 && !found; ++dy)
          for (int dx = c.exact ? 0 : -1; dx <= 0 && !found; ++dx) {
            const int px = static_cast<int>(sx) + dx, py = static_cast<int>(sy) + dy;
            // One pixel early would fall outside the frame at row or column 0, so those candidates
            // are skipped.
            if (px < 0 || py < 0) continue;
            found = got == ((static_cast<std::uint32_t>(py) << 12 | static_cast<std::uint32_t>(px)) & mask);
          }
        ASSERT_TRUE(found) << "output (" << x << ", " << y << ")";
      }
  }
}

TEST_P(ScaleFrame, ShortBuffersAreNeitherOverreadNorOverwritten) {
  const int bpp = GetParam();
  // Half an input frame: the missing rows repeat the last whole one.
  auto in = coordinateFrame(64, 48, bpp);
  // At 3 bytes per pixel, half the frame plus one byte is 4609 bytes: 24 whole rows of 192 (rows
  // 0..23).
  in.resize(in.size() / 2 + 1);
  // One byte short, so only 23 whole 32-pixel rows fit.
  std::vector<std::uint8_t> out(static_cast<std::size_t>(32 * 24 * bpp) - 1);
  const std::size_t written = reshaper::scaleFrame({in.data(), in.size(), 64, 48}, {out.data(), out.size(), 32, 24}, bpp);
  EXPECT_EQ(written, static_cast<std::size_t>(23 * 32 * bpp));  // the last row does not fit whole
  const std::uint32_t mask = bpp == 3 ? 0xFFFFFFu : bpp == 2 ? 0xFFFFu : 0xFFu;
  // Output row 22 maps to input row 44 (22 * 48 / 24). That row is past the 24 whole rows, so it
  // takes row 23.
  EXPECT_EQ(pixelAt(out, 32, 0, 22, bpp), (23u << 12) & mask);  // input row 44 is missing; row 23 is the last
  // Nothing at all when no whole row is there.
  EXPECT_EQ(reshaper::scaleFrame({in.data(), 3, 64, 48}, {out.data(), out.size(), 32, 24}, bpp), 0u);
}

// Rows padded to 4 bytes, as a DIB's of a width that is no multiple of 4:
// each row is read and written from its own start, its padding left alone.
TEST_P(ScaleFrame, PaddedRowsScaleRowByRow) {
  const int bpp = GetParam();
  // Rounds a row up to 4 bytes: 401 pixels are 404, 804 or 1204 bytes at 1, 2 or 3 bytes a pixel.
  const auto padded = [bpp](int w) { return static_cast<std::size_t>((w * bpp + 3) / 4 * 4); };
  const struct {
    int inW, inH, outW, outH;
  } cases[] = {{401, 299, 176, 144}, {128, 96, 401, 299}, {1366, 768, 128, 96}, {97, 75, 1366, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.inW) + "x" + std::to_string(c.inH) + " to " + std::to_string(c.outW) + "x" +
                 std::to_string(c.outH));
    const std::size_t inStride = padded(c.inW), outStride = padded(c.outW);
    std::vector<std::uint8_t> in(inStride * static_cast<std::size_t>(c.inH), 0xEE);
    const auto packed = coordinateFrame(c.inW, c.inH, bpp);
    // Each packed row goes to the start of its stride, and the padding keeps 0xEE.
    for (int y = 0; y < c.inH; ++y)
      std::copy_n(packed.begin() + static_cast<std::ptrdiff_t>(y) * c.inW * bpp, c.inW * bpp,
                  in.begin() + static_cast<std::ptrdiff_t>(y * inStride));
    std::vector<std::uint8_t> out(outStride * static_cast<std::size_t>(c.outH), 0xEE);
    const std::size_t written = reshaper::scaleFrame({in.data(), in.size(), c.inW, c.inH, inStride},
                                                     {out.data(), out.size(), c.outW, c.outH, outStride}, bpp);
    // The output buffer is whole strides, so the count includes the last row's padding.
    ASSERT_EQ(written, out.size());
    const std::uint32_t mask = bpp == 3 ? 0xFFFFFFu : bpp == 2 ? 0xFFFFu : 0xFFu;
    for (int y = 0; y < c.outH; ++y) {
      const std::uint8_t* row = out.data() + static_cast<std::size_t>(y) * outStride;
      for (int x = 0; x < c.outW; ++x) {
        std::uint32_t got = 0;
        for (int b = 0; b < bpp; ++b) got |= std::uint32_t{row[x * bpp + b]} << (8 * b);
        const int sx = static_cast<int>(std::floor(x * static_cast<double>(c.inW) / c.outW));
        const int sy = static_cast<int>(std::floor(y * static_cast<double>(c.inH) / c.outH));
        const auto name = [mask](int px, int py) {
          return (static_cast<std::uint32_t>(py) << 12 | static_cast<std::uint32_t>(px)) & mask;
        };
        // Single-precision sums may land one pixel early.
        const bool near = got == name(sx, sy) || got == name(sx - 1, sy) || got == name(sx, sy - 1) ||
                          got == name(sx - 1, sy - 1);
        ASSERT_TRUE(near) << "output (" << x << ", " << y << ")";
      }
      // The scaler writes only width * bpp bytes of a row, so every padding byte must still hold
      // 0xEE.
      for (std::size_t b = static_cast<std::size_t>(c.outW * bpp); b < outStride; ++b)
        ASSERT_EQ(row[b], 0xEE) << "padding of row " << y;
    }
  }
  // A stride shorter than a row: nothing.
  std::vector<std::uint8_t> in(64 * 64 * 3), out(64 * 64 * 3);
  // An input stride one byte short of 10 pixels is refused, whatever the output.
  EXPECT_EQ(reshaper::scaleFrame({in.data(), in.size(), 10, 10, static_cast<std::size_t>(10 * bpp - 1)},
                                 {out.data(), out.size(), 5, 5}, bpp),
            0u);
}

// Runs each parameterised test at 1, 2 and 3 bytes per pixel.
INSTANTIATE_TEST_SUITE_P(BytesPerPixel, ScaleFrame, testing::Values(1, 2, 3));

TEST(ScaleFrame, EqualSizesCopyTheShorterLengthAndOtherDepthsNothing) {
  std::vector<std::uint8_t> in(100, 7), out(60, 0);
  // Equal 4 x 4 sizes copy min(100, 60) = 60 bytes, with no regard to stride or row count.
  EXPECT_EQ(reshaper::scaleFrame({in.data(), in.size(), 4, 4}, {out.data(), out.size(), 4, 4}, 3), 60u);
  EXPECT_EQ(out[59], 7);
  // Four bytes per pixel are refused.
  EXPECT_EQ(reshaper::scaleFrame({in.data(), in.size(), 4, 4}, {out.data(), out.size(), 2, 2}, 4), 0u);
  // A zero output size is refused.
  EXPECT_EQ(reshaper::scaleFrame({in.data(), in.size(), 4, 4}, {out.data(), out.size(), 0, 0}, 3), 0u);
}

TEST(ReshaperTables, SizesAndColours) {
  const struct {
    int code, width, height;
  } sizes[] = {{0, 128, 96}, {2, 352, 288}, {5, 360, 240}, {12, 1280, 720}, {13, 1920, 1080}, {14, 852, 480}};
  for (const auto& s : sizes) {
    reshaper::FrameSize f;
    ASSERT_TRUE(reshaper::sizeOfCode(s.code, &f));
    EXPECT_EQ(f.width, s.width);
    EXPECT_EQ(f.height, s.height);
    EXPECT_EQ(reshaper::codeOfSize(s.width, s.height), s.code);  // 852 x 480 answers 14, never 15
  }
  // f starts at 1 x 1, so the zeroing on a failed lookup shows.
  reshaper::FrameSize f{1, 1};
  EXPECT_FALSE(reshaper::sizeOfCode(16, &f));
  EXPECT_EQ(f.width, 0);
  EXPECT_FALSE(reshaper::sizeOfCode(-1, &f));
  // A negative height matches no entry, so 16 comes back.
  EXPECT_EQ(reshaper::codeOfSize(128, -96), 16);
  EXPECT_EQ(reshaper::codeOfSize(100, 100), 16);
  EXPECT_EQ(reshaper::colourOfSubtype(MEDIASUBTYPE_RGB565), 2);
  // RGB32 is not in the colour table, so 4 comes back.
  EXPECT_EQ(reshaper::colourOfSubtype(MEDIASUBTYPE_RGB32), 4);
  EXPECT_EQ(reshaper::bitsOfColour(1), 16);
  EXPECT_EQ(reshaper::bitsOfColour(5), 0);
}

}  // namespace
