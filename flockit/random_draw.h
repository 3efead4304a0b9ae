// The pseudo-random generator of the library: draws 0 to 32767, seeded once from the
// system's random source. Guarded by its own lock.
#pragma once

#include <cstdint>

// Next draw, 0 to 32767.
int vzRandomDraw();
// 32 random bits straight from the system's random source.
uint32_t vzRandomBits();
// Replaces the draws (null restores the generator). For tests.
void vzRandomSetSource(int (*draw)());
