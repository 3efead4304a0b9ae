// One participant's locus: the strokes drawn while the pointer record said
// "drawing", in normalised positions, each with the line style and colour
// it was drawn with; cleared when the record says "erasing". The points are
// capped (the samples come from the network): beyond kMaxPoints the oldest
// strokes go.
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

#include "pointer_canvas.h"

class PointerRecord;

class PointerLocus {
 public:
  static constexpr std::size_t kMaxPoints = 20000;

  struct Point {
    float x, y;
  };
  struct Stroke {
    std::vector<Point> points;
    pointer_canvas::LineStyle style;
    pointer_canvas::Colour colour;
  };

  // Follows the record after a sample was applied to it.
  void follow(const PointerRecord& record);
  void clear();

  const std::deque<Stroke>& strokes() const { return _strokes; }
  std::size_t points() const { return _points; }

 private:
  std::deque<Stroke> _strokes;
  std::size_t _points = 0;
  bool _drawing = false;  // the last sample was drawing: the stroke goes on
};
