// Milliseconds of a monotonic clock, as a 32-bit count that wraps.
#pragma once

#include <time.h>

#include <cstdint>

inline uint32_t vzTickCount() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}
