/*
 * Keeps the graphs and their shared step and range in TGraphWindow and paints them through a child
 * TGraphWindowControl, which is kept the window's size. A paint fills black, draws the grid, then
 * calls each graph's Draw with the window's step and range. Draw() forces that paint at once with
 * repaint() rather than waiting for the event loop.
 */
#include "TGraphWindow.h"

#include <QPainter>
#include <QResizeEvent>

namespace {

// Grid lines alternate between this brighter green and the darker one, starting bright at the left
// and top edges.
const QColor kGridEven(0x00, 0x80, 0x00);
const QColor kGridOdd(0x00, 0x46, 0x00);

}  // namespace

TGraphWindow::TGraphWindow(QWidget* owner) : QWidget(owner), _control(new TGraphWindowControl(this)) {}

TGraphWindow::~TGraphWindow() = default;

void TGraphWindow::SetNumGraph(int count) {
  for (int i = 0; i < count; ++i) _graphs.push_back(std::make_unique<TGraph>());
}

void TGraphWindow::SetGraphColor(int index, const QColor& color) {
  if (index >= 0 && index < GetNumGraph()) _graphs[static_cast<std::size_t>(index)]->SetColor(color);
}

QColor TGraphWindow::GetGraphColor(int index) const {
  const TGraph* graph = GetGraph(index);
  return graph != nullptr ? graph->GetColor() : QColor(0, 0, 0);
}

const TGraph* TGraphWindow::GetGraph(int index) const {
  return index >= 0 && index < GetNumGraph() ? _graphs[static_cast<std::size_t>(index)].get() : nullptr;
}

void TGraphWindow::PointGraph(int index, int value) {
  if (index >= 0 && index < GetNumGraph()) _graphs[static_cast<std::size_t>(index)]->Point(value);
}

void TGraphWindow::ClearGraph(int index) {
  if (index >= 0 && index < GetNumGraph()) _graphs[static_cast<std::size_t>(index)]->Clear();
}

void TGraphWindow::ClearGraph() {
  for (auto& graph : _graphs) graph->Clear();
}

void TGraphWindow::Draw() { _control->repaint(); }

void TGraphWindow::resizeEvent(QResizeEvent* event) {
  // Keeps the drawing area covering the whole window.
  _control->setGeometry(0, 0, event->size().width(), event->size().height());
  QWidget::resizeEvent(event);
}

TGraphWindowControl::TGraphWindowControl(TGraphWindow* owner) : QWidget(owner), _owner(owner) {
  // The area's size until the window's first resize.
  setGeometry(0, 0, 320, 240);
  QFont f = font();
  f.setPointSize(8);
  setFont(f);
  // The whole area is painted every time: nothing to erase first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TGraphWindowControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int w = width();
  const int h = height();
  painter.fillRect(0, 0, w, h, Qt::black);
  // Each line's place is computed from its index in floating point and then truncated, so spacing
  // errors do not add up. For example, width 300 gives columns of 15 and lines at 0 to 285, since
  // x = 300 fails the test.
  const float columns = static_cast<float>(w) / 20.0f;
  for (int k = 0;; ++k) {
    const float x = static_cast<float>(k) * columns;
    if (!(x < static_cast<float>(w))) break;
    painter.setPen(k % 2 == 0 ? kGridEven : kGridOdd);
    painter.drawLine(static_cast<int>(x), 0, static_cast<int>(x), h);
  }
  const float rows = static_cast<float>(h) / 10.0f;
  for (int k = 0;; ++k) {
    const float y = static_cast<float>(k) * rows;
    if (!(y < static_cast<float>(h))) break;
    painter.setPen(k % 2 == 0 ? kGridEven : kGridOdd);
    painter.drawLine(0, static_cast<int>(y), w, static_cast<int>(y));
  }
  // Graphs are drawn after the grid and in list order, so a later graph covers an earlier one
  // where they cross.
  for (int i = 0; i < _owner->GetNumGraph(); ++i)
    _owner->GetGraph(i)->Draw(painter, w, h, _owner->GetStep(), _owner->GetRangeMin(), _owner->GetRangeMax());
}
