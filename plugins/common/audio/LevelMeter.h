// LevelMeter: the peak level of PCM audio over a chosen time window, per
// channel, in hundredths of a decibel below full scale (-10000: silence or no
// data). It keeps copies of the ten most recent buffers, each stamped with its
// arrival time (100 ns units) and its playing time.
//
// Threads: none inside; the owning filter serialises every call with one
// lock per meter.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "media_types.h"

class LevelMeter {
 public:
  static constexpr int kBlockCount = 10;
  static constexpr short kSilence = -10000;

  LevelMeter();

  // Empties the ring: every block unused, position 0.
  void reset();

  // Takes the format block of a media type, as far as it goes (missing fields
  // read 0). A format that differs from the stored one empties the ring, so
  // that no buffer is read with another format than its own.
  void setFormat(const BYTE* block, uint32_t size);
  void setFormat(const WAVEFORMATEX& format);

  // Stores a copy of one buffer that arrived at `start`. Without a byte rate
  // in the format the buffer has no duration and is not stored.
  void push(const BYTE* data, uint32_t length, int64_t start);

  // levels[0] left, levels[1] right, over the buffers that overlap (from, to).
  void evaluate(short levels[2], int64_t from, int64_t to) const;

  uint16_t getChannels() const { return _format.nChannels; }
  uint16_t getBitsPerSample() const { return _format.wBitsPerSample; }
  uint32_t getSamplesPerSec() const { return _format.nSamplesPerSec; }

  // The level of the greatest sample magnitude: |value - 128| of 8-bit
  // samples (0..128), |value| of 16-bit samples (0..32768).
  static short levelOf8(unsigned magnitude);
  static short levelOf16(unsigned magnitude);

 private:
  struct LevelBlock {
    std::unique_ptr<BYTE[]> data;  // only ever replaced by a larger one
    uint32_t length = 0;
    uint32_t capacity = 0;
    int64_t start = -1;  // -1: unused
    int64_t stop = -1;
    bool used() const { return start != -1 && stop != -1; }
  };

  void scan(const LevelBlock& block, int64_t from, int64_t to, unsigned peaks[2]) const;
  // The level of a peak (1.0 = full scale).
  static short levelOf(float peak);

  WAVEFORMATEX _format{};
  uint32_t _position = 0;  // the block the next push overwrites
  std::array<LevelBlock, kBlockCount> _blocks;
};
