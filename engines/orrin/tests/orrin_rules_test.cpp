// The engine's pure rules by table: the caption block, the audio renderer,
// the focus frame sizes, the video window and the pointer capture region.
#include <gtest/gtest.h>

#include <string>

#include "orrin_rules.h"

using namespace orrin;

namespace {

std::string blockText(const CaptionUserData& block) {
  return std::string(reinterpret_cast<const char*>(block.data()));
}

TEST(OrrinCaption, UserDataBlock) {
  const std::string seventy(70, 'x');
  const struct {
    const char* what;
    bool on;
    std::string caption;
    std::string expected;  // the text before the first zero byte
  } cases[] = {
      {"a short caption, padded with zeros", true, "Hello", "Hello"},
      {"70 bytes: the first 62", true, seventy, std::string(62, 'x')},
      {"switched off: all zeros", false, "Hello", ""},
      {"on but empty: all zeros", true, "", ""},
      // 61 ASCII bytes and a 3-byte character: cutting at 62 would split
      // it, so the block ends before it.
      {"cut at a character boundary", true, std::string(61, 'a') + "\xE3\x81\x82" + "b", std::string(61, 'a')},
      {"a character ending at byte 62 stays", true, std::string(59, 'a') + "\xE3\x81\x82" + "b",
       std::string(59, 'a') + "\xE3\x81\x82"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const CaptionUserData block = captionUserData(c.on, c.caption.c_str());
    EXPECT_EQ(blockText(block), c.expected);
    for (std::size_t i = c.expected.size(); i < block.size(); ++i) ASSERT_EQ(block[i], 0) << "byte " << i;
  }
}

TEST(OrrinFocusFrame, SizeOfEachCode) {
  const struct {
    int code;
    unsigned width, height;
  } cases[] = {{0, 128, 96},    {1, 176, 144},   {3, 160, 120},   {4, 320, 240},  {6, 640, 480},
               {12, 1280, 720}, {13, 1920, 1080}, {15, 852, 480},  {16, 10, 10},   {-1, 10, 10}, {99, 10, 10}};
  for (const auto& c : cases) {
    unsigned w = 0, h = 0;
    frameSize(c.code, w, h);
    EXPECT_EQ(w, c.width) << c.code;
    EXPECT_EQ(h, c.height) << c.code;
  }
}

// How the status record names a size in no entry of the table for viewers
// that know only the table: the entry nearest to it.
TEST(OrrinStatus, NearestResolutionOfASize) {
  const struct {
    int width, height, code;
  } cases[] = {{128, 96, 0},     {852, 480, 14},    {848, 480, 14},  {400, 300, 2},   {401, 299, 2},
               {960, 540, 14},   {1280, 800, 12},   {1366, 768, 12}, {3840, 2160, 13}, {97, 75, 0},
               {1, 1, 0},        {1600, 1300, 11}};
  for (const auto& c : cases) EXPECT_EQ(nearestResolution(c.width, c.height), c.code) << c.width << "x" << c.height;
}

TEST(OrrinFocusRegion, DesktopRelativeToTheVideoWindow) {
  const struct {
    const char* what;
    int coordinate;
    int x, y;
    unsigned w, h, dw, dh;
    FocusRegion expected;
  } cases[] = {
      {"window at (100, 50) of 320 x 240 on 1280 x 960", VideoWindow, 100, 50, 320, 240, 1280, 960,
       {-100.0f / 320, -50.0f / 240, 4.0f, 4.0f}},
      {"window partly off the desktop", VideoWindow, -32, -24, 320, 240, 640, 480, {0.1f, 0.1f, 2.0f, 2.0f}},
      {"desktop coordinate: the whole desktop", DesktopWindow, 100, 50, 320, 240, 1280, 960, {0, 0, 1, 1}},
      // No division by zero, and no position on the picture (which would
      // move the focus region to its top-left corner).
      {"a window without width: off the picture", VideoWindow, 10, 10, 0, 240, 1280, 960, {-1, -1, 0, 0}},
      {"a window without height", VideoWindow, 10, 10, 320, 0, 1280, 960, {-1, -1, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const FocusRegion r = focusRegion(c.coordinate, c.x, c.y, c.w, c.h, c.dw, c.dh);
    EXPECT_FLOAT_EQ(r.originX, c.expected.originX);
    EXPECT_FLOAT_EQ(r.originY, c.expected.originY);
    EXPECT_FLOAT_EQ(r.width, c.expected.width);
    EXPECT_FLOAT_EQ(r.height, c.expected.height);
  }
}

}  // namespace
