// Turning normalised pointer values into numbers a filter can compute with.
// A received normalised value may be NaN, infinite or huge (it comes from the
// network, or from a sender's odd settings); converting such a value to an
// integer is undefined, so every conversion goes through these helpers.
#pragma once

#include <cstdint>

// Pixel results stay within this many pixels of 0, either side: far outside
// any frame, yet safe to add offsets to and to multiply by small factors.
inline constexpr double kPointerPixelLimit = 1 << 20;

// normalized × extent in pixels, unrounded: NaN gives 0, and the product is
// clamped to ±kPointerPixelLimit.
double pointerPixels(float normalized, int extent);

// The same, truncated toward zero (as a plain conversion to int would do).
int pointerPixel(float normalized, int extent);

// The product formed in single precision, then truncated toward zero, with
// the same guards: 0.7 of 320 is 224 here, 223 above.
int pointerPixelSingle(float normalized, int extent);

// A normalised value computed in wider precision, as stored in the record:
// NaN stays NaN, values beyond the float range become ±FLT_MAX.
float narrowNormalized(long double value);
