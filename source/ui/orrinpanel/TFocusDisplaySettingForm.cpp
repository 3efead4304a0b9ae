/*
 * Builds the focus display dialog: the focus frame switch, the focus coordinate choice, and the
 * lists and mask size of partial zoom, bulgelens and image compound. Each of these is read from
 * the sender and sent back as the user changes it. One table of eight list bindings drives both
 * directions: Fields turns it, with the mask size, focus frame and coordinate, into the dialog's
 * fields, and ComboBoxChange looks a picked list up in it to send that list. LoadSettings reads
 * every field when the dialog shows, and FillWaitingFields turns them again within a status tick's
 * time budget. Fills from the sender disable a mask edit for the moment, so its change handler
 * sends nothing.
 */
#include "TFocusDisplaySettingForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <initializer_list>
#include <utility>
#include <vector>

#include "OrrinIfSettings.h"
#include "TMainDataModule.h"
#include "dialog_parts.h"
#include "orrin_flat.h"
#include "orrinpanel_forms.h"
#include "panel_flat.h"
#include "tick_walk.h"
#include "up_down.h"

using platform::gui::UpDown;
using namespace orrinpanel::dialog;

// The sixteen resolution names in list order: a resolution list's position is the value read from
// and sent to the sender as it stands, so picking CIF sends 2.
const char* const TFocusDisplaySettingForm::kResolutionTexts[16] = {
    "SQCIF",   "QCIF",     "CIF",       "160x120",   "320x240",   "360x240",    "640x480",   "720x480",
    "800x600", "1024x768", "1280x1024", "1600x1200", "HDTV 720p", "HDTV 1080i", "SDTV 480p", "SDTV 480i"};

namespace {

// What each list reads when the dialog fills and sends when the user picks.
struct ListBinding {
  // A member pointer lets the one static table serve the dialog object that owns the lists.
  QComboBox* TFocusDisplaySettingForm::*box;
  int (*get)();
  void (*set)(int);
  bool layoutVideoWindow;  // the sender lays its video window out again after the change
};
// In fill order: the first four, then the mask size, then the last four.
const ListBinding kLists[] = {
    {&TFocusDisplaySettingForm::PartialZoomOutputResolutionComboBox, &OrrinGetPartialZoomOutputVideoResolution,
     &OrrinSetPartialZoomOutputVideoResolution, false},
    {&TFocusDisplaySettingForm::PartialZoomSourceResolutionComboBox, &OrrinGetPartialZoomSourceVideoResolution,
     &OrrinSetPartialZoomSourceVideoResolution, true},
    {&TFocusDisplaySettingForm::BulgelensResolutionComboBox, &OrrinGetBulgelensOutputVideoResolution,
     &OrrinSetBulgelensOutputVideoResolution, false},
    {&TFocusDisplaySettingForm::BulgelensMaskComboBox, &OrrinGetBulgelensMaskType, &OrrinSetBulgelensMaskType, false},
    {&TFocusDisplaySettingForm::ImageCompoundBaseResolutionComboBox, &OrrinGetImageCompoundBaseVideoResolution,
     &OrrinSetImageCompoundBaseVideoResolution, true},
    {&TFocusDisplaySettingForm::ImageCompoundAddResolutionComboBox, &OrrinGetImageCompoundAdditionalVideoResolution,
     &OrrinSetImageCompoundAdditionalVideoResolution, true},
    {&TFocusDisplaySettingForm::ImageCompoundMaskComboBox, &OrrinGetImageCompoundMaskType,
     &OrrinSetImageCompoundMaskType, false},
    {&TFocusDisplaySettingForm::ImageCompoundBlendingComboBox, &OrrinGetImageCompoundBlendingType,
     &OrrinSetImageCompoundBlendingType, false},
};
// Fields reads the mask size after this many entries of kLists, so reordering the table's first
// entries moves where the mask size falls in the fill order.
constexpr std::size_t kListsBeforeMaskSize = 4;

// Each list shows up to nine items at once; only the resolution lists get the sixteen names here,
// and the others start empty.
QComboBox* list(QWidget* parent, const char* name, bool resolutions) {
  auto* box = named(new QComboBox(parent), name);
  box->setMaxVisibleItems(9);
  if (resolutions)
    for (const char* text : TFocusDisplaySettingForm::kResolutionTexts) box->addItem(text);
  return box;
}

// A label and its list on one row of a group's grid.
void addRow(QGridLayout* grid, int row, QLabel* label, QWidget* field) {
  grid->addWidget(label, row, 0);
  // The field spans columns 1 to 4, matching the mask size layout that bulgelens puts on its row
  // 2.
  grid->addWidget(field, row, 1, 1, 4);
}

// Sets a list's position from the engine without the user's handler.
void fill(QComboBox* box, int position) {
  // A position outside the list, such as -1, or 16 on the sixteen resolutions, shows no item;
  // afterwards the box has the enabled state it had before.
  const bool enabled = box->isEnabled();
  box->setEnabled(false);
  box->setCurrentIndex(position >= 0 && position < box->count() ? position : -1);
  box->setEnabled(enabled);
}

// Setting the position through the up-down built on the edit can change the edit's text and so run
// BulgelensMaskSizeEditChange; the edit is disabled meanwhile, and its earlier state comes back
// after.
void fillMaskSide(QLineEdit* edit, UpDown* upDown, int side) {
  const bool enabled = edit->isEnabled();
  edit->setEnabled(false);  // the change handler ignores a disabled edit
  upDown->setPosition(side);
  edit->setEnabled(enabled);
}

}  // namespace

TFocusDisplaySettingForm::TFocusDisplaySettingForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint), _fields(Fields()) {
  setObjectName("FocusDisplaySettingForm");
  TMainDataModule* dm = MainDataModule;

  ShowFocusFrameCheckBox = named(new QCheckBox(this), "ShowFocusFrameCheckBox");
  // The check box and the radios follow data-module actions, which the focus frame field and
  // ShowCoordinate set and enable.
  platform::gui::bindButton(ShowFocusFrameCheckBox, dm->ShowFocusFrameAction);

  FocusCoordinateGroupBox = named(new QGroupBox(this), "FocusCoordinateGroupBox");
  FocusCoordinateDesktopWindowRadio =
      named(new QRadioButton(FocusCoordinateGroupBox), "FocusCoordinateDesktopWindowRadio");
  FocusCoordinateVideoWindowRadio = named(new QRadioButton(FocusCoordinateGroupBox), "FocusCoordinateVideoWindowRadio");
  platform::gui::bindButton(FocusCoordinateDesktopWindowRadio, dm->FocusCoordinateDesktopWindowAction);
  platform::gui::bindButton(FocusCoordinateVideoWindowRadio, dm->FocusCoordinateVideoWindowAction);
  auto* coordinates = new QHBoxLayout(FocusCoordinateGroupBox);
  coordinates->addWidget(FocusCoordinateDesktopWindowRadio);
  coordinates->addWidget(FocusCoordinateVideoWindowRadio);

  PartialZoomGroupBox = named(new QGroupBox(this), "PartialZoomGroupBox");
  PartialZoomOutputResolutionLabel = label(PartialZoomGroupBox, "PartialZoomOutputResolutionLabel");
  PartialZoomOutputResolutionComboBox = list(PartialZoomGroupBox, "PartialZoomOutputResolutionComboBox", true);
  PartialZoomSourceResolutionLabel = label(PartialZoomGroupBox, "PartialZoomSourceResolutionLabel");
  PartialZoomSourceResolutionComboBox = list(PartialZoomGroupBox, "PartialZoomSourceResolutionComboBox", true);
  auto* partialZoom = new QGridLayout(PartialZoomGroupBox);
  addRow(partialZoom, 0, PartialZoomOutputResolutionLabel, PartialZoomOutputResolutionComboBox);
  addRow(partialZoom, 1, PartialZoomSourceResolutionLabel, PartialZoomSourceResolutionComboBox);

  BulgelensGroupBox = named(new QGroupBox(this), "BulgelensGroupBox");
  BulgelensResolutionLabel = label(BulgelensGroupBox, "BulgelensResolutionLabel");
  BulgelensResolutionComboBox = list(BulgelensGroupBox, "BulgelensResolutionComboBox", true);
  BulgelensMaskLabel = label(BulgelensGroupBox, "BulgelensMaskLabel");
  BulgelensMaskComboBox = list(BulgelensGroupBox, "BulgelensMaskComboBox", false);
  BulgelensMaskSizeLabel = label(BulgelensGroupBox, "BulgelensMaskSizeLabel");
  BulgelensMaskWidthLabel = label(BulgelensGroupBox, "BulgelensMaskWidthLabel");
  BulgelensMaskWidthEdit = named(new QLineEdit("100", BulgelensGroupBox), "BulgelensMaskWidthEdit");
  BulgelensMaskWidthUpDown = named(new UpDown(BulgelensMaskWidthEdit), "BulgelensMaskWidthUpDown");
  BulgelensMaskHeightLabel = label(BulgelensGroupBox, "BulgelensMaskHeightLabel");
  BulgelensMaskHeightEdit = named(new QLineEdit("100", BulgelensGroupBox), "BulgelensMaskHeightEdit");
  BulgelensMaskHeightUpDown = named(new UpDown(BulgelensMaskHeightEdit), "BulgelensMaskHeightUpDown");
  // The side ranges come from the settings' limits, with 10 and 720 given; both sides start at
  // 100, the text the edits were made with.
  const auto width = engine_settings::orrin::kBulgelensMaskWidth.limits(10, 720);
  const auto height = engine_settings::orrin::kBulgelensMaskHeight.limits(10, 720);
  BulgelensMaskWidthUpDown->setRange(width.first, width.second);
  BulgelensMaskHeightUpDown->setRange(height.first, height.second);
  for (UpDown* side : {BulgelensMaskWidthUpDown, BulgelensMaskHeightUpDown}) {
    side->setPosition(100);
    side->buddy()->setFixedWidth(48);
  }
  auto* bulgelens = new QGridLayout(BulgelensGroupBox);
  addRow(bulgelens, 0, BulgelensResolutionLabel, BulgelensResolutionComboBox);
  addRow(bulgelens, 1, BulgelensMaskLabel, BulgelensMaskComboBox);
  auto* maskSize = new QHBoxLayout;
  maskSize->addWidget(BulgelensMaskWidthLabel);
  maskSize->addWidget(BulgelensMaskWidthEdit);
  maskSize->addWidget(BulgelensMaskWidthUpDown);
  maskSize->addSpacing(8);
  maskSize->addWidget(BulgelensMaskHeightLabel);
  maskSize->addWidget(BulgelensMaskHeightEdit);
  maskSize->addWidget(BulgelensMaskHeightUpDown);
  maskSize->addStretch(1);
  bulgelens->addWidget(BulgelensMaskSizeLabel, 2, 0);
  bulgelens->addLayout(maskSize, 2, 1, 1, 4);

  ImageCompoundGroupBox = named(new QGroupBox(this), "ImageCompoundGroupBox");
  ImageCompoundBaseResolutionLabel = label(ImageCompoundGroupBox, "ImageCompoundBaseResolutionLabel");
  ImageCompoundBaseResolutionComboBox = list(ImageCompoundGroupBox, "ImageCompoundBaseResolutionComboBox", true);
  ImageCompoundAddResolutionLabel = label(ImageCompoundGroupBox, "ImageCompoundAddResolutionLabel");
  ImageCompoundAddResolutionComboBox = list(ImageCompoundGroupBox, "ImageCompoundAddResolutionComboBox", true);
  ImageCompoundMaskLabel = label(ImageCompoundGroupBox, "ImageCompoundMaskLabel");
  ImageCompoundMaskComboBox = list(ImageCompoundGroupBox, "ImageCompoundMaskComboBox", false);
  ImageCompoundBlendingLabel = label(ImageCompoundGroupBox, "ImageCompoundBlendingLabel");
  ImageCompoundBlendingComboBox = list(ImageCompoundGroupBox, "ImageCompoundBlendingComboBox", false);
  auto* imageCompound = new QGridLayout(ImageCompoundGroupBox);
  addRow(imageCompound, 0, ImageCompoundBaseResolutionLabel, ImageCompoundBaseResolutionComboBox);
  addRow(imageCompound, 1, ImageCompoundAddResolutionLabel, ImageCompoundAddResolutionComboBox);
  addRow(imageCompound, 2, ImageCompoundMaskLabel, ImageCompoundMaskComboBox);
  addRow(imageCompound, 3, ImageCompoundBlendingLabel, ImageCompoundBlendingComboBox);

  auto* form = new QVBoxLayout(this);
  form->addWidget(ShowFocusFrameCheckBox);
  form->addWidget(FocusCoordinateGroupBox);
  form->addWidget(PartialZoomGroupBox);
  form->addWidget(BulgelensGroupBox);
  form->addWidget(ImageCompoundGroupBox);
  setFixedSize(330, 413);  // the main form grows it to its contents

  for (const ListBinding& binding : kLists) {
    QComboBox* box = this->*binding.box;
    // activated fires only on a user's pick, even one of the same item again, so fills from the
    // sender never reach ComboBoxChange.
    connect(box, &QComboBox::activated, this, [this, box] { ComboBoxChange(box); });
  }
  // textChanged also fires on text set by code, which is why fills go through fillMaskSide.
  for (QLineEdit* edit : {BulgelensMaskWidthEdit, BulgelensMaskHeightEdit})
    connect(edit, &QLineEdit::textChanged, this, [this, edit] { BulgelensMaskSizeEditChange(edit); });
}

// Each field pairs a read, which shows the sender's answer through showAnswer bounded by
// _fillUntil, with a clear that shows no value; the order is four lists, the mask size, four
// lists, the focus frame, then the coordinate, ten in all.
std::vector<platform::gui::EngineFields::Field> TFocusDisplaySettingForm::Fields() {
  std::vector<platform::gui::EngineFields::Field> fields;
  const auto list = [this](const ListBinding& binding) -> platform::gui::EngineFields::Field {
    QComboBox* TFocusDisplaySettingForm::*box = binding.box;
    // The member pointer is captured, not the box: Fields runs in the member initializer before
    // any list exists, so a box is looked up only when its field runs.
    return {[this, box, get = binding.get] {
              return orrinpanel::showAnswer(get, [this, box](int position) { fill(this->*box, position); }, _fillUntil);
            },
            [this, box] { fill(this->*box, -1); }};
  };
  for (std::size_t i = 0; i < kListsBeforeMaskSize; ++i) fields.push_back(list(kLists[i]));
  fields.push_back({[this] {
                      const auto size = [] {
                        // Both sides start at 0, which is what reaches the display if the getter
                        // writes neither.
                        int width = 0, height = 0;
                        OrrinGetBulgelensMaskSize(&width, &height);
                        return std::pair{width, height};
                      };
                      return orrinpanel::showAnswer(
                          size, [this](std::pair<int, int> s) { ShowMaskSize(s.first, s.second); }, _fillUntil);
                    },
                    [this] { ShowNoMaskSize(); }});
  for (std::size_t i = kListsBeforeMaskSize; i < std::size(kLists); ++i) fields.push_back(list(kLists[i]));
  fields.push_back({[this] {
                      return orrinpanel::showAnswer(
                          &OrrinGetFocusFrameVisible,
                          [](int visible) {
                            // Enabled again first, because the clear below disables the action to
                            // mark the focus frame as unknown.
                            MainDataModule->ShowFocusFrameAction->setEnabled(true);
                            MainDataModule->ShowFocusFrameAction->setChecked(visible != 0);
                          },
                          _fillUntil);
                    },
                    [] {
                      MainDataModule->ShowFocusFrameAction->setChecked(false);
                      MainDataModule->ShowFocusFrameAction->setEnabled(false);
                    }});
  fields.push_back({[this] {
                      return orrinpanel::showAnswer(
                          &OrrinGetFocusCoordinate, [this](int coordinate) { ShowCoordinate(coordinate); }, _fillUntil);
                    },
                    [this] {
                      // -1 matches neither coordinate, so both actions and both radios end up
                      // unchecked before the actions are disabled.
                      ShowCoordinate(-1);
                      MainDataModule->FocusCoordinateDesktopWindowAction->setEnabled(false);
                      MainDataModule->FocusCoordinateVideoWindowAction->setEnabled(false);
                    }});
  return fields;
}

void TFocusDisplaySettingForm::LoadSettings() {
  // No deadline: opening the dialog reads every field now, however long the sender takes.
  _fillUntil = platform::gui::EngineFields::Clock::time_point::max();
  _fields.readAll();
}

void TFocusDisplaySettingForm::FillWaitingFields() {
  // The deadline is kept in _fillUntil so every showAnswer run by this turn is bounded by the same
  // time.
  _fillUntil = platform::gui::TickWalk::Clock::now() + platform::gui::TickWalk::kPanelBudget;
  _fields.turn(_fillUntil);
}

void TFocusDisplaySettingForm::ShowMaskSize(int width, int height) {
  fillMaskSide(BulgelensMaskWidthEdit, BulgelensMaskWidthUpDown, width);
  fillMaskSide(BulgelensMaskHeightEdit, BulgelensMaskHeightUpDown, height);
  // Enabled only after both fills, which ran with the edits disabled; this also undoes
  // ShowNoMaskSize, so typing sends the size again.
  for (QWidget* control : std::initializer_list<QWidget*>{BulgelensMaskWidthEdit, BulgelensMaskWidthUpDown,
                                                          BulgelensMaskHeightEdit, BulgelensMaskHeightUpDown})
    control->setEnabled(true);
}

void TFocusDisplaySettingForm::ShowNoMaskSize() {
  // Disabled first: the change handler ignores a disabled edit, and a side
  // typed beside one not known would send a size nobody chose.
  for (QWidget* control : std::initializer_list<QWidget*>{BulgelensMaskWidthEdit, BulgelensMaskWidthUpDown,
                                                          BulgelensMaskHeightEdit, BulgelensMaskHeightUpDown})
    control->setEnabled(false);
  BulgelensMaskWidthEdit->clear();
  BulgelensMaskHeightEdit->clear();
}

// Either window coordinate value checks its action and radio; any other value, such as -1, leaves
// both unchecked but the actions enabled.
void TFocusDisplaySettingForm::ShowCoordinate(int coordinate) {
  TMainDataModule* dm = MainDataModule;
  dm->FocusCoordinateDesktopWindowAction->setEnabled(true);
  dm->FocusCoordinateVideoWindowAction->setEnabled(true);
  dm->FocusCoordinateDesktopWindowAction->setChecked(coordinate == flat::CoordinateDesktopWindow);
  dm->FocusCoordinateVideoWindowAction->setChecked(coordinate == flat::CoordinateVideoWindow);
  // An exclusive radio button cannot be unchecked while it is the one checked.
  for (QRadioButton* radio : {FocusCoordinateDesktopWindowRadio, FocusCoordinateVideoWindowRadio}) {
    radio->setAutoExclusive(false);
    radio->setChecked(radio == FocusCoordinateDesktopWindowRadio ? coordinate == flat::CoordinateDesktopWindow
                                                                 : coordinate == flat::CoordinateVideoWindow);
    radio->setAutoExclusive(true);
  }
}

void TFocusDisplaySettingForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A show from the window system, such as restoring a minimised dialog, keeps what it shows and
  // reads nothing again.
  if (event->spontaneous()) return;
  // LoadSettings runs while Shown is still false, so mask edits changed by the fill send nothing
  // even when enabled.
  LoadSettings();
  Shown = true;
}

void TFocusDisplaySettingForm::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  if (!event->spontaneous()) Shown = false;
}

void TFocusDisplaySettingForm::ComboBoxChange(QComboBox* box) {
  for (const ListBinding& binding : kLists) {
    if (this->*binding.box != box) continue;
    // Each box sits in one binding only, so one set call is made with the picked position.
    binding.set(box->currentIndex());
    // The three lists flagged in kLists, the partial zoom source and the image compound base and
    // additional resolutions, make the sender lay its video window out again after the change.
    if (binding.layoutVideoWindow) OrrinComputeVideoWindow();
  }
}

void TFocusDisplaySettingForm::BulgelensMaskSizeEditChange(QLineEdit* edit) {
  // A change in either edit sends both sides as the up-downs hold them; nothing is sent before the
  // first fill ends or while the edit is disabled.
  if (!Shown || !edit->isEnabled()) return;
  OrrinSetBulgelensMaskSize(BulgelensMaskWidthUpDown->position(), BulgelensMaskHeightUpDown->position());
}
