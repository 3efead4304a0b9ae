// zeThroughputMeter: a rate over the last nine marked intervals, which reads 0 once
// nothing was marked for kSilenceMs: the stream stopped, and a mark after that
// starts anew. Not locked: its owner guards it. Times are milliseconds of the
// monotonic clock (now), never 0; a test passes its own.
#pragma once

#include <cstdint>

class zeThroughputMeter {
 public:
  // Longer than any stream of the system pauses while it runs (a still pointer
  // is sent every two seconds).
  static constexpr uint32_t kSilenceMs = 3000;

  void reset();
  // Closes the current interval and opens the next; the first mark only stamps.
  void mark() { mark(now()); }
  void mark(uint32_t nowMs);
  void add(uint32_t n) { _counts[_slot] += n; }
  // Units per second over the closed intervals; 0 when none is closed.
  float getRate() const { return getRate(now()); }
  float getRate(uint32_t nowMs) const;

  // Milliseconds of the monotonic clock, never 0.
  static uint32_t now();

 private:
  bool silent(uint32_t nowMs) const { return nowMs - _lastStamp >= kSilenceMs; }

  static constexpr int kSlots = 10;
  uint32_t _lastStamp = 0;  // milliseconds; 0 = not started
  uint32_t _slot = 0;
  uint32_t _intervals[kSlots] = {};
  uint32_t _counts[kSlots] = {};
};
