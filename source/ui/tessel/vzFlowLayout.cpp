/*
 * Moves a scroll box's panels into left-to-right rows that wrap at the box's width, then sizes the
 * box's content to hold them all.
 */
#include "vzFlowLayout.h"

#include <QWidget>

#include <algorithm>

#include "video_panels.h"

void vzFlowLayout::layout(VideoScrollBox& box) const {
  const std::vector<QWidget*> panels(box.panels().begin(), box.panels().end());
  const QSize extent = place(panels, box.width());
  box.fitContents(QSize(extent.width(), extent.height() + (panels.empty() ? 0 : _margin)));
}

QSize vzFlowLayout::place(const std::vector<QWidget*>& panels, int outerWidth) const {
  const int rowStart = _margin;
  int x = rowStart;
  int y = _margin;
  int rowHeight = -1;  // no panel in the row yet
  QSize extent(0, 0);
  for (QWidget* panel : panels) {
    // With margin 15 and width 500, a 300-wide panel leaves x at 325; a 200-wide next one needs
    // 325 + 200 + 15 = 540 > 500 and so wraps.
    if (x + panel->width() + _margin > outerWidth && x != rowStart) {
      x = rowStart;
      y += rowHeight + _gap;
      rowHeight = -1;
    }
    panel->move(x, y);
    extent = extent.expandedTo(QSize(x + panel->width(), y + panel->height()));
    x += panel->width() + _gap;
    rowHeight = std::max(rowHeight, panel->height());
  }
  return extent;
}
