// The throughput meter's rate, on a clock the test steers: over the last
// intervals while a stream runs, 0 once it stopped, and anew when it resumes.
#include "zethroughputmeter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kSilence = zeThroughputMeter::kSilenceMs;

// Ten messages of 1000 units, one every 100 ms, from `start`.
std::vector<uint32_t> tenEvery100(uint32_t start) {
  std::vector<uint32_t> marks;
  for (uint32_t i = 0; i < 10; ++i) marks.push_back(start + i * 100);
  return marks;
}

std::vector<uint32_t> operator+(std::vector<uint32_t> a, const std::vector<uint32_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(ThroughputMeter, RateFallsToZeroOnceAStreamStopsAndStartsAnewWhenItResumes) {
  const struct {
    const char* name;
    std::vector<uint32_t> marks;  // each followed by 1000 units
    uint32_t read;                // when the rate is read
    float rate;                   // units per second
  } cases[] = {
      {"Running", tenEvery100(1000), 1950, 10000},
      {"SilentJustBelowTheLimit", tenEvery100(1000), 1900 + kSilence - 1, 10000},
      {"SilentForTheLimit", tenEvery100(1000), 1900 + kSilence, 0},
      {"SilentForAMinute", tenEvery100(1000), 1900 + 60'000, 0},
      // The silence is not taken into the rate of the stream that resumed.
      {"ResumedAfterASilence", tenEvery100(1000) + std::vector<uint32_t>{11900, 12000, 12100}, 12150, 10000},
      {"ResumedAfterAPauseBelowTheLimit", tenEvery100(1000) + std::vector<uint32_t>{1900 + kSilence - 100}, 1900 + kSilence,
       9000.0f / (800 + kSilence - 100) * 1000},
      {"AcrossTheClocksWrap", tenEvery100(0xFFFFFF00), 0xFFFFFF00 + 950, 10000},
      {"SilentAcrossTheClocksWrap", tenEvery100(0xFFFFFF00), 0xFFFFFF00 + 900 + kSilence, 0},
      {"NoIntervalClosed", {5000}, 5001, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    zeThroughputMeter meter;
    for (const uint32_t at : c.marks) {
      meter.mark(at);
      meter.add(1000, at);
    }
    EXPECT_NEAR(meter.getRate(c.read), c.rate, 1.0f);
  }
}


// A sender paced to `rate` bit/s: what its two meters are given, as the
// message sender gives it, for pictures of `bytes` made every `periodMs`;
// a picture that takes longer than the period is followed at once by the
// next. 1024-byte packets, one transmission.
struct PacedStream {
  uint32_t rate;      // bit/s
  uint32_t bytes;     // of a picture
  uint32_t periodMs;  // between pictures

  static constexpr uint32_t kPacket = 1024, kPayload = kPacket - 33, kWire = kPacket + 28, kHeaderWire = 64 + 28;

  uint32_t packets() const { return (bytes + kPayload - 1) / kPayload; }
  double wireBits() const { return (kHeaderWire + static_cast<double>(packets()) * kWire) * 8; }
  double millisecondsPerMessage() const { return std::max<double>(periodMs, wireBits() / rate * 1000); }
  // What the wire carries once the stream runs, bit/s and messages/s.
  double wireRate() const { return wireBits() / millisecondsPerMessage() * 1000; }
  double messageRate() const { return 1000 / millisecondsPerMessage(); }
};

// Runs `stream` for `span` ms from `start` on the meters' clock (the
// message then in progress cut short), reading both meters every 100 ms
// through `read` (ms since the start, bits/s, messages/s); the time of the
// last datagram.
template <class Read>
uint32_t run(const PacedStream& s, uint32_t start, double span, zeThroughputMeter& bytes,
             zeThroughputMeter& messages, Read read) {
  const auto clock = [start](double t) { return start + static_cast<uint32_t>(t); };
  double at = 0;  // the current message's start
  double nextRead = 0;
  uint32_t last = start;
  const auto readUntil = [&](double t) {
    for (; nextRead < t; nextRead += 100)
      read(nextRead, bytes.getRate(clock(nextRead)) * 8, messages.getRate(clock(nextRead)));
  };
  const double packetMs = double{PacedStream::kWire} * 8 / s.rate * 1000;
  while (at < span) {
    readUntil(at);
    last = clock(at);
    bytes.mark(last);
    messages.mark(last);
    bytes.add(PacedStream::kHeaderWire, last);
    double t = at + double{PacedStream::kHeaderWire} * 8 / s.rate * 1000;
    for (uint32_t i = 0; i < s.packets() && t < span; ++i, t += packetMs) {
      readUntil(t);
      last = clock(t);
      bytes.add(PacedStream::kWire, last);
      messages.flowed(last);
    }
    if (t >= span) break;
    messages.add(1, last);
    at += s.millisecondsPerMessage();
  }
  readUntil(span);
  return last;
}

// Every rate the menus offer, with the largest picture and the clock's sent
// uncompressed and with an encoded stream: the meters read what the wire
// carries while it flows (a picture that takes minutes too, from its
// first seconds on) and 0 within the silence after the last datagram.
TEST(ThroughputMeter, ReadsWhatFlowsAtEveryRateAndSizeThenZero) {
  const uint32_t rates[] = {102'400, 307'200, 1'048'576, 10'485'760, 31'457'280, 104'857'600, 1'073'741'824};
  const struct {
    const char* name;
    uint32_t bytes, periodMs;
  } pictures[] = {
      {"1920x1080 uncompressed", 1920 * 1080 * 3, 1000 / 30},
      {"the clock's 320x240 uncompressed", 320 * 240 * 3, 1000},
      {"encoded, 30 a second", 6000, 1000 / 30},
  };
  constexpr uint32_t kStart = 0xFFFF0000;  // the clock wraps while it runs
  for (const uint32_t rate : rates)
    for (const auto& p : pictures) {
      const PacedStream s{rate, p.bytes, p.periodMs};
      SCOPED_TRACE(testing::Message() << p.name << " at " << rate << " bit/s");
      // Two whole messages and a part of the third, at least 20 s.
      const double span = std::max(20'000.0, 2.5 * s.millisecondsPerMessage());
      zeThroughputMeter bytes, messages;
      int wrong = 0, read = 0;
      const uint32_t last = run(s, kStart, span, bytes, messages, [&](double at, float bits, float perSecond) {
        if (at < 2000) return;  // the first seconds of a stream
        ++read;
        wrong += std::abs(bits - s.wireRate()) > 0.1 * s.wireRate();
        // A message counts once it is whole: none until the first is.
        if (at >= s.millisecondsPerMessage() + 1000)
          wrong += std::abs(perSecond - s.messageRate()) > 0.1 * s.messageRate();
      });
      EXPECT_EQ(wrong, 0) << "of " << read << " readings";
      EXPECT_GT(bytes.getRate(last + kSilence - 1), 0.0f);
      EXPECT_EQ(bytes.getRate(last + kSilence), 0.0f);
      EXPECT_EQ(messages.getRate(last + kSilence), 0.0f);
    }
}

// A rate lowered under large pictures (the clock's, uncompressed, from
// 1 Mbit/s to 100 Kbit/s): once the first picture sent wholly at the new rate
// is out, the meter reads the new rate, not the pictures sent before.
TEST(ThroughputMeter, ReadsALoweredRateOnceAPictureWentAtIt) {
  constexpr uint32_t kBytes = 320 * 240 * 3;
  zeThroughputMeter meter;
  uint32_t at = 1000;
  const auto send = [&](uint32_t bitsPerSecond) {
    const uint32_t takesMs = static_cast<uint32_t>(uint64_t{kBytes} * 8 * 1000 / bitsPerSecond);
    meter.mark(at);
    for (uint32_t t = 0; t < takesMs; t += 100) meter.add(kBytes / (takesMs / 100 + 1), at + t);
    at += takesMs;
  };
  for (int i = 0; i < 9; ++i) send(1'048'576);
  send(102'400);  // the rate changed before this one
  send(102'400);
  meter.mark(at);
  const float bytesPerSecond = 102'400.0f / 8;
  EXPECT_NEAR(meter.getRate(at + 500), bytesPerSecond, 0.1f * bytesPerSecond);
}

// Whole messages a second, as the monitors show them: a stream slower than
// one a second reads 1 while it flows, not 0.
TEST(ThroughputMeter, WholeRateIsOneForAStreamSlowerThanOneASecond) {
  const struct {
    uint32_t everyMs;
    uint32_t whole;
  } cases[] = {{90, 11}, {400, 2}, {999, 1}, {7000, 1}, {516'000, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.everyMs);
    zeThroughputMeter meter;
    for (uint32_t i = 0; i < 3; ++i) {
      meter.mark(1000 + i * c.everyMs);
      for (uint32_t t = 0; t < c.everyMs; t += 1000) meter.flowed(1000 + i * c.everyMs + t);
      meter.add(1, 1000 + (i + 1) * c.everyMs - 1);
    }
    meter.mark(1000 + 3 * c.everyMs);
    EXPECT_EQ(meter.getWholeRate(1000 + 3 * c.everyMs + 1), c.whole);
    EXPECT_EQ(meter.getWholeRate(1000 + 3 * c.everyMs + kSilence), 0u);
  }
}

}  // namespace
