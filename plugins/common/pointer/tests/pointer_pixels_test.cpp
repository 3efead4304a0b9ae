#include "pointer_pixels.h"

#include <cfloat>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

TEST(PointerPixels, ClampsWhatNoFrameCanHold) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float normalized;
    int extent;
    double pixels;
    int pixel;
    int single;  // the product in single precision
  } cases[] = {
      {0.5f, 640, 320.0, 320, 320},                         // plain product
      {0.75f, 3, 2.25, 2, 2},                               // truncated toward zero
      {0.7f, 320, 223.99999618530273, 223, 224},            // 0.7f is below 0.7; 320 × it rounds up in float
      {0.7f, 240, 167.99999713897705, 167, 168},
      {-0.25f, 100, -25.0, -25, -25},                       // left of the frame stays negative
      {NAN, 640, 0.0, 0, 0},                                // NaN places nothing far away
      {inf, 640, kPointerPixelLimit, 1 << 20, 1 << 20},     // infinities and huge values
      {-inf, 640, -kPointerPixelLimit, -(1 << 20), -(1 << 20)},
      {FLT_MAX, 65535, kPointerPixelLimit, 1 << 20, 1 << 20},
      {inf, 0, 0.0, 0, 0},                                  // inf × 0 is NaN
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.normalized);
    EXPECT_DOUBLE_EQ(pointerPixels(c.normalized, c.extent), c.pixels);
    EXPECT_EQ(pointerPixel(c.normalized, c.extent), c.pixel);
    EXPECT_EQ(pointerPixelSingle(c.normalized, c.extent), c.single);
  }
}

TEST(PointerPixels, NarrowingKeepsFloatRange) {
  EXPECT_EQ(narrowNormalized(0.5L), 0.5f);
  EXPECT_EQ(narrowNormalized(1e300L), FLT_MAX);
  EXPECT_EQ(narrowNormalized(-1e300L), -FLT_MAX);
  EXPECT_TRUE(std::isnan(narrowNormalized(std::numeric_limits<long double>::quiet_NaN())));
}

}  // namespace
