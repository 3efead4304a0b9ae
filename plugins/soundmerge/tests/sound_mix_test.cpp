// The mixer's arithmetic: sums and saturation per sample width, and the hold time.
#include "sound_mix.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace soundmerge;

// One 8-bit sample from the main and the queued track, and the expected mixed result.
struct Mix8Case {
  uint8_t main, queued, mixed;
};

// Traced: each sample counts relative to 127, so 128+128 gives 1+1+127 = 129. 200+200 gives
// 73+73+127 = 273, clamped to 255. 10+20 gives -117-107+127 = -97, clamped to 0.
TEST(SoundMix, EightBitAddsAroundAnOffsetOf127) {
  const Mix8Case cases[] = {
      {200, 200, 255},  // saturates high
      {10, 20, 0},      // saturates low
      {128, 128, 129},  // the offset is 127, not 128
      {127, 100, 100},  // 127 adds nothing
      {0, 127, 0},
      {255, 127, 255},
  };
  for (const Mix8Case& c : cases) {
    uint8_t main = c.main;
    // Mixes one byte in place: the result replaces main.
    mixPcm(8, &main, &c.queued, 1);
    EXPECT_EQ(main, c.mixed) << int{c.main} << " + " << int{c.queued};
  }
}

// Each value becomes two bytes, low byte first; the mask keeps two's complement, so -1 gives FF
// FF.
std::vector<uint8_t> le16(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (int v : values) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  }
  return out;
}

TEST(SoundMix, SixteenBitAddsAndSaturates) {
  std::vector<uint8_t> main = le16({30000, -30000, 1000, -1, 32767, -32768});
  const std::vector<uint8_t> queued = le16({10000, -10000, -3000, 1, -1, 32767});
  // The length is in bytes: 12 for six samples.
  mixPcm(16, main.data(), queued.data(), static_cast<uint32_t>(main.size()));
  // 30000+10000 = 40000 clamps to 32767, -40000 clamps to -32768, 32767-1 = 32766.
  EXPECT_EQ(main, le16({32767, -32768, -2000, 0, 32766, -1}));
}

TEST(SoundMix, OddTrailingByteAndOtherWidthsStayUnchanged) {
  std::vector<uint8_t> main = {0x10, 0x00, 0x7F};
  const std::vector<uint8_t> queued = {0x01, 0x00, 0x7F};
  // Three bytes hold one full sample, 0x0010+0x0001 = 0x0011; the lone third byte is left as it
  // was.
  mixPcm16(main.data(), queued.data(), 3);
  EXPECT_EQ(main, (std::vector<uint8_t>{0x11, 0x00, 0x7F}));
  std::vector<uint8_t> wide = {1, 2, 3, 4, 5, 6};
  // A 24-bit width leaves the buffer unchanged, even when it is mixed into itself.
  mixPcm(24, wide.data(), wide.data(), 6);
  EXPECT_EQ(wide, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
}

// Arguments to mixHoldTime and the hold it must return; what names the case in failure output.
struct HoldCase {
  const char* what;
  uint32_t rate, length;
  uint16_t align;
  uint32_t hold;
};

// In these cases a longer buffer yields a smaller hold: 17640 bytes give 625, 4410 give 2500. A
// zero length or alignment gives 0.
TEST(SoundMix, HoldTime) {
  const HoldCase cases[] = {
      {"44.1 kHz stereo 16-bit in 17640-byte buffers", 44100, 17640, 4, 625},
      {"truncated toward zero", 44100, 4410, 4, 2500},
      {"below 1 ms gives 0", 8000, 10000000, 4, 0},
      {"empty buffer", 44100, 0, 4, 0},
      {"block alignment 0", 44100, 17640, 0, 0},
      {"huge rate is capped", 0xFFFFFFFFu, 1, 1, 0xFFFFFFFFu},
  };
  for (const HoldCase& c : cases) EXPECT_EQ(mixHoldTime(c.rate, c.length, c.align), c.hold) << c.what;
}

}  // namespace
