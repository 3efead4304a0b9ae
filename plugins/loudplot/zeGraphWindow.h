// zeGraphWindow: a small child window that plots the recent values of a few
// series as poly-lines over a dark green grid, newest value at the right
// edge. Grid and lines are drawn into an off-screen image by redraw; painting
// only copies that image.
//
// Threads: the thread of the parent widget (the property page's), only.
#pragma once

#include <memory>
#include <vector>

#include "GraphSeries.h"

class QImage;
class QWidget;

class zeGraphWindow {
 public:
  // A visible 100 x 100 child of `parent` at (0, 0), step 100, range 0..100.
  explicit zeGraphWindow(QWidget* parent);
  ~zeGraphWindow();
  zeGraphWindow(const zeGraphWindow&) = delete;
  zeGraphWindow& operator=(const zeGraphWindow&) = delete;

  // These need the window; once its parent destroyed it they do nothing.
  void setPosition(int x, int y);
  void getSize(int* width, int* height) const;
  void setSize(int width, int height);

  // Take effect at the next redraw.
  void setStep(int n) { _step = n; }
  void setRange(int min, int max) {
    _rangeMin = min;
    _rangeMax = max;
  }

  // Kept series keep their values and colours; added ones start empty and green.
  void setNumSeries(int n);
  int getNumSeries() const { return static_cast<int>(_series.size()); }
  // Indexes outside 0..count-1 are ignored.
  void setSeriesColor(int index, const uint8_t rgb[3]);
  void addPoint(int index, int value);
  void clearAll();

  // Draws grid and series into the off-screen image and repaints the window.
  void redraw();

  // The window itself (null once destroyed) and the image it shows.
  QWidget* widget() const;
  const QImage& image() const;

 private:
  struct Window;

  std::unique_ptr<Window> _window;  // the widget (owned by its parent) and the off-screen image
  std::vector<GraphSeries> _series;
  int _step = 100;
  int _rangeMin = 0;
  int _rangeMax = 100;
};
