#include "frame_meter.h"

#include <algorithm>
#include <cmath>

namespace watch {

void FrameMeter::observe(const std::optional<stamp::Stamp>& seen, std::uint32_t now) {
  if (!seen) return;
  if (_last) {
    const int ahead = stamp::framesAfter(*_last, seen->frame);
    if (ahead == 0) return;  // the same frame again, or an older one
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
  f.maxMs = _latenciesUs.empty() ? 0 : *std::max_element(_latenciesUs.begin(), _latenciesUs.end()) / 1000.0;
  return f;
}

double percentile(std::vector<std::uint32_t> values, double share) {
  if (values.empty()) return 0;
  const auto rank = static_cast<std::size_t>(std::ceil(share * static_cast<double>(values.size())));
  const std::size_t index = std::clamp<std::size_t>(rank, 1, values.size()) - 1;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index), values.end());
  return values[index];
}

}  // namespace watch
