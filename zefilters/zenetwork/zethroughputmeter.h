// zeThroughputMeter: a stream's rate over its last nine messages, as far back
// as kWindowMs reaches (the last one at least), so that a stream whose
// messages take seconds reads a new rate within a message or two. A message
// starts at a mark and runs to the next; its interval holds what was added
// while it ran. The rate reads 0 once nothing flowed for kSilenceMs (the
// stream stopped), and a stream that flows again is measured anew.
//
// A message that flows for longer than a second and longer than the stream's
// messages took on average (a large picture paced to a slow rate) counts with
// what flowed of it so far, so such a stream reads what flows while it is
// sent, its first message included.
//
// Not locked: its owner guards it. Times are milliseconds of the monotonic
// clock (now), never 0; a test passes its own.
#pragma once

#include <cstdint>

class zeThroughputMeter {
 public:
  // Longer than any stream of the system pauses while it runs (a still pointer
  // is sent every two seconds).
  static constexpr uint32_t kSilenceMs = 3000;
  // How far back closed messages count: the one that crosses it the last.
  static constexpr uint32_t kWindowMs = 5000;
  // The least time a message in progress must have flowed to count.
  static constexpr uint32_t kLongMessageMs = 1000;

  void reset();
  // A message starts: closes the current interval and opens the next; the
  // first mark only stamps.
  void mark() { mark(now()); }
  void mark(uint32_t nowMs);
  // n units of the current message flowed.
  void add(uint32_t n) { add(n, now()); }
  void add(uint32_t n, uint32_t nowMs);
  // The stream flowed, with nothing for this meter to count (a message meter
  // while a message's packets flow).
  void flowed() { flowed(now()); }
  void flowed(uint32_t nowMs);
  // Units per second over the closed intervals (and a long message in
  // progress); 0 when there are none.
  float getRate() const { return getRate(now()); }
  float getRate(uint32_t nowMs) const;
  // The rate in whole units per second, truncated; a stream slower than one a
  // second reads 1 while it flows, not 0.
  uint32_t getWholeRate() const { return getWholeRate(now()); }
  uint32_t getWholeRate(uint32_t nowMs) const;
  // Whether anything flowed within the last `spanMs` milliseconds.
  bool flowedWithin(uint32_t spanMs) const { return flowedWithin(spanMs, now()); }
  bool flowedWithin(uint32_t spanMs, uint32_t nowMs) const { return _lastStamp != 0 && nowMs - _lastFlow < spanMs; }

  // Milliseconds of the monotonic clock, never 0.
  static uint32_t now();

 private:
  bool silent(uint32_t nowMs) const { return nowMs - _lastFlow >= kSilenceMs; }

  static constexpr int kSlots = 10;
  uint32_t _lastStamp = 0;  // milliseconds of the last mark; 0 = not started
  uint32_t _lastFlow = 0;   // milliseconds of the last mark, add or flow
  uint32_t _slot = 0;
  uint32_t _intervals[kSlots] = {};
  uint32_t _counts[kSlots] = {};
};
