// Places the desk's video panels in rows that wrap at the width of their
// scroll box: from the left and top margin, a gap between two panels of a
// row and between two rows, a row ending where the next panel would reach
// into the right margin. A row's height is its tallest panel's; a panel too
// wide for any row stands alone in its own and sticks out to the right.
//
// Positions are in the scroll box's content, which scrolls as a whole, so a
// scrolled box keeps every panel in its place.
//
// GUI thread only.
#pragma once

#include <QSize>

#include <vector>

class QWidget;
class VideoScrollBox;

class vzFlowLayout {
 public:
  virtual ~vzFlowLayout() = default;

  // Places every panel of `box` and lets its scroll range follow them.
  void layout(VideoScrollBox& box) const;
  // Places `panels`, in order, for a box `outerWidth` pixels wide (border
  // and scroll bar included); returns the right and bottom edge of what was
  // placed (0 x 0 for none).
  QSize place(const std::vector<QWidget*>& panels, int outerWidth) const;

  int gap() const { return _gap; }
  int margin() const { return _margin; }

 private:
  int _gap = 10;     // between two panels of a row, and between two rows
  int _margin = 15;  // left and top edge to the first panel; kept free at the right edge
};
