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

float narrowNormalized(long double value) {
  if (std::isnan(value)) return static_cast<float>(value);
  return static_cast<float>(std::clamp(value, static_cast<long double>(-FLT_MAX), static_cast<long double>(FLT_MAX)));
}
