// The pointer settings dialog: for each of the receiver's seven pointer
// slots its shape, phrase and colour, and whether pointer positions refer
// to the desktop or to the video window. Every change goes to the engine at
// once; the dialog keeps only the slot it shows (between showings too) and
// the phrases entered while the program runs. While the engine sets the
// shapes up automatically, shape and colour are disabled.
//
// Loading a slot into the controls sends nothing: the colour edits act
// only on the user's changes while the dialog is shown. In Pellampanel a
// value whose query went unanswered shows none (no shape, an empty phrase,
// the colour and coordinate controls disabled, shape and colour too while
// the automatic setup is not known) and is asked again at each status tick
// until the engine answers it or the user changes it; Enter sends no phrase
// the user did not write.
//
// GUI thread only.
#pragma once

#include <QDialog>

#include <chrono>
#include <vector>

#include "engine_fields.h"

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
  // A status tick while the dialog shows: what the engine left unanswered
  // asked again.
  void FillWaitingFields();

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

  enum Field { kShape, kPhrase, kColor, kAutomatic, kCoordinate };
  std::vector<platform::gui::EngineFields::Field> Fields();
  // Asks `query` of the engine within the fill's time and gives its answer
  // to `show`; false, nothing shown, when it went unanswered.
  template <typename Query, typename Show>
  bool Fill(Query query, Show show);
  // Shape and colour take changes while the engine's automatic setup is
  // known to be off, the colour once it is known too.
  void EnableManualControls();

  TMainDataModule& _dataModule;
  platform::gui::EngineFields _fields;
  std::chrono::steady_clock::time_point _fillUntil;  // the running fill's time
  bool _manual = false;      // the automatic setup is known to be off
  bool _colorKnown = false;  // the colour edits show the engine's colour
};
