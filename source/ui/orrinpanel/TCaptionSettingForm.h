// The caption dialog: edits the caption the remote sender carries with its
// main video, and whether it is switched off. The edit holds one line (a
// line break pasted into it is the space it shows) of no more than the bytes
// that reach the viewers, and the dialog counts them. OK (or Enter in the edit)
// applies both through the data module, Cancel (or Escape) closes without
// sending anything; opening reads the engine's caption and switch. One the
// sender left unanswered shows no value (the off box disabled) and is asked
// again at each status tick until it answers, unless the user changed the
// caption; meanwhile Enter applies no caption the user did not write, and no
// switch is sent.
//
// GUI thread only.
#pragma once

#include <QDialog>

#include "engine_fields.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TCaptionSettingForm : public QDialog {
 public:
  explicit TCaptionSettingForm(QWidget* owner = nullptr);

  void LoadSettings();
  // A status tick while the dialog shows: what the sender left unanswered
  // asked again.
  void FillWaitingFields();
  enum Field { kCaption, kSwitch };
  // Whether the shown dialog knows nothing of the field: its query went
  // unanswered and the user did not write it. Applying leaves it as it is.
  bool Unknown(Field field) const;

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

  platform::gui::EngineFields _fields;
  bool _filling = false;  // the sender's caption goes into the edit: no change of the user's
};
