// The focus display settings dialog: the focus frame and the coordinate
// system of the focus position (the data module's actions), the two
// resolutions of the partial zoom, resolution, mask shape and mask size of
// the non-linear zoom, and the resolutions, mask shape and blending of the
// image compound, each sent to the remote sender as soon as the user picks
// it. Opening fills every control from the engine and sends nothing; one
// the sender left unanswered shows no value (no list entry; the mask size,
// frame and coordinate controls disabled) and is asked again at each status
// tick until the sender answers it.
//
// GUI thread only.
#pragma once

#include <QDialog>

#include "engine_fields.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace platform::gui {
class UpDown;
}

class TFocusDisplaySettingForm : public QDialog {
 public:
  // The frame sizes of the resolution lists (positions 0 to 15 are the
  // engine's values; "keep the input size" is not offered).
  static const char* const kResolutionTexts[16];

  // Binds the check box and radio buttons to the data module's actions.
  explicit TFocusDisplaySettingForm(QWidget* owner = nullptr);

  void LoadSettings();
  // A status tick while the dialog shows: what the sender left unanswered
  // asked again.
  void FillWaitingFields();

  bool Shown = false;

  QCheckBox* ShowFocusFrameCheckBox;
  QGroupBox* FocusCoordinateGroupBox;
  QRadioButton* FocusCoordinateDesktopWindowRadio;
  QRadioButton* FocusCoordinateVideoWindowRadio;
  QGroupBox* PartialZoomGroupBox;
  QLabel* PartialZoomOutputResolutionLabel;
  QComboBox* PartialZoomOutputResolutionComboBox;
  QLabel* PartialZoomSourceResolutionLabel;
  QComboBox* PartialZoomSourceResolutionComboBox;
  QGroupBox* BulgelensGroupBox;
  QLabel* BulgelensResolutionLabel;
  QComboBox* BulgelensResolutionComboBox;
  QLabel* BulgelensMaskLabel;
  QComboBox* BulgelensMaskComboBox;
  QLabel* BulgelensMaskSizeLabel;
  QLabel* BulgelensMaskWidthLabel;
  QLineEdit* BulgelensMaskWidthEdit;
  platform::gui::UpDown* BulgelensMaskWidthUpDown;
  QLabel* BulgelensMaskHeightLabel;
  QLineEdit* BulgelensMaskHeightEdit;
  platform::gui::UpDown* BulgelensMaskHeightUpDown;
  QGroupBox* ImageCompoundGroupBox;
  QLabel* ImageCompoundBaseResolutionLabel;
  QComboBox* ImageCompoundBaseResolutionComboBox;
  QLabel* ImageCompoundAddResolutionLabel;
  QComboBox* ImageCompoundAddResolutionComboBox;
  QLabel* ImageCompoundMaskLabel;
  QComboBox* ImageCompoundMaskComboBox;
  QLabel* ImageCompoundBlendingLabel;
  QComboBox* ImageCompoundBlendingComboBox;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  // The fields in the fill order: the first four lists, the mask size, the
  // last four lists, the frame, the coordinate.
  std::vector<platform::gui::EngineFields::Field> Fields();
  void ShowMaskSize(int width, int height);
  void ShowNoMaskSize();
  void ShowCoordinate(int coordinate);  // neither radio for one of neither kind; enabled when shown

  platform::gui::EngineFields _fields;
  platform::gui::EngineFields::Clock::time_point _fillUntil;  // the running fill's time

  // A picked list entry: its setter, and the window layout where it matters.
  void ComboBoxChange(QComboBox* box);
  void BulgelensMaskSizeEditChange(QLineEdit* edit);
};
