/*
 * Pairs two auto-repeating arrow buttons with a line edit whose text holds the position. Arrows
 * and the Up and Down keys go through stepBy, which reads the text, adds the step and writes the
 * clamped sum back with setPosition.
 */
#include "up_down.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace platform::gui {
namespace {

QToolButton* arrow(QWidget* parent, Qt::ArrowType type) {
  auto* button = new QToolButton(parent);
  button->setArrowType(type);
  button->setAutoRepeat(true);
  // Without focus, a click leaves the keyboard in the buddy, where Up and Down keep stepping.
  button->setFocusPolicy(Qt::NoFocus);
  button->setIconSize(QSize(8, 6));
  return button;
}

}  // namespace

UpDown::UpDown(QLineEdit* buddy)
    : QWidget(buddy->parentWidget()), _buddy(buddy), _up(arrow(this, Qt::UpArrow)), _down(arrow(this, Qt::DownArrow)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(_up);
  layout->addWidget(_down);
  // As tall as the buddy, each arrow half of it.
  const int height = _buddy->sizeHint().height();
  _up->setFixedSize(16, height / 2);
  // An odd height gives the extra pixel to the down arrow: 21 splits into 10 and 11.
  _down->setFixedSize(16, height - height / 2);
  setFixedSize(16, height);
  connect(_up, &QToolButton::clicked, this, [this] { stepBy(1); });
  connect(_down, &QToolButton::clicked, this, [this] { stepBy(-1); });
  _buddy->installEventFilter(this);
}

QSize UpDown::sizeHint() const { return {16, _buddy->sizeHint().height()}; }

void UpDown::setRange(int minimum, int maximum) {
  _minimum = minimum;
  // A maximum below the minimum is raised to it, and the cached position moves into the new range.
  _maximum = std::max(minimum, maximum);
  _last = std::clamp(_last, _minimum, _maximum);
}

void UpDown::setPosition(int position) {
  _last = std::clamp(position, _minimum, _maximum);
  _buddy->setText(QString::number(_last));
}

int UpDown::position() const {
  bool ok = false;
  const long long typed = _buddy->text().trimmed().toLongLong(&ok);
  // Text that is no whole number leaves _last as it was; reading as long long lets numbers beyond
  // int clamp to the maximum.
  if (ok) _last = static_cast<int>(std::clamp<long long>(typed, _minimum, _maximum));
  return _last;
}

void UpDown::stepBy(int steps) {
  const long long next = static_cast<long long>(position()) + steps;
  setPosition(static_cast<int>(std::clamp<long long>(next, _minimum, _maximum)));
}

bool UpDown::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _buddy && event->type() == QEvent::KeyPress && isEnabled()) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      stepBy(key == Qt::Key_Up ? 1 : -1);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace platform::gui
