// Counts what one receiver window showed: each new frame number seen once,
// with the time from its stamp to the moment it was first seen; frame
// numbers skipped between two shown frames count as missed.
#pragma once

#include <cstdint>
#include <optional>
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
double percentile(std::vector<std::uint32_t> values, double share);

}  // namespace watch
