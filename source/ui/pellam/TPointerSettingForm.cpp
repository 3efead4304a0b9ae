/*
 * Builds the pointer settings dialog, ties its radios and colour button to the data module's
 * actions, and moves values between the controls and the engine's pointer calls. The engine's
 * values of the slot shown go into the controls through _fields. Its five entries, from Fields,
 * each pair a fill, which asks the engine through Fill, with what the controls show when that
 * query goes unanswered. LoadPointerSetting runs every entry with no deadline. FillWaitingFields,
 * on a tick while Shown, gives the waiting ones a turn within the panel's budget. User choices go
 * to the engine at once and mark their field edited. A colour goes to the engine as three bytes
 * and to the data module's chooser packed as r + g·256 + b·65536.
 */
#include "TPointerSettingForm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <array>
#include <initializer_list>

#include "TMainDataModule.h"
#include "TReceiverMainForm.h"
#include "pellam_build.h"
#include "dialog_fields.h"
#include "plain_label.h"
#include "tick_walk.h"
#include "up_down.h"

namespace {

using platform::gui::Action;

// A colour component's edit with its up-down (0 to 255, at 255).
platform::gui::UpDown* colorUpDown(QLineEdit* edit, const char* name) {
  auto* upDown = named(new platform::gui::UpDown(edit), name);
  upDown->setRange(0, 255);
  upDown->setPosition(255);
  edit->setFixedWidth(40);
  return upDown;
}

}  // namespace

// _fields is built from Fields() before this body runs, but the lambdas it holds reach controls
// that are only created below.
TPointerSettingForm::TPointerSettingForm(TMainDataModule& dataModule)
    : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint),
      _dataModule(dataModule),
      _fields(Fields()) {
  setObjectName("PointerSettingForm");
  setWindowTitle("ポインタの設定");
  setFixedSize(353, 225);

  PointerCoordinateGroupBox = named(new QGroupBox(this), "PointerCoordinateGroupBox");
  PointerCoordinateDesktopWindowRadio =
      named(new QRadioButton(PointerCoordinateGroupBox), "PointerCoordinateDesktopWindowRadio");
  PointerCoordinateVideoWindowRadio =
      named(new QRadioButton(PointerCoordinateGroupBox), "PointerCoordinateVideoWindowRadio");
  // The actions decide which one is checked (also neither, for a value
  // that is no coordinate).
  for (QRadioButton* radio : {PointerCoordinateDesktopWindowRadio, PointerCoordinateVideoWindowRadio})
    radio->setAutoExclusive(false);
  auto* coordinates = new QHBoxLayout(PointerCoordinateGroupBox);
  coordinates->addWidget(PointerCoordinateDesktopWindowRadio);
  coordinates->addWidget(PointerCoordinateVideoWindowRadio);

  PointerSettingGroupBox = named(new QGroupBox(this), "PointerSettingGroupBox");
  PointerSelectionComboBox = named(new QComboBox(PointerSettingGroupBox), "PointerSelectionComboBox");
  PointerShapeLabel = named(new PlainLabel(PointerSettingGroupBox), "PointerShapeLabel");
  PointerShapeComboBox = named(new QComboBox(PointerSettingGroupBox), "PointerShapeComboBox");
  PointerPhraseLabel = named(new PlainLabel(PointerSettingGroupBox), "PointerPhraseLabel");
  PointerPhraseComboBox = named(new QComboBox(PointerSettingGroupBox), "PointerPhraseComboBox");
  PointerPhraseComboBox->setEditable(true);
  PointerPhraseComboBox->setInsertPolicy(QComboBox::NoInsert);
  // A phrase is one line: the engine takes none with a line break.
  PointerPhraseComboBox->setValidator(new OneLineValidator(PointerPhraseComboBox));
  PointerColorLabel = named(new PlainLabel(PointerSettingGroupBox), "PointerColorLabel");
  PointerColorRLabel = named(new PlainLabel(PointerSettingGroupBox, "r"), "PointerColorRLabel");
  PointerColorGLabel = named(new PlainLabel(PointerSettingGroupBox, "g"), "PointerColorGLabel");
  PointerColorBLabel = named(new PlainLabel(PointerSettingGroupBox, "b"), "PointerColorBLabel");
  PointerColorREdit = named(new QLineEdit(PointerSettingGroupBox), "PointerColorREdit");
  PointerColorGEdit = named(new QLineEdit(PointerSettingGroupBox), "PointerColorGEdit");
  PointerColorBEdit = named(new QLineEdit(PointerSettingGroupBox), "PointerColorBEdit");
  PointerColorRUpDown = colorUpDown(PointerColorREdit, "PointerColorRUpDown");
  PointerColorGUpDown = colorUpDown(PointerColorGEdit, "PointerColorGUpDown");
  PointerColorBUpDown = colorUpDown(PointerColorBEdit, "PointerColorBUpDown");
  PointerColorChooseButton = named(new QPushButton(PointerSettingGroupBox), "PointerColorChooseButton");
  PointerColorChooseButton->setFixedWidth(32);
  // Enter belongs to the field it is typed in: the chooser opens by a click only.
  PointerColorChooseButton->setAutoDefault(false);

  auto* settings = new QGridLayout(PointerSettingGroupBox);
  settings->addWidget(PointerSelectionComboBox, 0, 0, 1, 2);
  settings->addWidget(PointerShapeLabel, 1, 0);
  settings->addWidget(PointerShapeComboBox, 1, 1);
  settings->addWidget(PointerPhraseLabel, 2, 0);
  settings->addWidget(PointerPhraseComboBox, 2, 1);
  settings->addWidget(PointerColorLabel, 3, 0);
  auto* color = new QHBoxLayout;
  const std::tuple<QLabel*, QLineEdit*, platform::gui::UpDown*> components[] = {
      {PointerColorRLabel, PointerColorREdit, PointerColorRUpDown},
      {PointerColorGLabel, PointerColorGEdit, PointerColorGUpDown},
      {PointerColorBLabel, PointerColorBEdit, PointerColorBUpDown}};
  for (const auto& [label, edit, upDown] : components) {
    color->addWidget(label);
    color->addWidget(edit);
    color->addWidget(upDown);
  }
  color->addWidget(PointerColorChooseButton);
  settings->addLayout(color, 3, 1);
  settings->setColumnStretch(1, 1);

  auto* form = new QVBoxLayout(this);
  form->addWidget(PointerCoordinateGroupBox);
  form->addWidget(PointerSettingGroupBox);

  TMainDataModule& dm = _dataModule;
  // Each coordinate action sends its value (0 desktop, 1 video window), checks itself and unchecks
  // the other by hand, because the radios are not auto-exclusive.
  dm.PointerCoordinateDesktopWindowAction->setOnExecute([&dm](Action& a) {
    PellamSetPointerCoordinate(0);
    a.setChecked(true);
    dm.PointerCoordinateVideoWindowAction->setChecked(false);
  });
  dm.PointerCoordinateVideoWindowAction->setOnExecute([&dm](Action& a) {
    PellamSetPointerCoordinate(1);
    a.setChecked(true);
    dm.PointerCoordinateDesktopWindowAction->setChecked(false);
  });
  dm.PointerColorChooseAction->setOnExecute([this](Action&) { PointerColorChoose(); });
  platform::gui::bindButton(PointerCoordinateDesktopWindowRadio, dm.PointerCoordinateDesktopWindowAction);
  platform::gui::bindButton(PointerCoordinateVideoWindowRadio, dm.PointerCoordinateVideoWindowAction);
  platform::gui::bindButton(PointerColorChooseButton, dm.PointerColorChooseAction);

  // Only the user's choices act: loading the controls fires none of these.
  connect(PointerSelectionComboBox, &QComboBox::activated, this,
          [this](int index) { PointerSelectionComboBoxChange(index); });
  connect(PointerShapeComboBox, &QComboBox::activated, this, [this](int index) { PointerShapeComboBoxChange(index); });
  connect(PointerPhraseComboBox, &QComboBox::activated, this, [this](int index) { PointerPhraseComboBoxClick(index); });
  // Keys reach the combo box, which has the focus and hands them on to its
  // line edit directly: the filter sits on the combo box.
  PointerPhraseComboBox->installEventFilter(this);
  // Typing in the phrase's line edit marks the phrase edited, so the engine's answer no longer
  // takes the place of the user's text.
  connect(PointerPhraseComboBox->lineEdit(), &QLineEdit::textEdited, this, [this] { _fields.edited(kPhrase); });
  // textChanged also fires when code sets the text. So SetColorEdits and the clearing step block
  // it, and PointerColorEditChange sends only while Shown with a known colour.
  for (QLineEdit* edit : {PointerColorREdit, PointerColorGEdit, PointerColorBEdit})
    connect(edit, &QLineEdit::textChanged, this, [this] { PointerColorEditChange(); });
}

void TPointerSettingForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The slot kept from the last showing is shown again before its values are loaded. Shown turns
  // true only after the load, so nothing the load does to the colour edits is sent.
  PointerSelectionComboBox->setCurrentIndex(PointerSlot);
  LoadPointerSetting();
  Shown = true;
}

void TPointerSettingForm::hideEvent(QHideEvent* event) {
  Shown = false;
  QDialog::hideEvent(event);
}

bool TPointerSettingForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == PointerPhraseComboBox && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      PointerPhraseComboBoxEnter();
      return true;  // neither the combo box nor the dialog acts on it
    }
  }
  return QDialog::eventFilter(watched, event);
}

// The entries follow the Field enum's order, so kShape through kCoordinate index them; the second
// lambda of each is what shows when its query goes unanswered.
std::vector<platform::gui::EngineFields::Field> TPointerSettingForm::Fields() {
  return {
      {[this] {
         return Fill([this] { return PellamGetPointer(PointerSlot); },
                     [this](int shape) {
                       // A shape number outside the combo box's items selects nothing, rather than
                       // the wrong item or an invalid index.
                       PointerShapeComboBox->setCurrentIndex(
                           shape >= 0 && shape < PointerShapeComboBox->count() ? shape : -1);
                     });
       },
       [this] { PointerShapeComboBox->setCurrentIndex(-1); }},
      {[this] {
         return Fill([this] { return QString::fromUtf8(PellamGetPointerPhrase(PointerSlot)); },
                     [this](const QString& phrase) { PointerPhraseComboBox->setEditText(phrase); });
       },
       [this] { PointerPhraseComboBox->setEditText(QString()); }},
      {[this] {
         const auto color = [this] {
           std::array<unsigned char, 3> rgb = {0, 0, 0};
           PellamGetPointerColor(PointerSlot, rgb.data());
           return rgb;
         };
         return Fill(color, [this](const std::array<unsigned char, 3>& rgb) {
           SetColorEdits(rgb[0], rgb[1], rgb[2]);
           // The chooser opens on the engine's colour: r 255, g 128, b 0 packs to 255 + 128·256 =
           // 33023.
           _dataModule.ColorDialog.Color = rgb[0] + rgb[1] * 256 + rgb[2] * 65536;
           _colorKnown = true;
           EnableManualControls();
         });
       },
       [this] {
         // The edits are emptied with their signals blocked, and _colorKnown is cleared, so the
         // empty text is never sent as a colour.
         for (QLineEdit* edit : {PointerColorREdit, PointerColorGEdit, PointerColorBEdit}) {
           const QSignalBlocker blocker(edit);
           edit->clear();
         }
         _colorKnown = false;
         EnableManualControls();
       }},
      {[this] {
         // Automatic setup on means not manual, which disables shape and colour.
         return Fill(PellamGetPointerAutomaticSetupOn, [this](bool on) {
           _manual = !on;
           EnableManualControls();
         });
       },
       [this] {
         // An unanswered automatic setup counts as not manual, so shape and colour stay disabled
         // until it is known to be off.
         _manual = false;
         EnableManualControls();
       }},
      {[this] {
         return Fill(PellamGetPointerCoordinate, [this](int coordinate) {
           TMainDataModule& dm = _dataModule;
           // Both choices are enabled once the engine answers; a coordinate other than 0 or 1
           // checks neither.
           for (Action* choice : {dm.PointerCoordinateDesktopWindowAction, dm.PointerCoordinateVideoWindowAction})
             choice->setEnabled(true);
           dm.PointerCoordinateDesktopWindowAction->setChecked(coordinate == 0);
           dm.PointerCoordinateVideoWindowAction->setChecked(coordinate == 1);
         });
       },
       [this] {
         TMainDataModule& dm = _dataModule;
         for (Action* choice : {dm.PointerCoordinateDesktopWindowAction, dm.PointerCoordinateVideoWindowAction}) {
           choice->setChecked(false);
           choice->setEnabled(false);
         }
       }},
  };
}

template <typename Query, typename Show>
bool TPointerSettingForm::Fill(Query query, Show show) {
  // The query may be asked until _fillUntil. When the main form says to stop asking, the answer is
  // dropped and false returned, so `show` never sees it.
  const auto value = _dataModule.MainForm.Answers.ask(query, _fillUntil);
  if (_dataModule.MainForm.StopAsking()) return false;
  show(value);
  return true;
}

void TPointerSettingForm::EnableManualControls() {
  // The component controls and the chooser need the colour read from the engine as well as manual
  // mode, so no component the engine did not give is edited and sent.
  const bool color = _manual && _colorKnown;
  for (QWidget* control : std::initializer_list<QWidget*>{PointerShapeLabel, PointerShapeComboBox, PointerColorLabel})
    control->setEnabled(_manual);
  for (QWidget* control :
       std::initializer_list<QWidget*>{PointerColorRLabel, PointerColorGLabel, PointerColorBLabel, PointerColorREdit,
                                       PointerColorGEdit, PointerColorBEdit, PointerColorRUpDown, PointerColorGUpDown,
                                       PointerColorBUpDown})
    control->setEnabled(color);
  _dataModule.PointerColorChooseAction->setEnabled(color);
}

void TPointerSettingForm::LoadPointerSetting() {
  // A full load sets no deadline, unlike the tick's fill below, which is bounded by the panel's
  // budget.
  _fillUntil = std::chrono::steady_clock::time_point::max();
  _fields.readAll();
}

void TPointerSettingForm::FillWaitingFields() {
  if (!Shown) return;
  // The waiting fields get one turn, ending at most one panel budget after now.
  _fillUntil = platform::gui::TickWalk::Clock::now() + platform::gui::TickWalk::kPanelBudget;
  _fields.turn(_fillUntil);
}

// A new slot reloads every field, so nothing of the previous slot stays shown.
void TPointerSettingForm::PointerSelectionComboBoxChange(int index) {
  PointerSlot = index;
  LoadPointerSetting();
}

void TPointerSettingForm::PointerShapeComboBoxChange(int index) {
  // Marked edited before sending, so a waiting fill does not overwrite the user's shape.
  _fields.edited(kShape);
  PellamSetPointer(PointerSlot, index);
}

void TPointerSettingForm::PointerPhraseComboBoxClick(int index) {
  _fields.edited(kPhrase);
  PellamSetPointerPhrase(PointerSlot, PointerPhraseComboBox->itemText(index).toUtf8().constData());
}

void TPointerSettingForm::PointerPhraseComboBoxEnter() {
  if (_fields.waiting(kPhrase)) return;  // no phrase the user wrote, none the engine answered
  const QString phrase = PointerPhraseComboBox->currentText();
  PellamSetPointerPhrase(PointerSlot, phrase.toUtf8().constData());
  // The phrase is sent first. It is added to the list only when no item matches it regardless of
  // case, so "Hello" after "hello" is sent but keeps one entry.
  for (int i = 0; i < PointerPhraseComboBox->count(); ++i)
    if (PointerPhraseComboBox->itemText(i).compare(phrase, Qt::CaseInsensitive) == 0) return;
  // addItem runs with the combo box's signals blocked, and setEditText keeps the typed text in the
  // edit afterwards.
  const QSignalBlocker blocker(PointerPhraseComboBox);
  PointerPhraseComboBox->addItem(phrase);
  PointerPhraseComboBox->setEditText(phrase);
}

void TPointerSettingForm::PointerColorEditChange() {
  if (Shown && _colorKnown) SendColor();  // never a colour with components nobody chose
}

void TPointerSettingForm::PointerColorChoose() {
  // A cancelled chooser changes nothing. The chosen colour is unpacked, e.g. 33023 gives r 33023 %
  // 256 = 255, g 33023 / 256 % 256 = 128, b 33023 / 65536 = 0.
  if (!_dataModule.ColorDialog.Execute(this)) return;
  const int c = _dataModule.ColorDialog.Color;
  SetColorEdits(c % 256, c / 256 % 256, c / 65536 % 256);
  SendColor();  // the three components at once
}

void TPointerSettingForm::SetColorEdits(int r, int g, int b) {
  // The up-downs set their edits' text, and the blockers keep each of the three changes from
  // sending a partial colour.
  const QSignalBlocker blockR(PointerColorREdit), blockG(PointerColorGEdit), blockB(PointerColorBEdit);
  PointerColorRUpDown->setPosition(r);
  PointerColorGUpDown->setPosition(g);
  PointerColorBUpDown->setPosition(b);
}

void TPointerSettingForm::SendColor() {
  // The up-downs keep 0 to 255 (set in colorUpDown), so each position fits its byte unchanged.
  const unsigned char rgb[3] = {static_cast<unsigned char>(PointerColorRUpDown->position()),
                                static_cast<unsigned char>(PointerColorGUpDown->position()),
                                static_cast<unsigned char>(PointerColorBUpDown->position())};
  PellamSetPointerColor(PointerSlot, rgb);
  _dataModule.ColorDialog.Color = rgb[0] + rgb[1] * 256 + rgb[2] * 65536;
}
