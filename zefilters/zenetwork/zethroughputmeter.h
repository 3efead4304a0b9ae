// zeThroughputMeter: a rate over the last nine marked intervals. Not locked: its owner
// guards it.
#pragma once

#include <cstdint>

class zeThroughputMeter {
 public:
  void reset();
  // Closes the current interval and opens the next; the first mark only stamps.
  void mark();
  void add(uint32_t n) { _counts[_slot] += n; }
  // Units per second over the closed intervals; 0 when none is closed.
  float getRate() const;

 private:
  static constexpr int kSlots = 10;
  uint32_t _lastStamp = 0;  // milliseconds; 0 = not started
  uint32_t _slot = 0;
  uint32_t _intervals[kSlots] = {};
  uint32_t _counts[kSlots] = {};
};
