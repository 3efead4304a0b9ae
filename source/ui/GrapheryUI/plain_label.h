// The label every window of the programs shows its texts in: a text stands
// as it is, never read as rich text. The texts come from language files and
// from the network, and rich text would load whatever file an image names
// ("<img src=/dev/zero>" reads without end).
//
// GUI thread only.
#pragma once

#include <QLabel>
#include <QString>

class PlainLabel : public QLabel {
 public:
  explicit PlainLabel(QWidget* parent = nullptr, const QString& text = {});
};
