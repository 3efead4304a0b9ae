/*
 * Serves draws from a test source when one is set, and otherwise from a minimal-standard generator
 * seeded on the first draw; one mutex covers the source, the generator and its seeded flag.
 */
#include "random_draw.h"

#include <sys/random.h>

#include <chrono>
#include <mutex>
#include <random>

namespace {

std::mutex gMutex;
std::minstd_rand gGenerator;
bool gSeeded = false;
int (*gSource)() = nullptr;

}  // namespace

uint32_t vzRandomBits() {
  uint32_t bits = 0;
  if (getrandom(&bits, sizeof bits, 0) == static_cast<ssize_t>(sizeof bits)) return bits;
  // No system source: the clock is still better than a constant.
  return static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

int vzRandomDraw() {
  std::lock_guard lock(gMutex);
  if (gSource != nullptr) return gSource() & 0x7FFF;
  if (!gSeeded) {
    // Keeps the seed in 1 to 0x7FFFFFFE, below the generator's modulus 2147483647.
    gGenerator.seed(vzRandomBits() % 0x7FFFFFFE + 1);
    gSeeded = true;
  }
  return static_cast<int>(gGenerator() >> 8 & 0x7FFF);
}

void vzRandomSetSource(int (*draw)()) {
  std::lock_guard lock(gMutex);
  gSource = draw;
}
