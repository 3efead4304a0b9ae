#include "zethroughputmeter.h"

#include <time.h>

uint32_t zeThroughputMeter::now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  const auto ms = static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000);
  return ms == 0 ? 1 : ms;
}

void zeThroughputMeter::reset() { *this = zeThroughputMeter(); }

void zeThroughputMeter::mark(uint32_t nowMs) {
  if (_lastStamp != 0 && silent(nowMs)) reset();
  if (_lastStamp != 0) {
    _intervals[_slot] = nowMs - _lastStamp;
    _slot = (_slot + 1) % kSlots;
    _intervals[_slot] = 0;
    _counts[_slot] = 0;
  }
  _lastStamp = _lastFlow = nowMs;
}

void zeThroughputMeter::add(uint32_t n, uint32_t nowMs) {
  flowed(nowMs);
  _counts[_slot] += n;
}

void zeThroughputMeter::flowed(uint32_t nowMs) {
  // Flowing again after a silence, or before any mark: measured from now.
  if (_lastStamp == 0 || silent(nowMs)) {
    reset();
    _lastStamp = nowMs;
  }
  _lastFlow = nowMs;
}

float zeThroughputMeter::getRate(uint32_t nowMs) const {
  if (_lastStamp == 0 || silent(nowMs)) return 0.0f;
  // The closed intervals, newest first, as far back as the window reaches.
  uint64_t counts = 0, intervals = 0, closed = 0;
  for (uint32_t back = 1; back < kSlots && intervals < kWindowMs; ++back) {
    const uint32_t i = (_slot + kSlots - back) % kSlots;
    if (_intervals[i] == 0) continue;
    counts += _counts[i];
    intervals += _intervals[i];
    ++closed;
  }
  // A long message in progress counts up to now: what left so far, over the
  // time since it began.
  const uint64_t flowing = _lastFlow - _lastStamp;
  if (flowing >= kLongMessageMs && flowing * closed >= intervals) {
    counts += _counts[_slot];
    intervals += nowMs - _lastStamp;
  }
  if (intervals == 0) return 0.0f;
  return static_cast<float>(static_cast<double>(counts) / static_cast<double>(intervals) * 999.99994);
}

uint32_t zeThroughputMeter::getWholeRate(uint32_t nowMs) const {
  const float rate = getRate(nowMs);
  return rate > 0.0f && rate < 1.0f ? 1 : static_cast<uint32_t>(rate);
}
