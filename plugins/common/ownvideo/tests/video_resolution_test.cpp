/*
 * Checks the size table of the resolution codes, the RGB24 type built by makeRgb24VideoType, and
 * how fitText and copyText cut text to fixed buffers.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "text_setting.h"
#include "video_resolution.h"

namespace {

TEST(VideoResolution, SizesOfTheCodes) {
  struct Row {
    int code, width, height;
  } rows[] = {{0, 128, 96}, {1, 176, 144}, {4, 320, 240}, {12, 1280, 720}, {13, 1920, 1080}, {15, 852, 480}};
  for (const Row& r : rows) {
    int w = 0, h = 0;
    EXPECT_TRUE(videoResolutionSize(r.code, &w, &h)) << r.code;
    EXPECT_EQ(w, r.width) << r.code;
    EXPECT_EQ(h, r.height) << r.code;
  }
  // Out-of-range codes, including 16 (which keeps the input's size), return false and set both
  // outputs to zero.
  for (int code : {-1, kVideoResolutionThrough, 99}) {
    int w = 1, h = 1;
    EXPECT_FALSE(videoResolutionSize(code, &w, &h)) << code;
    EXPECT_EQ(w + h, 0);
  }
}

TEST(VideoResolution, Rgb24TypeDescribesTheFrame) {
  CMediaType mt;
  ASSERT_EQ(makeRgb24VideoType(&mt, 176, 144, 25), S_OK);
  ASSERT_GE(mt.cbFormat, sizeof(VIDEOINFOHEADER));
  VIDEOINFOHEADER vih;
  std::memcpy(&vih, mt.pbFormat, sizeof vih);
  EXPECT_EQ(vih.bmiHeader.biWidth, 176);
  EXPECT_EQ(vih.bmiHeader.biHeight, 144);
  // 25 fps gives 10,000,000 / 25 = 400,000 units of 100 ns, and 176 * 3 = 528-byte rows are
  // already 4-byte aligned.
  EXPECT_EQ(vih.AvgTimePerFrame, 400000);
  EXPECT_EQ(mt.GetSampleSize(), 176u * 3u * 144u);
  EXPECT_TRUE(mt.subtype == MEDIASUBTYPE_RGB24);
}

TEST(TextSetting, KeepsWhatTheBufferHoldsWithoutSplittingACharacter) {
  EXPECT_EQ(fitText(nullptr, 8), "");
  EXPECT_EQ(fitText("short", 8), "short");
  // A buffer of 8 holds 7 bytes plus the terminator, so the eighth character is dropped.
  EXPECT_EQ(fitText("exactly7", 8), "exactly");
  // "aaaaaa" then a three-byte character straddling the limit of 7 bytes.
  EXPECT_EQ(fitText("aaaaaa\xE3\x81\x82", 8), "aaaaaa");
  // Here the three-byte character ends exactly at byte 7, so it is kept and only "z" is dropped.
  EXPECT_EQ(fitText("aaaa\xE3\x81\x82z", 8), "aaaa\xE3\x81\x82");
  char buffer[4];
  // Four bytes hold "lon" and the terminator.
  copyText("longer", buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "lon");
}

}  // namespace
