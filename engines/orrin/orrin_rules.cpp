#include "orrin_rules.h"

#include <strings.h>

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cerrno>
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

FocusRegion focusRegion(int coordinate, int x, int y, unsigned w, unsigned h, unsigned desktopWidth,
                        unsigned desktopHeight) {
  if (coordinate != VideoWindow) return {};
  if (w == 0 || h == 0) return {0, 0, 0, 0};
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  return {static_cast<float>(-x) / fw, static_cast<float>(-y) / fh, static_cast<float>(desktopWidth) / fw,
          static_cast<float>(desktopHeight) / fh};
}

namespace {

struct NameList {
  const char* const* names;
  int count;
};

NameList listOf(Names names) {
  static const char* const kFocusDisplay[] = {"None", "PartialZoom", "Bulgelens", "ImageCompound"};
  static const char* const kResolution[] = {"SQCIF",     "QCIF",      "CIF",       "160x120",  "320x240",  "360x240",
                                            "640x480",   "720x480",   "800x600",   "1024x768", "1280x1024",
                                            "1600x1200", "HDTV720P",  "HDTV1080I", "SDTV480P", "SDTV480I", "Through"};
  static const char* const kMask[] = {"Rectangle", "Oval", "Checkers"};
  static const char* const kBlending[] = {"Simple", "Blending"};
  static const char* const kCoordinate[] = {"DesktopWindow", "VideoWindow"};
  switch (names) {
    case Names::FocusDisplay: return {kFocusDisplay, 4};
    case Names::VideoResolution: return {kResolution, 17};
    case Names::MaskType: return {kMask, 3};
    case Names::BlendingType: return {kBlending, 2};
    case Names::Coordinate: return {kCoordinate, 2};
  }
  return {kFocusDisplay, 4};
}

}  // namespace

const char* nameOf(Names names, int value) {
  const NameList list = listOf(names);
  return value >= 0 && value < list.count ? list.names[value] : list.names[0];
}

bool valueOf(Names names, const char* text, int& value) {
  const NameList list = listOf(names);
  for (int i = 0; text && i < list.count; ++i) {
    if (strcasecmp(text, list.names[i]) == 0) {
      value = i;
      return true;
    }
  }
  return false;
}

bool parseBool(const char* text, bool& value) {
  if (text && strcasecmp(text, "true") == 0) {
    value = true;
    return true;
  }
  if (text && strcasecmp(text, "false") == 0) {
    value = false;
    return true;
  }
  return false;
}

namespace {

// A whole decimal number with blanks around it allowed, within [low, high].
bool parseWhole(const char* text, long long low, long long high, long long& n) {
  if (!text) return false;
  while (std::isspace(static_cast<unsigned char>(*text))) ++text;
  const char* digits = *text == '-' || *text == '+' ? text + 1 : text;
  if (!std::isdigit(static_cast<unsigned char>(*digits))) return false;
  char* end = nullptr;
  errno = 0;
  n = std::strtoll(text, &end, 10);
  while (std::isspace(static_cast<unsigned char>(*end))) ++end;
  return !*end && errno != ERANGE && n >= low && n <= high;
}

}  // namespace

bool parseInt(const char* text, int& value) {
  long long n = 0;
  if (!parseWhole(text, INT_MIN, INT_MAX, n)) return false;
  value = static_cast<int>(n);
  return true;
}

bool parseRate(const char* text, int& value) {
  long long n = 0;
  if (!parseWhole(text, INT_MIN, UINT_MAX, n)) return false;
  value = static_cast<int>(static_cast<unsigned>(n));
  return true;
}

koString rateText(int value) { return koString(std::to_string(static_cast<unsigned>(value)).c_str()); }

}  // namespace orrin
