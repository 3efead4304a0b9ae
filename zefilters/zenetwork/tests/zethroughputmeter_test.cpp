// The throughput meter's rate, on a clock the test steers: over the last
// intervals while a stream runs, 0 once it stopped, and anew when it resumes.
#include "zethroughputmeter.h"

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
      meter.add(1000);
    }
    EXPECT_NEAR(meter.getRate(c.read), c.rate, 1.0f);
  }
}

}  // namespace
