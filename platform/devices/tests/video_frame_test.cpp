/*
 * Tests frameLayoutOf, which turns a video media type into a frame layout or refuses it. It also
 * tests scaleToXrgb, which scales an RGB frame by nearest pixel into 32-bit XRGB, either whole or
 * one rectangle of the scaled picture at a time.
 */
#include "video_frame.h"

#include <gtest/gtest.h>

#include <vector>

#include "counting_source.h"

namespace platform::devices {
namespace {

using platform::mediabase::testing::makeRgb24Type;
constexpr LONG kSide = platform::media::kMaxPictureSide;

// The cases cover orientation, row padding, depth agreeing with subtype, zero sides, sizes on
// either side of kMaxPictureSide, and a compressed subtype. Padding example: 3 pixels of 3 bytes
// round 9 up to a 12-byte stride.
TEST(FrameLayoutTest, TypesTakenAndRefused) {
  struct Case {
    const char* what;
    LONG width, height;
    GUID subtype;
    WORD bits;
    bool taken;
  } cases[] = {
      {"bottom-up RGB24", 64, 48, MEDIASUBTYPE_RGB24, 24, true},
      {"top-down RGB24", 64, -48, MEDIASUBTYPE_RGB24, 24, true},
      {"odd width pads rows", 3, 2, MEDIASUBTYPE_RGB24, 24, true},
      {"RGB32", 8, 8, MEDIASUBTYPE_RGB32, 32, true},
      {"subtype and depth disagree", 8, 8, MEDIASUBTYPE_RGB32, 24, false},
      {"zero width", 0, 8, MEDIASUBTYPE_RGB24, 24, false},
      {"zero height", 8, 0, MEDIASUBTYPE_RGB24, 24, false},
      {"absurd size", 100000, 8, MEDIASUBTYPE_RGB24, 24, false},
      {"the largest picture", kSide, kSide, MEDIASUBTYPE_RGB24, 24, true},
      {"the largest picture, top-down", kSide, -kSide, MEDIASUBTYPE_RGB32, 32, true},
      {"one column beyond the limit", kSide + 1, 8, MEDIASUBTYPE_RGB24, 24, false},
      {"one row beyond the limit, top-down", 8, -kSide - 1, MEDIASUBTYPE_RGB24, 24, false},
      {"16384 square, top-down", 16384, -16384, MEDIASUBTYPE_RGB32, 32, false},
      {"compressed", 8, 8, MEDIASUBTYPE_MJPG, 24, false},
  };
  for (const Case& c : cases) {
    // Each type starts as RGB24 of the case's size. Subtype and bit count are then overwritten, so
    // mismatched pairs can be built.
    CMediaType mt = makeRgb24Type(c.width, c.height);
    mt.SetSubtype(&c.subtype);
    reinterpret_cast<VIDEOINFOHEADER*>(mt.Format())->bmiHeader.biBitCount = c.bits;
    const auto layout = frameLayoutOf(mt);
    EXPECT_EQ(layout.has_value(), c.taken) << c.what;
    if (layout) {
      EXPECT_EQ(layout->stride % 4, 0u) << c.what;
      EXPECT_EQ(layout->topDown, c.height < 0) << c.what;
    }
  }
  // A cbFormat one byte short of a VIDEOINFOHEADER is expected to be refused.
  CMediaType shortFormat = makeRgb24Type(8, 8);
  shortFormat.cbFormat = sizeof(VIDEOINFOHEADER) - 1;
  EXPECT_FALSE(frameLayoutOf(shortFormat)) << "format block shorter than its header";
}

// A 2x2 bottom-up picture: bottom row blue, green; top row red, white.
TEST(ScaleToXrgbTest, OrientationAndNearestPixelScaling) {
  // Each pixel is stored as blue, green, red, and each 6-byte row is padded to a stride of 8.
  const std::uint8_t pixels[] = {0xff, 0, 0, 0, 0xff, 0, 0, 0,  // bottom row (+2 bytes padding)
                                 0, 0, 0xff, 0xff, 0xff, 0xff, 0, 0};
  FrameLayout layout{2, 2, 3, 8, false};
  std::uint32_t out[4 * 4] = {};
  // Scaling 2x2 to 4x4 with 16-byte output rows, each source pixel fills a 2x2 block of the
  // output.
  scaleToXrgb(pixels, layout, out, 4, 4, 16);
  EXPECT_EQ(out[0], 0xff0000u);       // top left: red
  EXPECT_EQ(out[3], 0xffffffu);       // top right: white
  EXPECT_EQ(out[12], 0x0000ffu);      // bottom left: blue
  EXPECT_EQ(out[15], 0x00ff00u);      // bottom right: green
  EXPECT_EQ(out[5], 0xff0000u);       // (1,1) samples (0,0)
  layout.topDown = true;
  std::uint32_t same[4] = {};
  // The same bytes read top-down: the first stored row, blue then green, becomes the top.
  scaleToXrgb(pixels, layout, same, 2, 2, 8);
  EXPECT_EQ(same[0], 0x0000ffu);      // top-down: the first row is the top
}

// A part of the scaled picture is that rectangle of the whole one, pixel for
// pixel; a part reaching beyond the scaled size writes nothing.
TEST(ScaleToXrgbTest, PartIsThatRectangleOfTheWholeScaledPicture) {
  // 7x5 to 23x17 is no whole ratio, so source pixels map to uneven runs of output pixels, and each
  // part must match those runs.
  constexpr int kSourceWidth = 7, kSourceHeight = 5, kWidth = 23, kHeight = 17;
  const FrameLayout layout{kSourceWidth, kSourceHeight, 3, 24, false};
  std::vector<std::uint8_t> pixels(layout.imageSize());
  // i * 37 wraps modulo 256, which gives neighbouring bytes different values, so a shifted sample
  // shows.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 37);
  std::vector<std::uint32_t> whole(std::size_t{kWidth} * kHeight);
  scaleToXrgb(pixels.data(), layout, whole.data(), kWidth, kHeight, kWidth * 4);
  // The whole picture, its top-left pixel, an inner rectangle and the bottom-right corner, each
  // given as left, top, width, height.
  const Region parts[] = {{0, 0, kWidth, kHeight}, {0, 0, 1, 1}, {5, 3, 9, 8}, {kWidth - 4, kHeight - 2, 4, 2}};
  for (const Region& part : parts) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(part.width) * part.height);
    scaleToXrgb(pixels.data(), layout, out.data(), kWidth, kHeight, part, static_cast<std::size_t>(part.width) * 4);
    for (int y = 0; y < part.height; ++y)
      for (int x = 0; x < part.width; ++x)
        ASSERT_EQ(out[static_cast<std::size_t>(y * part.width + x)],
                  whole[static_cast<std::size_t>((part.top + y) * kWidth + part.left + x)])
            << "part at " << part.left << "," << part.top << ": " << x << "," << y;
  }
  std::uint32_t untouched[4] = {1, 1, 1, 1};
  // Left 22 with width 2 reaches one column past the 23-wide picture, so nothing is written and
  // the 1 stays.
  scaleToXrgb(pixels.data(), layout, untouched, kWidth, kHeight, Region{kWidth - 1, 0, 2, 2}, 8);
  EXPECT_EQ(untouched[0], 1u);
}

}  // namespace
}  // namespace platform::devices
