/*
 * Helpers for captions, frame sizes and a focus region. A caption is packed into a fixed,
 * zero-padded byte block. A size code indexes a 16-entry width and height table, read forwards by
 * frameSize and searched backwards by nearestResolution. A window rectangle is turned into a
 * region measured in window-size units. The functions share only the read-only table and need no
 * call order.
 */
#include "orrin_rules.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace orrin {

CaptionUserData captionUserData(bool captionOn, const koString& caption) {
  CaptionUserData block{};
  // When the caption is off or empty, the block comes back all zero, and bytes past any copied
  // text also stay zero.
  if (!captionOn || caption.isEmpty()) return block;
  const char* text = caption.c_str();
  std::size_t n = std::strlen(text);
  if (n > kCaptionBytes) {
    n = kCaptionBytes;
    // Back to the first byte of the character the cut falls into.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  }
  std::memcpy(block.data(), text, n);
  return block;
}

// An empty caption is accepted; otherwise any CR or LF in it rejects the caption.
bool takesCaption(const koString& caption) { return caption.isEmpty() || !std::strpbrk(caption.c_str(), "\r\n"); }

namespace {

constexpr int kSizes[16][2] = {{128, 96},   {176, 144},  {352, 288},   {160, 120},  {320, 240}, {360, 240},
                               {640, 480},  {720, 480},  {800, 600},   {1024, 768}, {1280, 1024},
                               {1600, 1200}, {1280, 720}, {1920, 1080}, {852, 480},  {852, 480}};

}  // namespace

void frameSize(int code, unsigned& width, unsigned& height) {
  if (code < 0 || code >= 16) {
    // A code outside 0 to 15 gives a 10 by 10 size instead of reading past the table.
    width = height = 10;
    return;
  }
  width = static_cast<unsigned>(kSizes[code][0]);
  height = static_cast<unsigned>(kSizes[code][1]);
}

int nearestResolution(int width, int height) {
  int nearest = 0;
  long long best = -1;
  for (int code = 0; code < 16; ++code) {
    // The distance is the sum of the width and height differences, widened to long long before
    // subtracting.
    const long long distance = std::llabs(static_cast<long long>(kSizes[code][0]) - width) +
                               std::llabs(static_cast<long long>(kSizes[code][1]) - height);
    // Because the test is strict, ties keep the lower code, so 852 by 480 gives 14, never 15.
    if (best < 0 || distance < best) best = distance, nearest = code;
  }
  return nearest;
}

FocusRegion focusRegion(int coordinate, int x, int y, unsigned w, unsigned h, unsigned desktopWidth,
                        unsigned desktopHeight) {
  if (coordinate != VideoWindow) return {};
  // No window to point at yet: every position lies off the picture, which
  // leaves the focus region where it was.
  if (w == 0 || h == 0) return {-1, -1, 0, 0};
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  // The origin is the negated window offset divided by the window size, so x=100 and w=200 give
  // -0.5; the desktop size is scaled the same way.
  return {static_cast<float>(-x) / fw, static_cast<float>(-y) / fh, static_cast<float>(desktopWidth) / fw,
          static_cast<float>(desktopHeight) / fh};
}

}  // namespace orrin
