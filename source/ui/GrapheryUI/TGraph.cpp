#include "TGraph.h"

#include <QPainter>

#include <algorithm>

namespace {

// A drawing coordinate from single precision, truncated toward zero;
// kept where an int holds it (a level far outside the range lies far off
// the area, and stays there).
int toPixel(float v) { return static_cast<int>(std::clamp(v, -1.0e6f, 1.0e6f)); }

}  // namespace

void TGraph::Point(int value) {
  _points[static_cast<std::size_t>(_position)] = value;
  if (++_position == kCapacity) _position = 0;
}

int TGraph::GetPoint(int i) const {
  if (i < 0 || i >= kCapacity) return kEmpty;
  int index = _position - 1 - i;
  if (index < 0) index += kCapacity;
  return _points[static_cast<std::size_t>(index)];
}

void TGraph::Clear() {
  _position = 0;
  _points.fill(kEmpty);
}

void TGraph::Draw(QPainter& painter, int width, int height, int step, int rangeMin, int rangeMax) const {
  if (step < 1 || rangeMin == rangeMax) return;
  painter.setPen(_color);
  const float scale = static_cast<float>(height) / static_cast<float>(static_cast<long long>(rangeMin) - rangeMax);
  const float offset = -scale * static_cast<float>(rangeMax);
  const float dx = static_cast<float>(width) / static_cast<float>(step);
  float x = static_cast<float>(width);
  QPoint previous;
  for (int i = 0; x > 0; ++i) {
    const int v = GetPoint(i);
    if (v == kEmpty) break;
    const QPoint point(toPixel(x), toPixel(scale * static_cast<float>(v) + offset));
    if (i > 0) painter.drawLine(previous, point);
    previous = point;
    x -= dx;
  }
}
