/*
 * Builds the multicast settings dialog and moves values between its controls and the engine. The
 * constructor gives `_fields` one fill/clear pair per `Field`. `LoadSettings` reads every field
 * with no deadline, and `FillWaitingFields` asks again for the waiting ones within one tick's
 * budget. `fill` writes each answer through `quietly`, which sets `_filling` so the text-change
 * handlers do not count the engine's values as user edits. User edits mark their field through
 * `_fields.edited`, and the address edit also moves the one multicast detector. Transmission count
 * and rates go to the engine as soon as they are picked, with `kTargets` choosing which stream's
 * rate is read or written.
 */
#include "TMulticastSettingForm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <climits>
#include <utility>

#include "OrrinIfSettings.h"
#include "TMainDataModule.h"
#include "dialog_fields.h"
#include "dialog_parts.h"
#include "orrin_flat.h"
#include "orrinpanel_forms.h"
#include "panel_flat.h"
#include "panel_numbers.h"
#include "tick_walk.h"
#include "up_down.h"

using orrinpanel::fromFlat;
using orrinpanel::toFlat;
using platform::gui::UpDown;
using namespace orrinpanel::dialog;

// Texts of list positions 0 to 5; `ShowRate` and `GetSelectedRate` pair a position with
// `kTransmissionRates` at the same index, so both tables must keep the same order.
const std::array<const char*, 6> TMulticastSettingForm::kRateTexts = {"100 Kbps", "300 Kbps", "1 Mbps",
                                                                      "10 Mbps",  "30 Mbps",  "100 Mbps"};

namespace {

// The maximum-rate getter and setter of each target stream, by position.
struct Target {
  int (*get)();
  void (*set)(int);
};
// Entry order must follow the item order of `TargetTransmitRateComboBox`, because `targetRate` and
// `setTargetRate` index this table with that list's current position.
constexpr Target kTargets[] = {
    {&OrrinGetVideoSenderMainMaxTransmissionRate, &OrrinSetVideoSenderMainMaxTransmissionRate},
    {&OrrinGetVideoSenderSubMaxTransmissionRate, &OrrinSetVideoSenderSubMaxTransmissionRate},
    {&OrrinGetAudioSenderMaxTransmissionRate, &OrrinSetAudioSenderMaxTransmissionRate},
    {&OrrinGetPointerSenderMaxTransmissionRate, &OrrinSetPointerSenderMaxTransmissionRate},
    {&OrrinGetStatusSenderMaxTransmissionRate, &OrrinSetStatusSenderMaxTransmissionRate},
};
// Positions below this count are presets; every "<n> bps" item `ShowRate` appends sits at this
// position or later.
constexpr int kPresetCount = static_cast<int>(std::tuple_size_v<decltype(TMainDataModule::kTransmissionRates)>);

// Takes long long so that a typed number above int's range is rejected here, before any narrowing
// cast; both bounds are inclusive.
bool isRate(long long rate) { return rate >= orrinpanel::kMinRate && rate <= orrinpanel::kMaxRate; }

// The item of a rate that is no preset.
QString rateText(long long rate) { return QString::number(rate) + " bps"; }

// Starts at "0" with a fixed width of 64 pixels.
QLineEdit* numberEdit(QWidget* parent, const char* name) {
  auto* e = named(new QLineEdit("0", parent), name);
  e->setFixedWidth(64);
  return e;
}

}  // namespace

// The `_fields` entries must stay in `Field` enum order, since `edited` and `read` address them by
// that enum. In each pair, the first lambda fills the control from the engine and the second
// empties it so an unanswered field shows no value.
TMulticastSettingForm::TMulticastSettingForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint),
      _fields({
          {[this] { return fill(&OrrinGetAddress, [this](const char* a) { AddressEdit->setText(fromFlat(a)); }); },
           [this] { quietly([this] { AddressEdit->clear(); }); }},
          {[this] {
             return fill(&OrrinGetTimeToLive, [this](unsigned long ttl) { TTLEdit->setText(QString::number(ttl)); });
           },
           [this] { quietly([this] { TTLEdit->clear(); }); }},
          {[this] {
             // Counts 1 to 4 land on positions 0 to 3; see `SelectTransmitCount`.
             return fill(&OrrinGetTransmissionCount, [this](unsigned count) {
               SelectTransmitCount(TransmitCountComboBox, static_cast<int>(count));
             });
           },
           [this] { TransmitCountComboBox->setCurrentIndex(-1); }},
          {[this] {
             return fill(&OrrinGetPacketSize,
                         [this](unsigned size) { PacketSizeEdit->setText(QString::number(size)); });
           },
           [this] { quietly([this] { PacketSizeEdit->clear(); }); }},
          {[this] {
             // Reads the maximum rate of whichever stream the target list currently shows.
             return fill([this] { return targetRate(); }, [this](int rate) { ShowRate(TransmitRateComboBox, rate); });
           },
           [this] {
             TransmitRateComboBox->setCurrentIndex(-1);
             // Clears typed text as well as the selection, so the editable rate list also shows
             // nothing.
             TransmitRateComboBox->clearEditText();
           }},
      }) {
  setObjectName("MulticastSettingForm");
  TMainDataModule* dm = MainDataModule;

  AddressGroupBox = named(new QGroupBox(this), "AddressGroupBox");
  AddressEdit = named(new QLineEdit(AddressGroupBox), "AddressEdit");
  MulticastDetectLabel = label(AddressGroupBox, "MulticastDetectLabel");
  // Tooltip background, with red bold text set below; it stays hidden until the detection timer
  // shows it.
  MulticastDetectLabel->setAutoFillBackground(true);
  QPalette detect = MulticastDetectLabel->palette();
  detect.setColor(QPalette::Window, detect.color(QPalette::ToolTipBase));
  detect.setColor(QPalette::WindowText, Qt::red);
  MulticastDetectLabel->setPalette(detect);
  QFont bold = MulticastDetectLabel->font();
  bold.setBold(true);
  MulticastDetectLabel->setFont(bold);
  MulticastDetectLabel->hide();
  // The buttons follow the data module's actions, which `updateActions` refreshes.
  CreateIPv6AddressButton = actionButton(AddressGroupBox, "CreateIPv6AddressButton", dm->CreateIPv6AddressAction);
  CreateIPv4AddressButton = actionButton(AddressGroupBox, "CreateIPv4AddressButton", dm->CreateIPv4AddressAction);
  AddressUpdateButton = actionButton(AddressGroupBox, "AddressUpdateButton", dm->AddressUpdateAction);
  auto* addressRow = new QHBoxLayout;
  addressRow->addWidget(AddressEdit, 1);
  addressRow->addWidget(MulticastDetectLabel);
  auto* addressButtons = new QHBoxLayout;
  addressButtons->addWidget(CreateIPv6AddressButton);
  addressButtons->addWidget(CreateIPv4AddressButton);
  addressButtons->addStretch(1);
  addressButtons->addWidget(AddressUpdateButton);
  auto* addressBox = new QVBoxLayout(AddressGroupBox);
  addressBox->addLayout(addressRow);
  addressBox->addLayout(addressButtons);

  TTLLabel = label(this, "TTLLabel");
  TTLEdit = numberEdit(this, "TTLEdit");
  TTLUpDown = named(new UpDown(TTLEdit), "TTLUpDown");
  const auto ttl = engine_settings::orrin::kTimeToLive.limits(0, 100);
  TTLUpDown->setRange(ttl.first, ttl.second);
  TTLUpdateButton = actionButton(this, "TTLUpdateButton", dm->TTLUpdateAction);
  PacketSizeLabel = label(this, "PacketSizeLabel");
  PacketSizeEdit = numberEdit(this, "PacketSizeEdit");
  PacketSizeUpDown = named(new UpDown(PacketSizeEdit), "PacketSizeUpDown");
  const auto packet = engine_settings::orrin::kPacketSize.limits(0, 8192);
  PacketSizeUpDown->setRange(packet.first, packet.second);
  PacketSizeUnitLabel = label(this, "PacketSizeUnitLabel");
  PacketSizeUnitLabel->setText("byte");
  PacketSizeUpdateButton = actionButton(this, "PacketSizeUpdateButton", dm->PacketSizeUpdateAction);
  TransmitCountLabel = label(this, "TransmitCountLabel");
  TransmitCountComboBox = named(new QComboBox(this), "TransmitCountComboBox");

  auto* grid = new QGridLayout;
  grid->addWidget(TTLLabel, 0, 0);
  grid->addWidget(TTLEdit, 0, 1);
  grid->addWidget(TTLUpDown, 0, 2);
  grid->addWidget(TTLUpdateButton, 0, 4);
  grid->addWidget(PacketSizeLabel, 1, 0);
  grid->addWidget(PacketSizeEdit, 1, 1);
  grid->addWidget(PacketSizeUpDown, 1, 2);
  grid->addWidget(PacketSizeUnitLabel, 1, 3);
  grid->addWidget(PacketSizeUpdateButton, 1, 4);
  grid->addWidget(TransmitCountLabel, 2, 0);
  grid->addWidget(TransmitCountComboBox, 2, 1, 1, 3);
  grid->setHorizontalSpacing(4);
  // Column 3 takes the spare width, which pushes the update buttons in column 4 to the right edge.
  grid->setColumnStretch(3, 1);

  TransmitRateGroupBox = named(new QGroupBox(this), "TransmitRateGroupBox");
  TargetTransmitRateComboBox = named(new QComboBox(TransmitRateGroupBox), "TargetTransmitRateComboBox");
  TransmitRateComboBox = named(new QComboBox(TransmitRateGroupBox), "TransmitRateComboBox");
  TransmitRateComboBox->setEditable(true);
  // NoInsert keeps typed text out of the list; only `ShowRate` appends items.
  TransmitRateComboBox->setInsertPolicy(QComboBox::NoInsert);
  TransmitRateComboBox->setCompleter(nullptr);  // a typed number is not completed to a preset
  for (const char* text : kRateTexts) TransmitRateComboBox->addItem(text);
  // Lets `eventFilter` catch Return/Enter in the typed rate so it commits through
  // `TransmitRateComboBoxEnter`.
  TransmitRateComboBox->lineEdit()->installEventFilter(this);
  // Room for any rate's item, also one added after the dialog was first shown.
  TransmitRateComboBox->setMinimumContentsLength(static_cast<int>(rateText(orrinpanel::kMaxRate).size()));
  auto* rateBox = new QHBoxLayout(TransmitRateGroupBox);
  rateBox->addWidget(TargetTransmitRateComboBox, 1);  // the rate box keeps the room its texts need
  rateBox->addWidget(TransmitRateComboBox);

  auto* form = new QVBoxLayout(this);
  form->addWidget(AddressGroupBox);
  form->addLayout(grid);
  form->addWidget(TransmitRateGroupBox);
  setFixedSize(336, 256);  // the main form grows it to its contents

  // `textChanged` fires on `setText` from code too, which is why these handlers check `_filling`.
  connect(AddressEdit, &QLineEdit::textChanged, this, [this] { AddressEditChange(); });
  connect(TTLEdit, &QLineEdit::textChanged, this, [this] { TTLEditChange(); });
  connect(PacketSizeEdit, &QLineEdit::textChanged, this, [this] { PacketSizeEditChange(); });
  connect(TransmitCountComboBox, &QComboBox::activated, this, [this] { TransmitCountComboBoxChange(); });
  connect(TargetTransmitRateComboBox, &QComboBox::activated, this, [this] { TargetTransmitRateComboBoxChange(); });
  connect(TransmitRateComboBox, &QComboBox::activated, this, [this] { TransmitRateComboBoxClick(); });
}

void TMulticastSettingForm::LoadSettings() {
  // Every opening starts on the first target stream.
  TargetTransmitRateComboBox->setCurrentIndex(0);
  // No deadline: each query may be asked again until it is answered or lost for good.
  _fillUntil = platform::gui::EngineFields::Clock::time_point::max();
  _fields.readAll();
  MulticastDetectLabel->hide();
}

bool TMulticastSettingForm::FillWaitingFields() {
  // A tick's fill may only spend the panel budget; fields still unanswered wait for the next tick.
  _fillUntil = platform::gui::TickWalk::Clock::now() + platform::gui::TickWalk::kPanelBudget;
  return _fields.turn(_fillUntil);
}

template <typename Query, typename Show>
bool TMulticastSettingForm::fill(Query query, Show show) {
  // The answer goes through `quietly`, so the handlers triggered by `setText` return early.
  return orrinpanel::showAnswer(query, [&](const auto& value) { quietly([&] { show(value); }); }, _fillUntil);
}

template <typename Change>
void TMulticastSettingForm::quietly(Change change) {
  // Restores the previous value rather than false, so a nested `quietly` leaves the outer one
  // still quiet.
  const bool filling = std::exchange(_filling, true);
  change();
  _filling = filling;
}

// Example: a rate equal to `kTransmissionRates[2]` selects position 2. An in-range non-preset rate
// such as 5000 becomes "5000 bps", appended once; a later call finds that item instead of adding a
// duplicate.
bool TMulticastSettingForm::ShowRate(QComboBox* box, int rate) {
  if (!isRate(rate)) return false;
  const auto& presets = TMainDataModule::kTransmissionRates;
  for (int i = 0; i < kPresetCount; ++i) {
    if (presets[static_cast<std::size_t>(i)] == rate) {
      box->setCurrentIndex(i);
      return true;
    }
  }
  const QString text = rateText(rate);
  int position = -1;
  // Starts the search after the presets, since appended items only follow them.
  for (int i = kPresetCount; i < box->count() && position < 0; ++i)
    if (box->itemText(i) == text) position = i;
  if (position < 0) {
    box->addItem(text);
    position = box->count() - 1;
  }
  box->setCurrentIndex(position);
  return true;
}

int TMulticastSettingForm::GetSelectedRate(QComboBox* box) const {
  const int position = box->currentIndex();
  // A preset position yields its table value and ignores the shown text.
  if (position >= 0 && position < kPresetCount)
    return TMainDataModule::kTransmissionRates[static_cast<std::size_t>(position)];
  // Otherwise the number read from the front of the text, clamped into int. The result can be out
  // of range, so callers check `isRate`.
  return orrinpanel::clampedTo(orrinpanel::leadingInteger(box->currentText()), INT_MIN, INT_MAX);
}

void TMulticastSettingForm::SelectTransmitCount(QComboBox* box, int count) {
  // A count outside 1 to 4 selects position 0, the same as a count of 1.
  box->setCurrentIndex(count >= 1 && count <= 4 ? count - 1 : 0);
}

int TMulticastSettingForm::GetSelectedTransmitCount(QComboBox* box) const {
  // No selection (-1) counts as position 0, so the result is 1; position 3 gives 4.
  return std::max(box->currentIndex(), 0) + 1;
}

void TMulticastSettingForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Window-system shows and hides are skipped; only `show()` and `hide()` from code run `FormShow`
  // and `FormHide`.
  if (!event->spontaneous()) FormShow();
}

void TMulticastSettingForm::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  if (!event->spontaneous()) FormHide();
}

bool TMulticastSettingForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == TransmitRateComboBox->lineEdit() && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Consumes the key, so neither the line edit nor the dialog's default button acts on it.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      TransmitRateComboBoxEnter();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TMulticastSettingForm::FormShow() {
  // Clears any refused mark before the fill.
  markRefused(AddressEdit, false);
  // `Shown` is still false here, and the fill is quiet, so the engine's address never registers a
  // detector; one is registered only after the user edits the address.
  LoadSettings();
  AddressChanged = TTLChanged = PacketSizeChanged = false;  // the fill ran the change handlers
  DetectionAddress.clear();
  if (MainDataModule != nullptr) MainDataModule->MulticastDetectionTimer->start();
  Shown = true;
  updateActions();
}

void TMulticastSettingForm::FormHide() {
  Shown = false;
  if (MainDataModule != nullptr) MainDataModule->MulticastDetectionTimer->stop();
  // Removes the detector of the last address typed; `FormShow` clears `DetectionAddress` on the
  // next opening.
  if (!DetectionAddress.isEmpty()) OrrinRemoveMulticastDetector(toFlat(DetectionAddress).constData());
}

void TMulticastSettingForm::AddressEditChange() {
  // Runs on every change, quiet fills included, before the guard.
  markRefused(AddressEdit, false);
  if (!Shown || _filling) return;
  AddressChanged = true;
  // An edited field is no longer asked of the engine by the waiting-field fill.
  _fields.edited(kAddress);
  // The old detector goes before the new one is added, so at most one exists; empty text registers
  // none.
  if (!DetectionAddress.isEmpty()) OrrinRemoveMulticastDetector(toFlat(DetectionAddress).constData());
  DetectionAddress = AddressEdit->text();
  if (!DetectionAddress.isEmpty()) OrrinAddMulticastDetector(toFlat(DetectionAddress).constData());
  updateActions();
}

void TMulticastSettingForm::TTLEditChange() {
  // Unlike the address, these react even while `Shown` is false, as long as the change is not a
  // fill.
  if (_filling) return;
  TTLChanged = true;
  _fields.edited(kTTL);
  updateActions();
}

void TMulticastSettingForm::PacketSizeEditChange() {
  if (_filling) return;
  PacketSizeChanged = true;
  _fields.edited(kPacketSize);
  updateActions();
}

void TMulticastSettingForm::TransmitCountComboBoxChange() {
  // The count is sent at once, as the selected position plus one.
  _fields.edited(kCount);
  OrrinSetTransmissionCount(static_cast<unsigned>(GetSelectedTransmitCount(TransmitCountComboBox)));
}

void TMulticastSettingForm::TargetTransmitRateComboBoxChange() {
  // A new target reads that stream's rate with no deadline.
  _fillUntil = platform::gui::EngineFields::Clock::time_point::max();
  _fields.read(kRate);
}

void TMulticastSettingForm::TransmitRateComboBoxClick() {
  const int rate = GetSelectedRate(TransmitRateComboBox);
  // A parsed custom item outside the rate range sends nothing.
  if (!isRate(rate)) return;
  setTargetRate(rate);
  _fields.edited(kRate);
}

void TMulticastSettingForm::TransmitRateComboBoxEnter() {
  // Parsed as long long, so an overlong number fails `isRate` instead of wrapping.
  const long long rate = orrinpanel::leadingInteger(TransmitRateComboBox->currentText());
  if (!isRate(rate)) return;  // also a number too large for the engine's int
  // Normalises the typed text into the preset or "<n> bps" item for that rate.
  ShowRate(TransmitRateComboBox, static_cast<int>(rate));
  setTargetRate(static_cast<int>(rate));
  _fields.edited(kRate);
}

int TMulticastSettingForm::targetRate() const {
  const int target = TargetTransmitRateComboBox->currentIndex();
  // Returns 0 without asking the engine when no stream, or one beyond the table, is selected.
  return target >= 0 && target < static_cast<int>(std::size(kTargets)) ? kTargets[target].get() : 0;
}

void TMulticastSettingForm::setTargetRate(int rate) {
  const int target = TargetTransmitRateComboBox->currentIndex();
  // An out-of-table target sends nothing.
  if (target >= 0 && target < static_cast<int>(std::size(kTargets))) kTargets[target].set(rate);
}

void TMulticastSettingForm::updateActions() {
  // Lets the data module's actions re-evaluate after `Shown` or a change flag moved.
  if (MainDataModule != nullptr) MainDataModule->MulticastSettingActionList->updateAll();
}
