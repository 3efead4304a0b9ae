#include "plain_label.h"

PlainLabel::PlainLabel(QWidget* parent, const QString& text) : QLabel(parent) {
  setTextFormat(Qt::PlainText);  // before any text is set
  setText(text);
}
