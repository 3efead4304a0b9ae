// The judge of a shown stamp camera picture: the picture whole at the
// source's size passes wherever it lies in the window; shown at another
// size, squeezed, cut or sheared it fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "picture_check.h"
#include "stamp_code.h"

namespace {

// The camera's picture of `width` x `height`, frame 5, top row first (blue, green, red).
std::vector<std::uint8_t> picture(int width, int height) {
  std::vector<std::uint8_t> bgr(static_cast<std::size_t>(width) * height * 3);
  stamp::drawPictureTopDown(bgr.data(), static_cast<std::size_t>(width) * 3, width, height, 5);
  return bgr;
}

// A black window with `source` (a picture of `width` x `height`) at (left, top),
// its pixel (x, y) taken from `from(x, y)` of the source.
template <typename From>
watch::Pixels window(const std::vector<std::uint8_t>& source, int width, int shownWidth, int shownHeight, From from) {
  watch::Pixels shown;
  shown.width = shownWidth + 60;
  shown.height = shownHeight + 40;
  shown.rgb.assign(static_cast<std::size_t>(shown.width) * shown.height, 0);
  for (int y = 0; y < shownHeight; ++y)
    for (int x = 0; x < shownWidth; ++x) {
      const auto [sx, sy] = from(x, y);
      const std::uint8_t* p = &source[(static_cast<std::size_t>(sy) * width + sx) * 3];
      shown.rgb[static_cast<std::size_t>(y + 30) * shown.width + x + 20] =
          static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
    }
  return shown;
}

struct Case {
  const char* name;
  int sourceWidth, sourceHeight;
  int drawnWidth, drawnHeight;  // the picture drawn
  int shownWidth, shownHeight;  // what the window shows of it: scaled, or its left part where cut
  bool cut;
  int shear;          // columns a row moves right, in eighths of its row number
  const char* fault;  // the start of the fault; empty: passes
};

TEST(PictureCheck, JudgesSizeAndShape) {
  const Case cases[] = {
      {"whole", 97, 75, 97, 75, 97, 75, false, 0, ""},
      {"whole, larger", 401, 299, 401, 299, 401, 299, false, 0, ""},
      {"the codec's frame size", 97, 75, 720, 480, 720, 480, false, 0, "shown at 720x480"},
      {"squeezed into the size", 97, 75, 130, 75, 97, 75, false, 0, "the square shows"},
      {"cut to the size", 97, 75, 140, 75, 97, 75, true, 0, "no picture"},
      {"sheared", 97, 75, 97, 75, 97, 75, false, 2, "sheared"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto drawn = picture(c.drawnWidth, c.drawnHeight);
    const watch::Pixels shown = window(drawn, c.drawnWidth, c.shownWidth, c.shownHeight, [&](int x, int y) {
      const int sx = c.cut ? x : x * c.drawnWidth / c.shownWidth;
      return std::pair{std::min(c.drawnWidth - 1, sx + y * c.shear / 8), y * c.drawnHeight / c.shownHeight};
    });
    const watch::PictureCheck check = watch::checkPicture(shown, c.sourceWidth, c.sourceHeight);
    if (std::string(c.fault).empty()) {
      EXPECT_EQ(check.fault, "");
      EXPECT_EQ(check.x, 20);
      EXPECT_EQ(check.y, 30);
    } else {
      EXPECT_EQ(check.fault.rfind(c.fault, 0), 0u) << check.fault;
    }
  }
  EXPECT_EQ(watch::checkPicture(watch::Pixels{40, 30, std::vector<std::uint32_t>(1200, 0)}, 97, 75).fault,
            "no picture");
}

// A blended view's base blurs the stamp's band into greys: its last row can
// run from dark to bright grey across the picture without being the ramp.
TEST(PictureCheck, ABandRowBlurredIntoGreysIsNoRamp) {
  const auto drawn = picture(97, 75);
  watch::Pixels shown = window(drawn, 97, 97, 75, [](int x, int y) { return std::pair{x, y}; });
  const int row = 30 + stamp::bandHeight(97) - 1;
  const std::uint32_t greys[] = {56, 56, 200, 200, 56, 120, 200, 56, 200, 90, 56, 200};
  for (int x = 0; x < 97; ++x) {
    const std::uint32_t g = x == 96 ? 200 : greys[x / 4 % std::size(greys)];
    shown.rgb[static_cast<std::size_t>(row) * shown.width + x + 20] = g << 16 | g << 8 | g;
  }
  const watch::PictureCheck check = watch::checkPicture(shown, 97, 75);
  EXPECT_EQ(check.fault, "");
  EXPECT_EQ(check.y, 30);
}

}  // namespace
