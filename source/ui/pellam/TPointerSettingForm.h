// The pointer settings dialog: for each of the receiver's seven pointer
// slots its shape, phrase and colour, and whether pointer positions refer
// to the desktop or to the video window. Every change goes to the engine at
// once; the dialog keeps only the slot it shows (between showings too) and
// the phrases entered while the program runs. While the engine sets the
// shapes up automatically, shape and colour are disabled.
//
// Loading a slot into the controls sends nothing: the colour edits act
// only on the user's changes while the dialog is shown.
//
// GUI thread only.
#pragma once

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TMainDataModule;
namespace platform::gui {
class UpDown;
}

class TPointerSettingForm : public QDialog {
 public:
  // Gives the data module's pointer settings actions their handlers.
  explicit TPointerSettingForm(TMainDataModule& dataModule);

  // The engine's values of the selected slot into the controls.
  void LoadPointerSetting();

  bool Shown = false;   // from the end of FormShow to FormHide
  int PointerSlot = 0;  // PointerSlotEnum

  QGroupBox* PointerCoordinateGroupBox;
  QRadioButton* PointerCoordinateDesktopWindowRadio;
  QRadioButton* PointerCoordinateVideoWindowRadio;
  QGroupBox* PointerSettingGroupBox;
  QComboBox* PointerSelectionComboBox;
  QLabel* PointerShapeLabel;
  QComboBox* PointerShapeComboBox;
  QLabel* PointerPhraseLabel;
  QComboBox* PointerPhraseComboBox;  // editable; Enter sends the text
  QLabel* PointerColorLabel;
  QLabel* PointerColorRLabel;
  QLabel* PointerColorGLabel;
  QLabel* PointerColorBLabel;
  QLineEdit* PointerColorREdit;
  QLineEdit* PointerColorGEdit;
  QLineEdit* PointerColorBEdit;
  platform::gui::UpDown* PointerColorRUpDown;  // 0 to 255: the colour sent is theirs
  platform::gui::UpDown* PointerColorGUpDown;
  platform::gui::UpDown* PointerColorBUpDown;
  QPushButton* PointerColorChooseButton;

 protected:
  void showEvent(QShowEvent* event) override;  // FormShow
  void hideEvent(QHideEvent* event) override;  // FormHide
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void PointerSelectionComboBoxChange(int index);
  void PointerShapeComboBoxChange(int index);
  void PointerPhraseComboBoxClick(int index);
  void PointerPhraseComboBoxEnter();
  void PointerColorEditChange();
  void PointerColorChoose();
  // Shows a colour in the three edits without running their change handlers.
  void SetColorEdits(int r, int g, int b);
  // The three up-downs' positions as the engine's colour, and the chooser's.
  void SendColor();

  TMainDataModule& _dataModule;
};
