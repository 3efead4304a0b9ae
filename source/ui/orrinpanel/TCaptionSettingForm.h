// The caption dialog: edits the caption the remote sender carries with its
// main video, and whether it is switched off. The edit holds one line (a
// line break pasted into it is the space it shows) of no more than the bytes
// that reach the viewers, and the dialog counts them. OK (or Enter in the edit)
// applies both through the data module, Cancel (or Escape) closes without
// sending anything; opening reads the engine's caption and switch.
//
// GUI thread only.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TCaptionSettingForm : public QDialog {
 public:
  explicit TCaptionSettingForm(QWidget* owner = nullptr);

  void LoadSettings();

  bool Shown = false;
  bool Modified = false;    // the text or the off box changed since the dialog showed
  bool CaptionOff = false;  // the caption is to be switched off

  QLabel* CaptionLabel;
  QLineEdit* CaptionEdit;
  QPushButton* OKButton;
  QPushButton* CancelButton;
  QCheckBox* CaptionOffCheckBox;
  QLabel* CaptionCountLabel;  // bytes used of those the viewers get, as "used/all"

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CaptionEditChange();
  void ShowCount();
  void updateActions();
};
