// An up-down control: a pair of arrow buttons attached to a buddy line
// edit, stepping the number in the edit one at a time within a range (no
// wrap-around), as dialogs of the programs pair a typed number with arrows.
// The range limits only the arrows (and position()): the user may type any
// text into the buddy, and a dialog that wants the typed text reads the
// edit itself.
//
// The buddy's text is the position: setPosition() writes it in decimal
// without separators (which runs the edit's change handlers like typing);
// position() reads it back, clamped to the range, or answers the last
// position when the text is no number. The Up and Down keys in the buddy
// step like the arrows.
//
// GUI thread only.
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace platform::gui {

class UpDown : public QWidget {
 public:
  // Places itself at the right of `buddy`, in the buddy's parent.
  explicit UpDown(QLineEdit* buddy);

  void setRange(int minimum, int maximum);
  int minimum() const { return _minimum; }
  int maximum() const { return _maximum; }

  // Clamps `position` to the range and writes it into the buddy.
  void setPosition(int position);
  int position() const;

  // One step up or down (what the arrows do).
  void stepBy(int steps);

  QLineEdit* buddy() const { return _buddy; }
  QToolButton* upButton() const { return _up; }
  QToolButton* downButton() const { return _down; }

  QSize sizeHint() const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* _buddy;
  QToolButton* _up;
  QToolButton* _down;
  int _minimum = 0;
  int _maximum = 100;
  mutable int _last = 0;  // the last position the text gave or this control wrote
};

}  // namespace platform::gui
