// Every picture size a sender offers, shown in every focus display: the
// receiver's renderer shows the whole picture in order, never part of it
// pushed into a corner with its edges smeared over the rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "netns_test.h"
#include "pellam_testing.h"
#include "test_group.h"

using namespace pellamtest;

namespace {

constexpr std::uint8_t kMark = 0x80;  // the blue of every pixel of the sent picture

// Red tells the column and green the row, as a fraction of the picture
// (0 at the left and the top, 255 at the far side).
Picture fractions(int width, int height) {
  Picture p{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* c = &p.rgb[(static_cast<std::size_t>(y) * width + x) * 3];
      c[0] = static_cast<std::uint8_t>(x * 255 / (width - 1));
      c[1] = static_cast<std::uint8_t>(y * 255 / (height - 1));
      c[2] = kMark;
    }
  return p;
}

// Along one line of the shown picture (`channel` 0: a row, read by its
// red; 1: a column, read by its green) the fractions run from one side of
// the sent picture to the other, in order, and where the picture is
// `scaled` (not zoomed) each in its place; a pixel of something drawn over
// it (a pointer, the blended video) is left out. Empty when it holds.
std::string wholeLine(const Picture& shown, int channel, int at, bool scaled) {
  const int length = channel == 0 ? shown.width : shown.height;
  int valid = 0, first = -1, last = -1, highest = -1;
  for (int i = 0; i < length; ++i) {
    const std::uint8_t* p = channel == 0 ? shown.at(i, at) : shown.at(at, i);
    if (p[2] != kMark) continue;
    ++valid;
    const int v = p[channel];
    if (v + 3 < highest)
      return "steps back at " + std::to_string(i) + ": " + std::to_string(v) + " after " + std::to_string(highest);
    if (const int place = i * 255 / (length - 1); scaled && std::abs(v - place) > 8)
      return "at " + std::to_string(i) + " shows " + std::to_string(v) + ", not about " + std::to_string(place);
    highest = std::max(highest, v);
    if (first < 0) first = v;
    last = v;
  }
  if (valid * 10 < length * 9) return std::to_string(length - valid) + " of " + std::to_string(length) + " not picture";
  if (first > 13 || last < 242) return "spans only " + std::to_string(first) + " to " + std::to_string(last);
  return {};
}

std::string whole(const Picture& shown, bool scaled) {
  if (shown.empty()) return "no picture";
  // A quarter in from the top and the left: away from what is drawn at the
  // pointer in the middle.
  std::string row = wholeLine(shown, 0, shown.height / 4, scaled);
  if (!row.empty()) return "row: " + row;
  std::string column = wholeLine(shown, 1, shown.width / 4, scaled);
  return column.empty() ? column : "column: " + column;
}

struct Shown {
  int focusDisplay;
  int width, height;  // 0: the sent picture's
};

TEST(Layouts, EveryPictureSizeInEveryFocusDisplay) {
  SKIP_OUTSIDE_NETNS();
  ASSERT_TRUE(registerModules());
  const koString group = testGroup();
  ScriptedSender sender(group, 5);
  sender.setSub(Picture::solid(176, 144, 20, 40, 230));
  sender.setPointer(std::pair{0.5f, 0.5f});
  sender.start();
  Engine engine(testOptions(group));
  ASSERT_TRUE(engine.started());
  // The sizes of the sender's resolution menu, and sizes whose rows are
  // padded (widths no multiple of 4), as a camera or clip of another size gives.
  const std::pair<int, int> sizes[] = {{128, 96},   {176, 144},  {352, 288},   {160, 120},  {320, 240}, {360, 240},
                                       {640, 480},  {720, 480},  {800, 600},   {1024, 768}, {1280, 1024},
                                       {1600, 1200}, {1280, 720}, {1920, 1080}, {852, 480}, {401, 299},
                                       {1366, 768}, {157, 117}};
  // What status() asks for: the partial zoom at 176 x 144, the non-linear
  // zoom and the blend at 320 x 240.
  const Shown displays[] = {{0, 0, 0}, {1, 176, 144}, {2, 320, 240}, {3, 320, 240}};
  for (const auto& [w, h] : sizes) {
    sender.setMain(fractions(w, h));
    for (const Shown& d : displays) {
      const std::string row = std::to_string(w) + "x" + std::to_string(h) + "-focus" + std::to_string(d.focusDisplay);
      SCOPED_TRACE(row);
      const int width = d.width ? d.width : w, height = d.height ? d.height : h;
      // Only the non-linear zoom of a larger picture is not the picture scaled.
      const bool scaled = d.focusDisplay != 2 || (w <= width && h <= height);
      Heralda record = status(d.focusDisplay, group);
      record.bulgelensMaskWidth = 160;  // the sender's own mask: the whole of a 160 x 120 picture
      record.bulgelensMaskHeight = 120;
      sender.announce(record);
      Picture picture;
      const bool shown = waitFor(
          [&] {
            picture = currentPicture(*engine);
            return picture.width == width && picture.height == height && whole(picture, scaled).empty();
          },
          20s);
      if (!shown) savePicture(picture, "resolution_" + row);
      EXPECT_TRUE(shown) << picture.width << "x" << picture.height << ": " << whole(picture, scaled);
    }
  }
}

}  // namespace
