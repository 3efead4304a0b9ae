/*
 * Adds the queued stream into a main buffer sample by sample, with saturation, choosing the
 * routine by bits per sample. It also derives the hold time that isMixing uses from the format and
 * buffer length.
 */
#include "sound_mix.h"

#include <algorithm>
#include <cmath>

namespace soundmerge {

void mixPcm8(uint8_t* main, const uint8_t* queued, uint32_t length) {
  for (uint32_t i = 0; i < length; ++i)
    main[i] = static_cast<uint8_t>(std::clamp(int{main[i]} + int{queued[i]} - 127, 0, 255));
}

void mixPcm16(uint8_t* main, const uint8_t* queued, uint32_t length) {
  // i + 1 < length stops before a trailing odd byte.
  for (uint32_t i = 0; i + 1 < length; i += 2) {
    const auto a = static_cast<int16_t>(static_cast<uint16_t>(main[i] | (main[i + 1] << 8)));
    const auto b = static_cast<int16_t>(static_cast<uint16_t>(queued[i] | (queued[i + 1] << 8)));
    // Example: 30000 + 10000 = 40000 saturates to 32767.
    const auto sum = static_cast<uint16_t>(std::clamp(int{a} + int{b}, -32768, 32767));
    main[i] = static_cast<uint8_t>(sum & 0xFF);
    main[i + 1] = static_cast<uint8_t>(sum >> 8);
  }
}

void mixPcm(uint16_t bitsPerSample, uint8_t* main, const uint8_t* queued, uint32_t length) {
  if (bitsPerSample == 8)
    mixPcm8(main, queued, length);
  else if (bitsPerSample == 16)
    mixPcm16(main, queued, length);
}

uint32_t mixHoldTime(uint32_t samplesPerSec, uint32_t length, uint16_t blockAlign) {
  if (length == 0 || blockAlign == 0) return 0;
  // Example: 44100 / 176400 / 4 × 1000 = 62.5, truncated to 62.
  const double ms = std::trunc(static_cast<double>(samplesPerSec) / length / blockAlign * 1000.0);
  return static_cast<uint32_t>(std::min(ms, 4294967295.0));
}

}  // namespace soundmerge
