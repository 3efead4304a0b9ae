// The mixer's arithmetic: adding the queued second stream into a main buffer,
// and how long mixing counts as going on after a buffer was mixed.
#pragma once

#include <cstdint>

namespace soundmerge {

// Unsigned 8-bit samples: main + queued - 127, held within 0..255.
void mixPcm8(uint8_t* main, const uint8_t* queued, uint32_t length);

// Signed 16-bit little-endian samples: main + queued, saturated. A trailing
// odd byte is left as it is.
void mixPcm16(uint8_t* main, const uint8_t* queued, uint32_t length);

// Mixes by bits per sample (8 or 16); other widths leave `main` unchanged.
void mixPcm(uint16_t bitsPerSample, uint8_t* main, const uint8_t* queued, uint32_t length);

// trunc(samplesPerSec / length / blockAlign * 1000) ms, the hold time that
// isMixing adds to its 100 ms; 0 for an empty buffer or a block alignment of
// 0, and at most 2^32 - 1.
uint32_t mixHoldTime(uint32_t samplesPerSec, uint32_t length, uint16_t blockAlign);

}  // namespace soundmerge
