#include "picture_check.h"

#include <algorithm>
#include <cstdlib>

#include "stamp_code.h"

namespace watch {
namespace {

constexpr int kGreyTolerance = 14;  // what scaling and coding leave of a grey

struct Rgb {
  int r, g, b;
};

Rgb rgbOf(std::uint32_t p) { return {static_cast<int>(p >> 16 & 0xFF), static_cast<int>(p >> 8 & 0xFF), static_cast<int>(p & 0xFF)}; }

bool isGrey(const Rgb& c, int spread = 12) {
  return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) <= spread;
}

// A pixel of the grey ramp (64 to 191, give or take what coding leaves).
bool isRamp(const Rgb& c) { return isGrey(c) && c.g >= 52 && c.g <= 204; }

bool isSquare(const Rgb& c) { return c.b >= 150 && c.g >= 40 && c.g <= 130 && c.r <= 100; }

// The picture's pixel at (x, y) of column grey `grey`: the ramp there, or the square.
bool inPicture(const Pixels& shown, int x, int y, int grey) {
  const Rgb c = rgbOf(shown.at(x, y));
  return isSquare(c) || (isRamp(c) && std::abs(c.g - grey) <= kGreyTolerance);
}

// A row of the stamp's band: black and white cells across it.
bool isBandRow(const Pixels& shown, int y, int left, int right) {
  int dark = 0, bright = 0;
  for (int x = left; x <= right; ++x) {
    const Rgb c = rgbOf(shown.at(x, y));
    if (!isGrey(c, 24)) continue;
    dark += c.g < 60;
    bright += c.g > 195;
  }
  return dark >= 4 && bright >= 4;
}

// Whether the greys from `left` to `right` of row `y` rise evenly from one
// end to the other, as the ramp does (a band row blurred into greys does not).
bool risesEvenly(const Pixels& shown, int y, int left, int right) {
  const int from = rgbOf(shown.at(left, y)).g, to = rgbOf(shown.at(right, y)).g;
  int astray = 0;
  for (int x = left; x <= right; ++x)
    astray += std::abs(rgbOf(shown.at(x, y)).g - (from + (to - from) * (x - left) / std::max(1, right - left))) >
              2 * kGreyTolerance;
  return astray * 8 <= right - left + 1;
}

// The longest run of ramp pixels in any row that starts near grey 64 and
// ends near grey 192, rising evenly: the row's picture from its left to its
// right column.
bool findRampRow(const Pixels& shown, int& row, int& left, int& right) {
  int best = 0;
  for (int y = 0; y < shown.height; ++y) {
    int x = 0;
    while (x < shown.width) {
      if (!isRamp(rgbOf(shown.at(x, y)))) {
        ++x;
        continue;
      }
      int start = x;
      while (x < shown.width && isRamp(rgbOf(shown.at(x, y)))) ++x;
      int end = x - 1;
      // Trimmed to the ramp's ends: a plain grey beside the picture is no part of it.
      while (start < end && rgbOf(shown.at(start, y)).g > 64 + 2 * kGreyTolerance) ++start;
      while (end > start && rgbOf(shown.at(end, y)).g < 191 - 2 * kGreyTolerance) --end;
      if (end - start + 1 > best && rgbOf(shown.at(end, y)).g - rgbOf(shown.at(start, y)).g >= 64 &&
          risesEvenly(shown, y, start, end)) {
        best = end - start + 1;
        row = y;
        left = start;
        right = end;
      }
    }
  }
  return best >= 8;
}

// The rows of column `x` that hold the picture's ramp and square, from `row` up and down.
std::pair<int, int> columnExtent(const Pixels& shown, int x, int row) {
  const int grey = rgbOf(shown.at(x, row)).g;
  int top = row, bottom = row;
  while (top > 0 && inPicture(shown, x, top - 1, grey)) --top;
  while (bottom + 1 < shown.height && inPicture(shown, x, bottom + 1, grey)) ++bottom;
  return {top, bottom};
}

}  // namespace

PictureCheck checkPicture(const Pixels& shown, int sourceWidth, int sourceHeight) {
  PictureCheck check;
  int row = 0, left = 0, right = 0;
  if (shown.width <= 0 || shown.height <= 0 || !findRampRow(shown, row, left, right)) {
    check.fault = "no picture";
    return check;
  }
  const int width = right - left + 1;
  // Two columns clear of the band's and the square's edges; a sheared picture
  // ends at other rows in each.
  const auto [topA, bottomA] = columnExtent(shown, left + width / 8, row);
  const auto [topB, bottomB] = columnExtent(shown, left + 7 * width / 8, row);
  int top = std::min(topA, topB);
  const int bottom = std::max(bottomA, bottomB);
  const int band = stamp::bandHeight(width);
  for (int y = top - 1; y >= 0 && top - y <= band + 2 && isBandRow(shown, y, left, right); --y) top = y;
  check.x = left;
  check.y = top;
  check.width = width;
  check.height = bottom - top + 1;

  // The grey in its place along rows between the band and the square.
  for (int y = check.y + band + 1; y < check.y + check.height / 2 - 1; y += std::max(1, check.height / 12))
    for (int x = left; x <= right; x += std::max(1, width / 48)) {
      ++check.sampled;
      const Rgb c = rgbOf(shown.at(x, y));
      const int expected = 64 + 128 * (x - left) / width;
      check.misplaced += !isGrey(c) || std::abs(c.g - expected) > kGreyTolerance;
    }

  // The square: the blue pixels' box in the picture's lower half.
  int squareLeft = right + 1, squareRight = -1, squareTop = bottom + 1, squareBottom = -1;
  for (int y = check.y + check.height / 2 - 1; y <= bottom; ++y)
    for (int x = left; x <= right; ++x)
      if (isSquare(rgbOf(shown.at(x, y)))) {
        squareLeft = std::min(squareLeft, x), squareRight = std::max(squareRight, x);
        squareTop = std::min(squareTop, y), squareBottom = std::max(squareBottom, y);
      }
  const int squareWidth = squareRight - squareLeft + 1, squareHeight = squareBottom - squareTop + 1;
  if (squareRight >= 0) check.squareAspect = static_cast<double>(squareWidth) / squareHeight;

  const auto size = [](int w, int h) { return std::to_string(w) + "x" + std::to_string(h); };
  if (std::abs(check.width - sourceWidth) > 1 || std::abs(check.height - sourceHeight) > 1)
    check.fault = "shown at " + size(check.width, check.height) + ", not " + size(sourceWidth, sourceHeight);
  else if (std::abs(topA - topB) > 2 || std::abs(bottomA - bottomB) > 2)
    check.fault = "sheared: its columns end at other rows";
  else if (check.sampled == 0 || check.misplaced * 6 > check.sampled)
    check.fault = "grey out of place: " + std::to_string(check.misplaced) + " of " + std::to_string(check.sampled);
  else if (squareRight < 0)
    check.fault = "no square";
  else if (std::abs(squareWidth - squareHeight) > std::max(2, squareHeight / 10))
    check.fault = "the square shows " + size(squareWidth, squareHeight);
  return check;
}

}  // namespace watch
