// The stamp drawn into a picture reads back, also from a scaled or shifted
// copy of it, and a damaged one does not read.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "stamp_code.h"

namespace {

// A 24-bit bottom-up picture, grey, with a stamp drawn in.
struct Picture {
  Picture(int w, int h) : width(w), height(h), stride((w * 3 + 3) / 4 * 4), bytes(stride * h, 90) {}
  stamp::PixelRows rows() const {
    return {bytes.data() + (height - 1) * stride, -static_cast<std::ptrdiff_t>(stride), width, height, 3};
  }
  std::uint8_t* pixel(int x, int yFromTop) { return bytes.data() + (height - 1 - yFromTop) * stride + 3 * x; }
  int width, height;
  std::size_t stride;
  std::vector<std::uint8_t> bytes;
};

// Nearest-neighbour copy at another size, placed at (left, top) in a
// picture of size (outerWidth, outerHeight): what a receiver window shows.
Picture placedCopy(Picture& from, int width, int height, int left, int top, int outerWidth, int outerHeight) {
  Picture to(outerWidth, outerHeight);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = from.pixel(x * from.width / width, y * from.height / height);
      std::copy(p, p + 3, to.pixel(left + x, top + y));
    }
  return to;
}

TEST(StampCode, ReadsBackWhereItWasDrawnAndAfterScaling) {
  const stamp::Stamp s{0xBEEF, 0x89ABCDEF};
  struct Case {
    const char* what;
    int drawWidth, drawHeight;  // the source picture
    int shownWidth, shownHeight, left, top, outerWidth, outerHeight;
  } cases[] = {
      {"as drawn", 640, 480, 640, 480, 0, 0, 640, 480},
      {"scaled down by the sender", 640, 480, 320, 240, 0, 0, 320, 240},
      {"centred in a larger window", 320, 240, 320, 240, 23, 51, 366, 344},
      {"scaled up", 160, 120, 352, 288, 0, 0, 352, 288},
      {"smallest size", 128, 96, 128, 96, 0, 0, 128, 96},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Picture source(c.drawWidth, c.drawHeight);
    stamp::draw(source.bytes.data(), source.stride, source.width, source.height, s);
    Picture shown = placedCopy(source, c.shownWidth, c.shownHeight, c.left, c.top, c.outerWidth, c.outerHeight);
    EXPECT_EQ(stamp::read(shown.rows(), c.left, c.top, c.shownWidth), s);
  }
}

TEST(StampCode, DamagedOrMisplacedStampsDoNotRead) {
  Picture p(640, 480);
  const stamp::Stamp s{7, 123456};
  stamp::draw(p.bytes.data(), p.stride, p.width, p.height, s);
  ASSERT_EQ(stamp::read(p.rows(), 0, 0, 640), s);
  EXPECT_FALSE(stamp::read(p.rows(), 0, 20, 640)) << "below the band";
  EXPECT_FALSE(stamp::read(p.rows(), 1, 0, 640)) << "reaching beyond the picture";
  EXPECT_FALSE(stamp::read(p.rows(), 0, 0, 320)) << "read at the wrong width";
  EXPECT_FALSE(stamp::read(p.rows(), 0, 0, 32)) << "narrower than the cells";
  // Flip one payload cell (cell 30): the CRC no longer matches.
  for (int y = 0; y < stamp::bandHeight(640); ++y)
    for (int x = 300; x < 310; ++x) p.pixel(x, y)[0] = p.pixel(x, y)[1] = p.pixel(x, y)[2] ^= 0xFF;
  EXPECT_FALSE(stamp::read(p.rows(), 0, 0, 640));
}

TEST(StampCode, AgeAndFrameOrderWrapAround) {
  EXPECT_EQ(stamp::age({0, 0xFFFFFF00u}, 0x100u), 0x200u);
  struct Case {
    std::uint16_t earlier, later;
    int after;
  } cases[] = {{5, 6, 1}, {5, 9, 4}, {5, 5, 0}, {6, 5, 0}, {65535, 1, 2}, {1, 65535, 0}};
  for (const Case& c : cases) EXPECT_EQ(stamp::framesAfter(c.earlier, c.later), c.after) << c.earlier << "->" << c.later;
}

}  // namespace

// The picture drawn top-down for raw video is the bitmap's, rows the other
// way round, and its stamp reads with the frame number.
TEST(StampCode, TopDownPictureIsTheBitmapTurnedOver) {
  Picture bitmap(320, 240);
  std::vector<std::uint8_t> raw(bitmap.bytes.size());
  stamp::drawPicture(bitmap.bytes.data(), bitmap.stride, bitmap.width, bitmap.height, 5);
  stamp::drawPictureTopDown(raw.data(), bitmap.stride, bitmap.width, bitmap.height, 5);
  const auto stamped = stamp::read({raw.data(), static_cast<std::ptrdiff_t>(bitmap.stride), 320, 240, 3}, 0, 0, 320);
  ASSERT_TRUE(stamped);
  EXPECT_EQ(stamped->frame, 5);
  // The band's time differs between the two drawings: compare below it.
  for (int y = stamp::bandHeight(320); y < bitmap.height; ++y)
    ASSERT_TRUE(std::equal(bitmap.pixel(0, y), bitmap.pixel(0, y) + bitmap.stride, &raw[y * bitmap.stride]))
        << "row " << y;
}
