/*
 * Keeps one pointer's recent trail as strokes of normalized points. follow takes each pointer
 * record: an erasing record clears the trail, and a record that is not drawing ends the open
 * stroke. A drawing record appends its position, opening a stroke with the record's width, line
 * flags and colour when none is open. _points tracks the total across strokes, so the oldest
 * strokes, then the oldest points, are dropped beyond kMaxPoints.
 */
#include "pointer_locus.h"

#include <algorithm>
#include <cmath>

#include "PointerRecord.h"

void PointerLocus::clear() {
  _strokes.clear();
  _points = 0;
  _drawing = false;
}

void PointerLocus::follow(const PointerRecord& record) {
  const std::uint16_t status = record.getStatus();
  if ((status & PointerStatusErasing) != 0) {
    clear();
    return;
  }
  if ((status & PointerStatusDrawing) == 0) {
    _drawing = false;
    return;
  }
  Point p{};
  record.getNormalizedPosition(&p.x, &p.y);
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
  if (!_drawing || _strokes.empty()) {
    Stroke s;
    const int width = (status & PointerStatusWidthMask) >> kPointerStatusWidthShift;
    // A width field of 0 is drawn at 1, and values above 10 are drawn at 10.
    s.style = {std::clamp(width, 1, 10), (status & PointerStatusBrokenLine) != 0, (status & PointerStatusEdging) != 0};
    std::uint8_t rgb[3];
    record.getPointerColor(rgb);
    s.colour = {rgb[0], rgb[1], rgb[2]};
    _strokes.push_back(std::move(s));
    _drawing = true;
  } else if (const Point& last = _strokes.back().points.back(); last.x == p.x && last.y == p.y) {
    return;  // the pointer did not move
  }
  _strokes.back().points.push_back(p);
  ++_points;
  while (_points > kMaxPoints && _strokes.size() > 1) {
    _points -= _strokes.front().points.size();
    _strokes.pop_front();
  }
  // Only the newest stroke remains here, and it is trimmed to exactly kMaxPoints.
  if (_points > kMaxPoints) {  // one stroke alone: drop its oldest points
    auto& points = _strokes.front().points;
    const std::size_t drop = _points - kMaxPoints;
    points.erase(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(drop));
    _points -= drop;
  }
}
