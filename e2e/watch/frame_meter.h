// Counts what one receiver window showed: each new frame number seen once,
// with the time from its stamp to the moment it was first seen; frame
// numbers skipped between two shown frames count as missed.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "stamp_code.h"

namespace watch {

struct MeterFigures {
  int shown = 0;
  int missed = 0;
  double p50Ms = 0;
  double p99Ms = 0;
  double maxMs = 0;
};

class FrameMeter {
 public:
  // One look at the window at `now` (stamp::nowMicros) and what it showed.
  void observe(const std::optional<stamp::Stamp>& seen, std::uint32_t now);
  // Forgets everything seen so far (the warm-up), but keeps the last frame
  // so that the next one counts as following it.
  void restart();

  MeterFigures figures() const;
  int shown() const { return static_cast<int>(_latenciesUs.size()); }
  std::optional<std::uint16_t> lastFrame() const { return _last; }

 private:
  std::optional<std::uint16_t> _last;
  int _missed = 0;
  std::vector<std::uint32_t> _latenciesUs;
};

// The value below which `share` (0..1) of the values lie (nearest rank); 0
// for none.
template <typename T>
double nearestRank(std::vector<T> values, double share) {
  if (values.empty()) return 0;
  const auto rank = static_cast<std::size_t>(std::ceil(share * static_cast<double>(values.size())));
  const std::size_t index = std::clamp<std::size_t>(rank, 1, values.size()) - 1;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index), values.end());
  return static_cast<double>(values[index]);
}
inline double percentile(std::vector<std::uint32_t> values, double share) { return nearestRank(std::move(values), share); }

}  // namespace watch
