// The digital clock: its settings, its drawing and its frames in a graph.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "bitmap.h"
#include "clock_face.h"
#include "digital_clock_filter.h"
#include "memory_stream.h"
#include "source_run.h"

namespace {

using namespace ownvideo_testing;
using platform::com::MemoryStream;
using platform::text::Bitmap;
using platform::text::Colour;

ComPtr<CDigitalClockFilter> makeClock() {
  HRESULT hr = S_OK;
  // A failed construction fails the test, but the clock is still returned.
  auto clock = adopt(new CDigitalClockFilter(&hr));
  EXPECT_EQ(hr, S_OK);
  return clock;
}

std::string header(IvzDigitalClock* c) {
  char text[IvzDigitalClock::kTextBufferSize];
  // Filling the buffer with 'x' means the result only matches when the getter writes its own
  // terminator.
  std::memset(text, 'x', sizeof text);
  c->getHeaderString(text);
  return text;
}

TEST(DigitalClock, GettersAnswerWhatTheSettersStored) {
  auto clock = makeClock();
  // Negative and large codes come back exactly as given, and so do rates of 0 and 1000.
  for (int code : {0, 13, 16, -3, 40}) {
    clock->setOutputVideoResolution(code);
    int got = -99;
    clock->getOutputVideoResolution(&got);
    EXPECT_EQ(got, code);
  }
  for (int rate : {1, 30, 0, 1000}) {
    clock->setFrameRate(rate);
    int got = -1;
    clock->getFrameRate(&got);
    EXPECT_EQ(got, rate);
  }
  clock->setFontSize(72);
  int size = 0;
  clock->getFontSize(&size);
  EXPECT_EQ(size, 72);
  const unsigned char font[3] = {1, 2, 3}, back[3] = {250, 251, 252};
  clock->setFontColor(font);
  clock->setBackgroundColor(back);
  unsigned char got[3] = {};
  clock->getFontColor(got);
  EXPECT_EQ(0, std::memcmp(got, font, 3));
  clock->getBackgroundColor(got);
  EXPECT_EQ(0, std::memcmp(got, back, 3));

  clock->setHeaderString("Kestova");
  EXPECT_EQ(header(clock.get()), "Kestova");
  // A UTF-8 footer must come back byte for byte.
  clock->setFooterString("Varzel\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88");
  char footer[IvzDigitalClock::kTextBufferSize];
  clock->getFooterString(footer);
  EXPECT_STREQ(footer, "Varzel\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88");
  // A text longer than the buffer is kept cut, terminated inside it.
  const std::string longText(700, 'a');
  clock->setHeaderString(longText.c_str());
  // 700 characters come back as 511, which is the 512-byte buffer less its terminator.
  EXPECT_EQ(header(clock.get()), std::string(511, 'a'));
  // A null text clears the header rather than failing.
  clock->setHeaderString(nullptr);
  EXPECT_EQ(header(clock.get()), "");
}

TEST(DigitalClock, SettingsSurviveSavingAndAShortStreamChangesNothing) {
  auto clock = makeClock();
  clock->setOutputVideoResolution(1);
  clock->setFrameRate(5);
  clock->setFontSize(20);
  const unsigned char font[3] = {9, 8, 7};
  clock->setFontColor(font);
  clock->setHeaderString("head");
  clock->setFooterString("foot");
  auto stream = memoryStream();
  ASSERT_EQ(clock->Save(stream.get(), TRUE), S_OK);
  // The saved stream and the size GetSizeMax announces must match, so the settings take a fixed
  // size.
  EXPECT_EQ(stream->bytes().size(), 24u + CDigitalClockFilter::kSavedFieldsSize);
  ULARGE_INTEGER max{};
  clock->GetSizeMax(&max);
  EXPECT_EQ(max.QuadPart, 24u + CDigitalClockFilter::kSavedFieldsSize);

  auto copy = makeClock();
  auto in = memoryStream(stream->bytes());
  ASSERT_EQ(copy->Load(in.get()), S_OK);
  int value = 0;
  copy->getOutputVideoResolution(&value);
  EXPECT_EQ(value, 1);
  copy->getFrameRate(&value);
  EXPECT_EQ(value, 5);
  copy->getFontSize(&value);
  EXPECT_EQ(value, 20);
  unsigned char rgb[3] = {};
  copy->getFontColor(rgb);
  EXPECT_EQ(0, std::memcmp(rgb, font, 3));
  EXPECT_EQ(header(copy.get()), "head");

  // Dropping the final byte makes Load fail; even the frame rate, which comes second in the
  // layout, stays at its default, so no field is taken from a partial read.
  std::vector<std::uint8_t> cut = stream->bytes();
  cut.resize(cut.size() - 1);
  auto fresh = makeClock();
  auto shortStream = memoryStream(cut);
  EXPECT_NE(fresh->Load(shortStream.get()), S_OK);
  fresh->getFrameRate(&value);
  EXPECT_EQ(value, CDigitalClockFilter::kDefaultFrameRate);
}

// Rows from the top that hold a pixel of `c`.
std::vector<int> rowsWith(const Bitmap& b, Colour c) {
  // The break leaves each row at its first match, so the rows come out ascending with no
  // duplicates.
  std::vector<int> rows;
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x)
      if (b.pixel(x, y) == c) {
        rows.push_back(y);
        break;
      }
  return rows;
}

TEST(ClockFace, DrawsTheTimeBetweenHeaderAndFooter) {
  std::tm time{};
  time.tm_hour = 23;
  time.tm_min = 4;
  time.tm_sec = 5;
  EXPECT_EQ(ClockFace::timeText(time), "23:04:05");
  Bitmap frame(320, 240);
  ClockFaceSettings s;
  s.fontSize = 40;
  s.fontColour = {255, 255, 0};
  s.background = {0, 0, 200};
  ClockFace face;
  // Only where the rows fall is checked, not which digits are drawn.
  time.tm_hour = 12;
  face.draw(frame.view(), s, time);
  EXPECT_EQ(frame.pixel(0, 0), s.background);
  EXPECT_EQ(frame.pixel(319, 239), s.background);
  const auto timeOnly = rowsWith(frame, s.fontColour);
  // Without a usable font nothing is drawn in the font colour, and the test stops rather than
  // misreading the positions.
  ASSERT_FALSE(timeOnly.empty()) << "no font available to draw the time";
  // The time alone sits around the middle.
  EXPECT_GT(timeOnly.front(), 60);
  EXPECT_LT(timeOnly.back(), 180);

  s.header = "Kestova";
  s.footer = "Varzel";
  face.draw(frame.view(), s, std::tm{});
  const auto rows = rowsWith(frame, s.fontColour);
  // The bounds are 30 rows from each edge: 30 at the top and 240 - 30 = 210 at the bottom.
  EXPECT_LT(rows.front(), 30);   // the header at the top
  EXPECT_GT(rows.back(), 210);   // the footer at the bottom
}

TEST(DigitalClock, MakesFramesOfTheSetSizeAtTheSetRate) {
  auto clock = makeClock();
  clock->setOutputVideoResolution(3);  // 160 x 120
  clock->setFrameRate(20);
  const auto started = std::chrono::steady_clock::now();
  const SourceRun run = runSource(clock.get(), 6);
  const auto elapsed = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(run.width, 160);
  EXPECT_EQ(run.height, 120);
  ASSERT_GE(run.samples.size(), 6u);
  // Three bytes per RGB24 pixel: 160 * 120 * 3 = 57600.
  EXPECT_EQ(run.lastFrame.size(), 160u * 120u * 3u);
  for (std::size_t i = 0; i < run.samples.size(); ++i) {
    // At 20 frames per second a frame lasts 500000 units of 100 ns, which is 50 ms, and frame i
    // starts at i * 500000, so the times run from zero without gaps.
    EXPECT_EQ(run.samples[i].stop - run.samples[i].start, 500000) << i;
    EXPECT_EQ(run.samples[i].start, static_cast<REFERENCE_TIME>(i) * 500000) << i;
  }
  // Paced: six frames at 20 per second take at least five periods.
  EXPECT_GE(elapsed, std::chrono::milliseconds(250));
}

}  // namespace
