// The source settings dialog: the property pages of the remote sender's
// video and audio sources (listed only: a page cannot open across
// machines, so the property buttons stay disabled) and the direct video
// and DV interleaved modes (the data module's actions). Opening, and
// switching direct video mode, fill it from the engine.
//
// GUI thread only.
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

class TSourceSettingForm : public QDialog {
 public:
  explicit TSourceSettingForm(QWidget* owner = nullptr);

  void LoadSettings();

  QGroupBox* VideoSourceGroupBox;
  QLabel* VideoSourcePropertyLabel;
  QComboBox* VideoSourcePropertyComboBox;
  QPushButton* VideoSourcePropertyButton;
  QCheckBox* DirectVideoModeCheckBox;
  QCheckBox* DVInterleavedModeCheckBox;
  QGroupBox* AudioSourceGroupBox;
  QLabel* AudioSourcePropertyLabel;
  QComboBox* AudioSourcePropertyComboBox;
  QPushButton* AudioSourcePropertyButton;

 protected:
  void showEvent(QShowEvent* event) override;
};
