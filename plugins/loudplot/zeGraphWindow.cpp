/*
 * Plots a few value series as poly-lines over a green grid into an off-screen QImage, and shows
 * that image in a child widget that only copies it when painted. Window pairs the image with a
 * QPointer to the Canvas, so once the parent destroys the canvas the pointer reads null and the
 * methods that need the widget return early. Values and colours live in GraphSeries objects;
 * redraw asks each one for its polyline at the current size, step and range, and joins the points.
 * Series, step and range changes reach the screen only at the next redraw.
 */
#include "zeGraphWindow.h"

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cassert>

namespace {

constexpr int kInitialSize = 100;
// setNumSeries clamps the count to 0..4096.
constexpr int kMaxSeries = 4096;

QImage blankImage(int width, int height) {
  // Each side is at least 1, so a zero or negative size still gives a 1 x 1 image a painter can
  // draw on.
  QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
  image.fill(Qt::black);
  return image;
}

// The window on screen: copies the off-screen image when it paints.
class Canvas : public QWidget {
 public:
  Canvas(QWidget* parent, const QImage* image) : QWidget(parent), _image(image) {
    // The canvas paints every pixel from the image, so Qt need not erase its background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // _image points into the heap-held Window, which stays put for the life of the zeGraphWindow.
    painter.drawImage(0, 0, *_image);
  }

 private:
  const QImage* _image;
};

// One grid line every `spacing` pixels below `extent`, every second one brighter.
template <class Line>
void drawGrid(QPainter& painter, int extent, int spacing, Line line) {
  // Spacing is the width or height divided by 20 or 10, so a window under 20 pixels wide gives 0,
  // which would never advance the loop.
  if (spacing <= 0) return;
  for (int at = 0; at < extent; at += spacing) {
    painter.setPen(QPen(at % (2 * spacing) == 0 ? QColor(0, 100, 0) : QColor(0, 70, 0), 1));
    line(at);
  }
}

}  // namespace

struct zeGraphWindow::Window {
  QImage image;
  QPointer<Canvas> canvas;  // null once the parent destroyed it
};

zeGraphWindow::zeGraphWindow(QWidget* parent) : _window(std::make_unique<Window>()) {
  _window->image = blankImage(kInitialSize, kInitialSize);
  // The parent owns the canvas; the image's address stays valid because Window sits on the heap
  // and never moves.
  _window->canvas = new Canvas(parent, &_window->image);
  _window->canvas->setGeometry(0, 0, kInitialSize, kInitialSize);
  _window->canvas->show();
}

// data() is null once the parent has destroyed the canvas, and deleting null does nothing.
zeGraphWindow::~zeGraphWindow() { delete _window->canvas.data(); }

void zeGraphWindow::setPosition(int x, int y) {
  // The assert only fires in debug builds; release builds fall through to the null check.
  assert(_window->canvas && "_window != NULL");
  if (_window->canvas) _window->canvas->move(x, y);
}

void zeGraphWindow::getSize(int* width, int* height) const {
  assert(_window->canvas && "_window != NULL");
  *width = _window->canvas ? _window->canvas->width() : 0;
  *height = _window->canvas ? _window->canvas->height() : 0;
}

void zeGraphWindow::setSize(int width, int height) {
  assert(_window->canvas && "_window != NULL");
  if (!_window->canvas) return;
  _window->canvas->resize(width, height);
  // The image follows the size the widget actually took, which may differ from the one asked for,
  // and stays black until the next redraw.
  _window->image = blankImage(_window->canvas->width(), _window->canvas->height());
}

void zeGraphWindow::setNumSeries(int n) { _series.resize(std::clamp(n, 0, kMaxSeries)); }

void zeGraphWindow::setSeriesColor(int index, const uint8_t rgb[3]) {
  if (index >= 0 && index < getNumSeries()) _series[index].setColor(rgb);
}

void zeGraphWindow::addPoint(int index, int value) {
  if (index >= 0 && index < getNumSeries()) _series[index].push(value);
}

void zeGraphWindow::clearAll() {
  for (GraphSeries& s : _series) s.clear();
}

void zeGraphWindow::redraw() {
  if (!_window->canvas) return;
  QImage& image = _window->image;
  const int w = _window->canvas->width();
  const int h = _window->canvas->height();
  // Rebuilds the image if the canvas was resized elsewhere; the comparison uses max(.,1) because
  // blankImage never makes a side of 0.
  if (image.width() != std::max(w, 1) || image.height() != std::max(h, 1)) image = blankImage(w, h);
  QPainter painter(&image);
  painter.fillRect(0, 0, w, h, Qt::black);
  // For a 320-pixel width the spacing is 320 / 20 = 16.
  drawGrid(painter, w, w / 20, [&](int x) { painter.drawLine(x, 0, x, h); });
  drawGrid(painter, h, h / 10, [&](int y) { painter.drawLine(0, y, w, y); });
  for (const GraphSeries& s : _series) {
    // A series with fewer than two points draws nothing, since the line loop starts at the second
    // point.
    const std::vector<GraphPoint> points = s.polyline(w, h, _step, _rangeMin, _rangeMax);
    const uint8_t* rgb = s.color();
    painter.setPen(QPen(QColor(rgb[0], rgb[1], rgb[2]), 1));
    for (size_t i = 1; i < points.size(); ++i)
      painter.drawLine(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
  }
  // Releases the image before the repaint that update schedules reads it.
  painter.end();
  _window->canvas->update();
}

QWidget* zeGraphWindow::widget() const { return _window->canvas.data(); }

const QImage& zeGraphWindow::image() const { return _window->image; }
