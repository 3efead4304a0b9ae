/*
 * Tallies one window's frames: observe skips empty looks and repeats, counts skipped frame numbers
 * as missed and keeps each new frame's age in microseconds, which figures reports in milliseconds.
 */
#include "frame_meter.h"

#include <algorithm>
#include <cmath>

namespace watch {

void FrameMeter::observe(const std::optional<stamp::Stamp>& seen, std::uint32_t now) {
  if (!seen) return;
  if (_last) {
    const int ahead = stamp::framesAfter(*_last, seen->frame);
    if (ahead == 0) return;  // the same frame again, or an older one
    // Only the frames strictly between the last one and this one count as missed.
    _missed += ahead - 1;
  }
  _last = seen->frame;
  _latenciesUs.push_back(stamp::age(*seen, now));
}

void FrameMeter::restart() {
  _missed = 0;
  _latenciesUs.clear();
}

MeterFigures FrameMeter::figures() const {
  MeterFigures f;
  f.shown = shown();
  f.missed = _missed;
  f.p50Ms = percentile(_latenciesUs, 0.50) / 1000.0;
  f.p99Ms = percentile(_latenciesUs, 0.99) / 1000.0;
  // With no frames seen, max_element would return end, so this reports 0.
  f.maxMs = _latenciesUs.empty() ? 0 : *std::max_element(_latenciesUs.begin(), _latenciesUs.end()) / 1000.0;
  return f;
}

}  // namespace watch
