// The focus display settings dialog: the focus frame and the coordinate
// system of the focus position (the data module's actions), the two
// resolutions of the partial zoom, resolution, mask shape and mask size of
// the non-linear zoom, and the resolutions, mask shape and blending of the
// image compound, each sent to the remote sender as soon as the user picks
// it. Opening fills every control from the engine and sends nothing.
//
// GUI thread only.
#pragma once

#include <QDialog>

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
  // A picked list entry: its setter, and the window layout where it matters.
  void ComboBoxChange(QComboBox* box);
  void BulgelensMaskSizeEditChange(QLineEdit* edit);
};
