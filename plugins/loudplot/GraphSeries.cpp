/*
 * A series keeps its latest values in a fixed ring and turns them into screen points on demand.
 * push writes at the current position and moves it forward, wrapping around the ring. polyline
 * walks back from the newest value, one step width further left each time, mapping each value
 * linearly onto the window's height. It stops at the left edge, at an empty slot, or after every
 * slot.
 */
#include "GraphSeries.h"

#include <algorithm>

namespace {

// Far enough outside any window to be clipped, near enough for the painter.
constexpr float kCoordinateLimit = 16777216.0f;

// Clamping first keeps the float-to-int conversion within int's range.
int coordinate(float v) { return static_cast<int>(std::clamp(v, -kCoordinateLimit, kCoordinateLimit)); }

}  // namespace

void GraphSeries::push(int32_t value) {
  _values[_position] = value;
  _position = (_position + 1) % kSlots;
}

void GraphSeries::clear() {
  _values.fill(kEmpty);
  _position = 0;
}

void GraphSeries::setColor(const uint8_t rgb[3]) { std::copy(rgb, rgb + 3, _rgb); }

std::vector<GraphPoint> GraphSeries::polyline(int width, int height, int step, int rangeMin, int rangeMax) const {
  std::vector<GraphPoint> points;
  if (step < 1 || rangeMin == rangeMax || width <= 0 || height < 0) return points;
  // The int64 difference avoids overflow; with height 160 and range -3000..0, k = -0.0533 and c =
  // 0, so -1500 maps to y = 80.
  const float k = static_cast<float>(height) / static_cast<float>(int64_t{rangeMin} - rangeMax);
  const float c = -(static_cast<float>(rangeMax) * k);
  const float dx = static_cast<float>(width) / static_cast<float>(step);
  float x = static_cast<float>(width);
  // With width 320 and 240 steps, dx is 1.33, so at most 240 points fit before x reaches 0.
  for (int i = 0; x > 0.0f && i < kSlots; ++i, x -= dx) {
    int slot = _position - 1 - i;
    if (slot < 0) slot += kSlots;
    const int32_t v = _values[slot];
    // An empty slot means nothing older was ever pushed since the last clear.
    if (v == kEmpty) break;
    points.push_back({coordinate(x), coordinate(c + k * static_cast<float>(v))});
  }
  return points;
}
