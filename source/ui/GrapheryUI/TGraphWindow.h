// A panel of line graphs of integer points on a fixed grid: `Step` points
// across the width, RangeMax at the top edge and RangeMin at the bottom.
// Its drawing area (TGraphWindowControl) fills the panel and is opaque.
//
// Every operation with a graph index ignores an index outside 0 to count - 1.
// GUI thread only.
#pragma once

#include <QColor>
#include <QWidget>

#include <memory>
#include <vector>

#include "TGraph.h"

class TGraphWindowControl;

class TGraphWindow : public QWidget {
 public:
  explicit TGraphWindow(QWidget* owner = nullptr);
  ~TGraphWindow() override;

  // Appends `count` new graphs (existing ones stay).
  void SetNumGraph(int count);
  int GetNumGraph() const { return static_cast<int>(_graphs.size()); }
  void SetGraphColor(int index, const QColor& color);
  // The graph's colour; black for an index outside the list.
  QColor GetGraphColor(int index) const;
  void PointGraph(int index, int value);
  void ClearGraph(int index);
  void ClearGraph();
  const TGraph* GetGraph(int index) const;

  int GetStep() const { return _step; }
  void SetStep(int step) { _step = step; }
  int GetRangeMin() const { return _rangeMin; }
  void SetRangeMin(int value) { _rangeMin = value; }
  int GetRangeMax() const { return _rangeMax; }
  void SetRangeMax(int value) { _rangeMax = value; }

  // Repaints the drawing area at once.
  void Draw();
  TGraphWindowControl* GetControl() const { return _control; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::vector<std::unique_ptr<TGraph>> _graphs;  // in drawing order
  int _step = 100;
  int _rangeMin = 0;
  int _rangeMax = 100;
  TGraphWindowControl* _control;  // child
};

// The painted area of a TGraphWindow: black, a green grid of 20 columns
// and 10 rows, then every graph in list order.
class TGraphWindowControl : public QWidget {
 public:
  explicit TGraphWindowControl(TGraphWindow* owner);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TGraphWindow* _owner;
};
