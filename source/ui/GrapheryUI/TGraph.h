// One line of a level graph: a ring of the 2048 newest integer points,
// drawn from the right edge leftwards, newest first.
#pragma once

#include <QColor>

#include <array>
#include <climits>

class QPainter;

class TGraph {
 public:
  static constexpr int kCapacity = 2048;
  static constexpr int kEmpty = INT_MAX;  // marks a point not yet written

  TGraph() { Clear(); }

  // Stores `value` as the newest point.
  void Point(int value);
  // The i-th newest point (0 = newest); kEmpty for i outside 0 to 2047.
  int GetPoint(int i) const;
  // Empties every point.
  void Clear();

  QColor GetColor() const { return _color; }
  void SetColor(const QColor& color) { _color = color; }

  // Draws the line into a width x height area: `step` points across the
  // width, rangeMax at the top edge and rangeMin at the bottom, the newest
  // point at the right edge, stopping at the first empty point. Draws
  // nothing for a step below 1 or an empty range.
  void Draw(QPainter& painter, int width, int height, int step, int rangeMin, int rangeMax) const;

 private:
  std::array<int, kCapacity> _points;
  int _position = 0;  // ring index of the next point to write
  QColor _color{0, 255, 0};
};
