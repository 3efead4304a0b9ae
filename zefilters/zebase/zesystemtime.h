// zeSystemTime: wall-clock time since 1 January 1970 UTC in 100 ns units, based once
// per process on the wall clock and then advanced by the monotonic counter. One
// clock object never reports a smaller value than before.
#pragma once

#include <cstdint>

#include "zeabsolutetime.h"

class zeSystemTime : public zeAbsoluteTime {
 public:
  // Both in 100 ns units: a monotonic counter and the wall clock since 1970.
  using Source = int64_t (*)();

  // Bases the process-wide clock when it is the first clock, then updates.
  zeSystemTime();

  // Sets the value to the current time; when the wall clock lies behind the value
  // even after re-basing, the previous value is kept.
  void update() override;

  // Replaces the counter and the wall clock (null restores the system's) and
  // forgets the base, so that the next clock built bases anew. For tests.
  static void setSources(Source counter, Source wallClock);
};
