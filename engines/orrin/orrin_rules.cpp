#include "orrin_rules.h"

#include <cmath>
#include <cstring>

namespace orrin {

CaptionUserData captionUserData(bool captionOn, const koString& caption) {
  CaptionUserData block{};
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

int chooseAudioRenderer(const std::vector<std::string>& names) {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == "Default Sound Output") return static_cast<int>(i);
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i].rfind("Default", 0) != 0 && names[i].rfind("Direct", 0) != 0) return static_cast<int>(i);
  return static_cast<int>(names.size()) - 1;
}

void frameSize(int code, unsigned& width, unsigned& height) {
  static const unsigned kSizes[16][2] = {{128, 96},   {176, 144},  {352, 288},   {160, 120},
                                         {320, 240},  {360, 240},  {640, 480},   {720, 480},
                                         {800, 600},  {1024, 768}, {1280, 1024}, {1600, 1200},
                                         {1280, 720}, {1920, 1080}, {852, 480},  {852, 480}};
  if (code < 0 || code >= 16) {
    width = height = 10;
    return;
  }
  width = kSizes[code][0];
  height = kSizes[code][1];
}

WindowPlacement videoWindowPlacement(int policy, bool keepAspect, unsigned ownerWidth, unsigned ownerHeight,
                                     unsigned videoWidth, unsigned videoHeight) {
  WindowPlacement p;
  if (policy == OriginalSize) {
    if (videoWidth == 0 || videoHeight == 0) return p;
    p.x = ownerWidth < videoWidth ? 0 : static_cast<int>((ownerWidth - videoWidth) / 2);
    p.y = ownerHeight < videoHeight ? 0 : static_cast<int>((ownerHeight - videoHeight) / 2);
    p.width = videoWidth;
    p.height = videoHeight;
    return p;
  }
  if (policy != FitToWindow) return p;
  if (!keepAspect) {
    p.width = ownerWidth;
    p.height = ownerHeight;
    return p;
  }
  if (videoHeight == 0 || ownerHeight == 0) return p;
  const double aspect = static_cast<double>(videoWidth) / videoHeight;
  if (static_cast<double>(ownerWidth) / ownerHeight < aspect) {
    p.width = ownerWidth;
    p.height = static_cast<unsigned>(std::trunc(ownerWidth / aspect));
    p.y = static_cast<int>((ownerHeight - p.height) / 2);
  } else {
    p.height = ownerHeight;
    p.width = static_cast<unsigned>(std::trunc(ownerHeight * aspect));
    p.x = static_cast<int>((ownerWidth - p.width) / 2);
  }
  return p;
}

FocusRegion focusRegion(int coordinate, int x, int y, unsigned w, unsigned h, unsigned desktopWidth,
                        unsigned desktopHeight) {
  if (coordinate != VideoWindow) return {};
  if (w == 0 || h == 0) return {0, 0, 0, 0};
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  return {static_cast<float>(-x) / fw, static_cast<float>(-y) / fh, static_cast<float>(desktopWidth) / fw,
          static_cast<float>(desktopHeight) / fh};
}

}  // namespace orrin
