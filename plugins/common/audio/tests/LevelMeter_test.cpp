// The level meter: levels of known peaks, the formats it refuses, the windows
// that select or miss buffers, and what it keeps between pushes.
#include "LevelMeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int64_t kStart = 1'000'000'000;  // arrival of the buffer, 100 ns units
// 10,000 units of 100 ns are one millisecond, so at kRate one frame lasts kMs.
constexpr int64_t kMs = 10'000;
// At 1000 frames per second one frame plays for 1 ms.
constexpr DWORD kRate = 1000;

// A nonzero align overrides the natural one, so tests can build padded frames, such as mono 16-bit
// with align 4, or alignments smaller than a frame.
WAVEFORMATEX pcm(WORD bits, WORD channels, WORD align = 0) {
  if (align == 0) align = static_cast<WORD>(channels * (bits / 8));
  return WAVEFORMATEX{WAVE_FORMAT_PCM, channels, kRate, kRate * align, align, bits, 0};
}

// Interleaved sample values as bytes: 8-bit values as they stand, 16-bit
// values little-endian, padded to each frame's block alignment.
std::vector<BYTE> bytesOf(const WAVEFORMATEX& f, const std::vector<int>& samples) {
  std::vector<BYTE> out;
  const unsigned perFrame = f.nChannels;
  for (size_t i = 0; i < samples.size(); ++i) {
    const int v = samples[i];
    // 8-bit values go in as unsigned bytes, so 128 is the zero line; a 24-bit sample gets a zero
    // third byte, leaving its value in the low two bytes.
    out.push_back(static_cast<BYTE>(v & 0xFF));
    if (f.wBitsPerSample >= 16) out.push_back(static_cast<BYTE>((v >> 8) & 0xFF));
    if (f.wBitsPerSample == 24) out.push_back(0);
    // After each frame's last channel the bytes are padded to a multiple of nBlockAlign: with
    // pcm(16, 1, 4), the sample 16384 becomes 00 40 00 00.
    if ((i + 1) % perFrame == 0)
      while (out.size() % f.nBlockAlign != 0) out.push_back(0);
  }
  return out;
}

struct LevelCase {
  const char* what;
  WAVEFORMATEX format;
  std::vector<int> samples;  // interleaved
  int64_t from, to;          // window, relative to the arrival
  short left, right;
};

class LevelTable : public testing::TestWithParam<LevelCase> {};

TEST_P(LevelTable, Evaluate) {
  const LevelCase& c = GetParam();
  LevelMeter meter;
  meter.setFormat(c.format);
  std::vector<BYTE> bytes = bytesOf(c.format, c.samples);
  meter.push(bytes.data(), static_cast<uint32_t>(bytes.size()), kStart);
  // Both levels start at 1, a value no case expects, so a meter that leaves either one unwritten
  // fails the check.
  short levels[2] = {1, 1};
  meter.evaluate(levels, kStart + c.from, kStart + c.to);
  EXPECT_EQ(levels[0], c.left) << c.what;
  EXPECT_EQ(levels[1], c.right) << c.what;
}

const int64_t kAll = 100 * kMs;

// -10000 stands for silence and 16384, half of full scale, gives -602. In the window cases each
// frame lasts 1 ms from the arrival: a window from 2 ms reads frames 2 and 3, one ending at 2 ms
// reads frames 0 and 1, and one from 0.25 ms to 0.5 ms, inside frame 0, reads none.
INSTANTIATE_TEST_SUITE_P(
    LevelMeter, LevelTable,
    testing::Values(
        LevelCase{"16-bit full scale gives 0", pcm(16, 2), {0, 0, 32767, 0, 0, 0}, 0, kAll, 0, -10000},
        LevelCase{"16-bit 16384 gives -602", pcm(16, 2), {16384, 0}, 0, kAll, -602, -10000},
        LevelCase{"16-bit 1 gives -9030", pcm(16, 2), {0, 1}, 0, kAll, -10000, -9030},
        LevelCase{"16-bit -32768 gives 0", pcm(16, 2), {-32768, -16384}, 0, kAll, 0, -602},
        LevelCase{"8-bit 255 gives -6", pcm(8, 1), {128, 255, 128}, 0, kAll, -6, -10000},
        LevelCase{"8-bit 128 is silence", pcm(8, 1), {128, 128}, 0, kAll, -10000, -10000},
        LevelCase{"8-bit stereo 0 gives 0 right", pcm(8, 2), {128, 0}, 0, kAll, -10000, 0},
        LevelCase{"mono leaves the right channel silent", pcm(16, 1), {32767, 32767}, 0, kAll, 0, -10000},
        LevelCase{"16-bit silence", pcm(16, 2), {0, 0, 0, 0}, 0, kAll, -10000, -10000},
        LevelCase{"24-bit is not measured", pcm(24, 2), {32767, 32767}, 0, kAll, -10000, -10000},
        LevelCase{"6 channels are not measured", pcm(16, 6), {32767, 32767, 0, 0, 0, 0}, 0, kAll, -10000, -10000},
        LevelCase{"alignment below a frame is not measured", pcm(16, 2, 2), {32767, 32767}, 0, kAll, -10000, -10000},
        LevelCase{"padded frames are walked by alignment", pcm(16, 1, 4), {0, 0, 16384}, 0, kAll, -602, -10000},
        // The buffer of 4 frames plays from 0 to 4 ms.
        LevelCase{"window ending at the start misses", pcm(16, 1), {32767, 32767, 32767, 32767}, -kMs, 0, -10000, -10000},
        LevelCase{"window starting at the stop misses", pcm(16, 1), {32767, 32767, 32767, 32767}, 4 * kMs, 5 * kMs, -10000, -10000},
        LevelCase{"window before the buffer misses", pcm(16, 1), {32767}, -10 * kMs, -5 * kMs, -10000, -10000},
        LevelCase{"window after the buffer misses", pcm(16, 1), {32767}, 5 * kMs, 10 * kMs, -10000, -10000},
        LevelCase{"frames before the window are not read", pcm(16, 1), {32767, 32767, 1, 1}, 2 * kMs, kAll, -9030, -10000},
        LevelCase{"frames after the window are not read", pcm(16, 1), {1, 1, 32767, 32767}, 0, 2 * kMs, -9030, -10000},
        LevelCase{"window inside one frame reads nothing", pcm(16, 1), {32767, 32767}, kMs / 4, kMs / 2, -10000, -10000}));

// Times that fall exactly on a frame or a buffer's end, where a product in
// double precision lands one short: the meter counts them exactly.
TEST(LevelMeter, TimesOnAFrameBoundaryAreExact) {
  const WAVEFORMATEX mono48k{WAVE_FORMAT_PCM, 1, 48000, 96000, 2, 16, 0};
  const WAVEFORMATEX stereo48k{WAVE_FORMAT_PCM, 2, 48000, 192000, 4, 16, 0};
  struct Case {
    const char* what;
    WAVEFORMATEX format;
    std::vector<int> samples;
    int64_t from, to;
    short left;
  } cases[] = {
      // 20.8125 ms at 48 kHz is 999 frames: frames 0..998 are in the window.
      {"window ending 20.8125 ms in reads frame 998", mono48k, [] {
         // Only frame 998 is loud, and 208125 × 48000 / 10,000,000 is exactly 999, so a frame
         // count that came out as 998 would leave the loud frame out and read -10000.
         std::vector<int> v(1000, 0);
         v[998] = 32767;
         return v;
       }(), 0, 208125, 0},
      // 129 frames (516 bytes) at 192000 bytes/s play for 26875 units.
      {"buffer of 516 bytes at 192000 bytes/s lasts 26875 units", stereo48k, std::vector<int>(258, 32767), 26874,
       kAll, 0},
  };
  // In the second case 516 × 10,000,000 / 192000 is exactly 26875, so a window starting at 26874
  // still meets the buffer's last frame; a duration one unit short would miss it and read silence.
  for (const Case& c : cases) {
    LevelMeter meter;
    meter.setFormat(c.format);
    const std::vector<BYTE> bytes = bytesOf(c.format, c.samples);
    meter.push(bytes.data(), static_cast<uint32_t>(bytes.size()), kStart);
    short levels[2];
    meter.evaluate(levels, kStart + c.from, kStart + c.to);
    EXPECT_EQ(levels[0], c.left) << c.what;
  }
}

// Every peak a sample can give: the level is -9632 + trunc(2000 log10(peak *
// 65536)), and lies far enough from a whole number that no rounding in its
// evaluation can change it.
TEST(LevelMeter, LevelOfEveryMagnitudeIsExact) {
  // Peaks are scaled as float: 16-bit magnitudes by 1/32767, 8-bit by 1/128. The value must first
  // sit more than 1e-6 from a whole number, so rounding cannot move the trunc; magnitude 16384
  // gives 2000 log10(32769) ≈ 9030.9, truncated to 9030, level -602.
  auto expect = [](float peak, short level, unsigned magnitude) {
    const long double value = 2000.0L * std::log10(static_cast<long double>(peak) * 65536.0L);
    ASSERT_GT(std::fabs(value - std::round(value)), 1e-6L) << magnitude;
    ASSERT_EQ(level, -9632 + static_cast<int>(std::trunc(value))) << magnitude;
  };
  // Zero magnitude has no logarithm and maps to the silence level for both widths.
  EXPECT_EQ(LevelMeter::levelOf16(0), -10000);
  EXPECT_EQ(LevelMeter::levelOf8(0), -10000);
  // 16-bit runs to 32768, the magnitude of -32768, and 8-bit to 128, the magnitude of byte 0 about
  // the 128 midline.
  for (unsigned m = 1; m <= 32768; ++m) expect(static_cast<float>(m) * (1.0f / 32767.0f), LevelMeter::levelOf16(m), m);
  for (unsigned m = 1; m <= 128; ++m) expect(static_cast<float>(m) * 0.0078125f, LevelMeter::levelOf8(m), m);
  EXPECT_EQ(LevelMeter::levelOf16(32767), 0);
  EXPECT_EQ(LevelMeter::levelOf16(16384), -602);
  EXPECT_EQ(LevelMeter::levelOf16(1), -9030);
  EXPECT_EQ(LevelMeter::levelOf8(127), -6);
}

WAVEFORMATEX stereo16() { return pcm(16, 2); }

// The bytes are always stereo 16-bit, so the meter must be set to stereo16() for them to be read
// as meant.
void pushFrames(LevelMeter& meter, const std::vector<int>& samples, int64_t start) {
  const std::vector<BYTE> bytes = bytesOf(stereo16(), samples);
  meter.push(bytes.data(), static_cast<uint32_t>(bytes.size()), start);
}

short leftLevel(const LevelMeter& meter, int64_t from, int64_t to) {
  short levels[2];
  meter.evaluate(levels, from, to);
  return levels[0];
}

TEST(LevelMeter, NewMeterIsSilentWithZeroFormat) {
  LevelMeter meter;
  EXPECT_EQ(leftLevel(meter, 0, INT64_MAX), -10000);
  EXPECT_EQ(meter.getChannels(), 0);
  EXPECT_EQ(meter.getBitsPerSample(), 0);
  EXPECT_EQ(meter.getSamplesPerSec(), 0u);
}

// kBlockCount buffers 1 ms apart fill the ring with the loud one still in it; the next push evicts
// it, leaving only peaks of 1, which read -9030.
TEST(LevelMeter, EleventhPushDropsTheFirstBuffer) {
  LevelMeter meter;
  meter.setFormat(stereo16());
  pushFrames(meter, {32767, 0}, kStart);
  for (int i = 1; i < LevelMeter::kBlockCount; ++i) pushFrames(meter, {1, 0}, kStart + i * kMs);
  EXPECT_EQ(leftLevel(meter, 0, INT64_MAX), 0);
  pushFrames(meter, {1, 0}, kStart + 10 * kMs);
  EXPECT_EQ(leftLevel(meter, 0, INT64_MAX), -9030);
}

TEST(LevelMeter, NoByteRateStoresNothing) {
  LevelMeter meter;
  WAVEFORMATEX format = stereo16();
  // With a zero byte rate, push stores nothing, so even full scale reads as silence.
  format.nAvgBytesPerSec = 0;
  meter.setFormat(format);
  pushFrames(meter, {32767, 32767}, kStart);
  EXPECT_EQ(leftLevel(meter, 0, INT64_MAX), -10000);
  // Nor before any format was set.
  LevelMeter fresh;
  // Bytes pushed before any format are not kept for a format set afterwards.
  pushFrames(fresh, {32767, 32767}, kStart);
  fresh.setFormat(stereo16());
  EXPECT_EQ(leftLevel(fresh, 0, INT64_MAX), -10000);
}

TEST(LevelMeter, FormatChangeEmptiesTheRingAndSameFormatKeepsIt) {
  LevelMeter meter;
  meter.setFormat(stereo16());
  pushFrames(meter, {32767, 0}, kStart);
  // Setting the same format again keeps the stored buffer, so the level stays 0; changing the rate
  // to 2000 Hz, with 8000 bytes per second in 4-byte frames, empties the ring.
  meter.setFormat(stereo16());
  EXPECT_EQ(leftLevel(meter, 0, INT64_MAX), 0);
  WAVEFORMATEX other = stereo16();
  other.nSamplesPerSec = 2000;
  other.nAvgBytesPerSec = 8000;
  meter.setFormat(other);
  EXPECT_EQ(leftLevel(meter, 0, INT64_MAX), -10000);
}

TEST(LevelMeter, ShortFormatBlockIsReadOnlyAsFarAsItGoes) {
  const WAVEFORMATEX full = stereo16();
  BYTE block[sizeof full];
  std::memcpy(block, &full, sizeof full);
  LevelMeter meter;
  // 14 bytes: everything up to the block alignment, no bits per sample.
  meter.setFormat(block, 14);
  // Fourteen bytes reach through nBlockAlign (2 + 2 + 4 + 4 + 2), so channels and rate are read
  // but bits stay 0, and with 0 bits nothing is measured.
  EXPECT_EQ(meter.getChannels(), 2);
  EXPECT_EQ(meter.getSamplesPerSec(), kRate);
  EXPECT_EQ(meter.getBitsPerSample(), 0);
  pushFrames(meter, {32767, 32767}, kStart);
  EXPECT_EQ(leftLevel(meter, 0, INT64_MAX), -10000);
  meter.setFormat(nullptr, 0);
  EXPECT_EQ(meter.getChannels(), 0);
}

TEST(LevelMeter, BuffersOfChangingSizesAreKeptWhole) {
  LevelMeter meter;
  meter.setFormat(stereo16());
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < LevelMeter::kBlockCount; ++i) {
      // Buffers hold from 1 to 13 frames as (i·7 + round) mod 13 + 1 varies, and the loud sample
      // sits only in each buffer's last frame, so -602 shows that last frames are read as buffer
      // sizes change.
      std::vector<int> samples(2 * (1 + (i * 7 + round) % 13), 0);
      samples[samples.size() - 2] = 16384;
      pushFrames(meter, samples, kStart + (round * 10 + i) * kMs);
    }
    EXPECT_EQ(leftLevel(meter, 0, INT64_MAX), -602);
  }
}

}  // namespace
