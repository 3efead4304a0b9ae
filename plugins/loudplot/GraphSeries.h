// GraphSeries: one plotted series of the graph window, a ring of the 2048
// most recent values, and the poly-line it draws in a window of a given size.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct GraphPoint {
  int x;
  int y;
  bool operator==(const GraphPoint&) const = default;
};

class GraphSeries {
 public:
  static constexpr int kSlots = 2048;
  static constexpr int32_t kEmpty = 0x7FFFFFFF;

  GraphSeries() { clear(); }

  // Stores the value as the newest, overwriting the oldest when all are used.
  void push(int32_t value);
  // Every slot empty, position 0 (the colour stays).
  void clear();
  void setColor(const uint8_t rgb[3]);
  const uint8_t* color() const { return _rgb; }

  // The points in a width x height window, newest first at x = width, each
  // older one width / step further left while x > 0; rangeMax lies at y = 0
  // and rangeMin at y = height. An empty slot ends the line. No points when
  // step is below 1 or the range ends are equal.
  std::vector<GraphPoint> polyline(int width, int height, int step, int rangeMin, int rangeMax) const;

 private:
  int32_t _position = 0;  // the slot the next value goes to
  std::array<int32_t, kSlots> _values{};
  uint8_t _rgb[3] = {0, 255, 0};
};
