/*
 * Turns normalised pointer values into pixel counts by multiplying them by the frame extent. NaN
 * products become 0, and every product is clamped to ±kPointerPixelLimit before any conversion to
 * int, so each cast has a defined result. narrowNormalized likewise clamps a wide value into the
 * float range while letting NaN pass through.
 */
#include "pointer_pixels.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

double pointerPixels(float normalized, int extent) {
  const double product = static_cast<double>(normalized) * extent;
  if (std::isnan(product)) return 0;
  return std::clamp(product, -kPointerPixelLimit, kPointerPixelLimit);
}

int pointerPixel(float normalized, int extent) { return static_cast<int>(pointerPixels(normalized, extent)); }

int pointerPixelSingle(float normalized, int extent) {
  // Forming the product in float can round differently from double. 0.7f × 320 is 224 here but
  // 223.99999618... in double, which truncates to 223.
  const float product = static_cast<float>(extent) * normalized;
  if (std::isnan(product)) return 0;
  constexpr auto limit = static_cast<float>(kPointerPixelLimit);
  return static_cast<int>(std::clamp(product, -limit, limit));
}

float narrowNormalized(long double value) {
  if (std::isnan(value)) return static_cast<float>(value);
  return static_cast<float>(std::clamp(value, static_cast<long double>(-FLT_MAX), static_cast<long double>(FLT_MAX)));
}
