/*
 * Runs the multicast settings dialog. It gives the data module's multicast actions their handlers,
 * binds them to its buttons, and keeps the address, TTL, sender-sync switch, rejection list,
 * detector and current receive address in step with the engine. On show it loads each field and
 * the whole list, then starts the module's MulticastSettingTimer, whose ticks re-read values
 * within a time budget; on hide it stops the timers and removes its detector. Engine queries go
 * through the main form's Answers and are followed by an Unanswered check. Watching and _filling
 * mark programmatic text changes, and rejection-list commands are confirmed by reading the list
 * again.
 */
#include "TMulticastSettingForm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>
#include <utility>

#include "PellamIfSettings.h"
#include "PellamLanguage.h"
#include "TMainDataModule.h"
#include "TReceiverMainForm.h"
#include "command_outcome.h"
#include "dialog_fields.h"
#include "engine_lists.h"
#include "pellam_build.h"
#include "plain_label.h"
#include "signal_end.h"
#include "tick_walk.h"
#include "up_down.h"

namespace {

using platform::gui::Action;

// Rows the rejection list takes from the engine at the most: as many as the
// engine holds (in Pellampanel the count is a reply, which may be forged).
constexpr int kMaxRejectionAddresses = static_cast<int>(engine_settings::pellam::kNumberOfRejectionAddress.high);
// Addresses a panel's status tick asks of a list that stands, beside its
// count: no more than the tick's own three queries.
constexpr int kRejectionAddressesPerTick = 2;

}  // namespace

// Each _fields entry pairs a filler, which asks the engine, shows the answer and returns false
// when unanswered, with a second function that empties or disables its widget. _rejected follows
// kRejectionAddressesPerTick addresses per tick in the panel build, and the whole list otherwise.
TMulticastSettingForm::TMulticastSettingForm(TMainDataModule& dataModule)
    : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint),
      _dataModule(dataModule),
      _fields({
          {[this] {
             // The sync checkbox's action is enabled only once the engine has answered; the other
             // function unchecks and disables it.
             return Fill(PellamGetSynchronizeSenderAddressOn, [this](bool on) {
               _dataModule.SynchronizeSenderAddressOnAction->setEnabled(true);
               _dataModule.SynchronizeSenderAddressOnAction->setChecked(on);
             });
           },
           [this] {
             _dataModule.SynchronizeSenderAddressOnAction->setChecked(false);
             _dataModule.SynchronizeSenderAddressOnAction->setEnabled(false);
           }},
          {[this] {
             return Fill(PellamGetAddress, [this](const char* address) {
               // EngineAddress keeps the engine's value so FollowEngineAddress can tell when it
               // changes.
               EngineAddress = QString::fromUtf8(address);
               AddressEdit->setText(EngineAddress);
             });
           },
           [this] {
             EngineAddress.clear();
             // Clearing through Quietly keeps AddressEditChange from taking this as a user edit.
             Quietly([this] { AddressEdit->clear(); });
           }},
          {[this] {
             return Fill(PellamGetTimeToLive,
                         [this](unsigned long timeToLive) { TTLEdit->setText(QString::number(timeToLive)); });
           },
           [this] { Quietly([this] { TTLEdit->clear(); }); }},
      }),
      _settle(new QTimer(this)),
      _rejected(kPellamPanel ? kRejectionAddressesPerTick : platform::gui::ListFollow::kWhole) {
  setObjectName("MulticastSettingForm");
  setWindowTitle("マルチキャストの設定");
  setFixedSize(338, 314);

  AddressGroupBox = named(new QGroupBox(this), "AddressGroupBox");
  SynchronizeSenderAddressOnCheckBox = named(new QCheckBox(AddressGroupBox), "SynchronizeSenderAddressOnCheckBox");
  AddressEdit = named(new QLineEdit(AddressGroupBox), "AddressEdit");
  AddressUpdateButton = named(new QPushButton(AddressGroupBox), "AddressUpdateButton");
  CreateIPv6AddressButton = named(new QPushButton(AddressGroupBox), "CreateIPv6AddressButton");
  CreateIPv4AddressButton = named(new QPushButton(AddressGroupBox), "CreateIPv4AddressButton");
  // Starts hidden; a timer tick shows it only when the engine reports the watched address as
  // detected.
  MulticastDetectLabel = named(new PlainLabel(AddressGroupBox), "MulticastDetectLabel");
  MulticastDetectLabel->setStyleSheet("color: blue; font-weight: bold;");
  MulticastDetectLabel->hide();
  auto* addressGrid = new QGridLayout(AddressGroupBox);
  addressGrid->addWidget(SynchronizeSenderAddressOnCheckBox, 0, 0, 1, 3);
  addressGrid->addWidget(AddressEdit, 1, 0, 1, 2);
  addressGrid->addWidget(AddressUpdateButton, 1, 2);
  addressGrid->addWidget(CreateIPv6AddressButton, 2, 0);
  addressGrid->addWidget(CreateIPv4AddressButton, 2, 1);
  addressGrid->addWidget(MulticastDetectLabel, 2, 2);

  TTLLabel = named(new PlainLabel(this), "TTLLabel");
  TTLEdit = named(new QLineEdit(this), "TTLEdit");
  TTLUpDown = named(new platform::gui::UpDown(TTLEdit), "TTLUpDown");
  // TTLUpdateAction refuses typed values outside the range set here.
  const auto ttlRange = engine_settings::pellam::kTimeToLive.limits(0, 100);
  TTLUpDown->setRange(ttlRange.first, ttlRange.second);
  TTLUpDown->setPosition(0);
  TTLUpdateButton = named(new QPushButton(this), "TTLUpdateButton");
  auto* ttl = new QHBoxLayout;
  ttl->setSpacing(0);
  ttl->addWidget(TTLLabel);
  ttl->addSpacing(6);
  ttl->addWidget(TTLEdit, 1);
  ttl->addWidget(TTLUpDown);
  ttl->addSpacing(6);
  ttl->addWidget(TTLUpdateButton);

  RejectionAddressGroupBox = named(new QGroupBox(this), "RejectionAddressGroupBox");
  RejectionAddressList = named(new QListWidget(RejectionAddressGroupBox), "RejectionAddressList");
  AddRejectionAddressButton = named(new QPushButton(RejectionAddressGroupBox), "AddRejectionAddressButton");
  RemoveRejectionAddressButton = named(new QPushButton(RejectionAddressGroupBox), "RemoveRejectionAddressButton");
  CurrentAddressLabel = named(new PlainLabel(RejectionAddressGroupBox), "CurrentAddressLabel");
  CurrentAddressValueLabel = named(new PlainLabel(RejectionAddressGroupBox), "CurrentAddressValueLabel");
  CurrentAddressValueLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* rejection = new QGridLayout(RejectionAddressGroupBox);
  rejection->addWidget(RejectionAddressList, 0, 0, 3, 2);
  rejection->addWidget(AddRejectionAddressButton, 0, 2);
  rejection->addWidget(RemoveRejectionAddressButton, 1, 2);
  rejection->addWidget(CurrentAddressLabel, 3, 0);
  rejection->addWidget(CurrentAddressValueLabel, 3, 1, 1, 2);
  rejection->setColumnStretch(1, 1);

  auto* form = new QVBoxLayout(this);
  form->addWidget(AddressGroupBox);
  form->addLayout(ttl);
  form->addWidget(RejectionAddressGroupBox, 1);

  TMainDataModule& dm = _dataModule;
  dm.SynchronizeSenderAddressOnAction->setOnExecute(
      [](Action&) { PellamSetSynchronizeSenderAddressOn(!PellamGetSynchronizeSenderAddressOn()); });
  // generate puts a library-drawn address into the edit as if the user had typed it: it is marked
  // modified, the detector moves to it and the actions are refreshed. PellamSetAddress is not
  // called until Update.
  auto generate = [this](const char* (*draw)()) {
    const QString address = QString::fromUtf8(draw());
    if (address.isEmpty() || Unanswered()) return;  // nothing drawn: the edit stays as it is
    AddressEdit->setText(address);
    AddressModified = true;
    DetectEditedAddress();
    UpdateActions();
  };
  dm.CreateIPv6AddressAction->setOnExecute([generate](Action&) { generate(PellamCreateIPv6Address); });
  dm.CreateIPv4AddressAction->setOnExecute([generate](Action&) { generate(PellamCreateIPv4Address); });
  dm.AddressUpdateAction->setOnExecute([this](Action&) {
    const QString address = AddressEdit->text();
    // An address that acceptGroup rejects leaves the engine unchanged and the edit still modified.
    if (!acceptGroup(AddressEdit, address)) return;
    PellamSetAddress(address.toUtf8().constData());
    AddressModified = false;
    UpdateActions();
  });
  dm.AddressUpdateAction->setOnUpdate(
      [this](Action& a) { a.setEnabled(!AddressEdit->text().isEmpty() && AddressModified); });
  dm.TTLUpdateAction->setOnExecute([this](Action&) {
    bool number = false;
    // The trimmed text must be a whole number inside the up-down's range. If the range were 0 to
    // 255, " 64 " would be sent as 64, while "300" or "abc" would mark the edit refused and send
    // nothing.
    const int timeToLive = TTLEdit->text().trimmed().toInt(&number);
    if (!number || timeToLive < TTLUpDown->minimum() || timeToLive > TTLUpDown->maximum()) {
      markRefused(TTLEdit, true);
      return;
    }
    PellamSetTimeToLive(static_cast<unsigned long>(timeToLive));
    TTLModified = false;
    UpdateActions();
  });
  dm.TTLUpdateAction->setOnUpdate([this](Action& a) { a.setEnabled(TTLModified); });
  dm.AddRejectionAddressAction->setOnExecute([this](Action&) { AddCurrentRejectionAddress(); });
  dm.RemoveRejectionAddressAction->setOnExecute([this](Action&) { RemoveSelectedRejectionAddress(); });
  dm.RemoveRejectionAddressAction->setOnUpdate([this](Action& a) {
    // Enabled only while some row is selected; RemoveSelectedRejectionAddress checks the current
    // row again itself.
    a.setEnabled(!RejectionAddressList->selectedItems().isEmpty());
  });

  platform::gui::bindButton(SynchronizeSenderAddressOnCheckBox, dm.SynchronizeSenderAddressOnAction);
  platform::gui::bindButton(CreateIPv6AddressButton, dm.CreateIPv6AddressAction);
  platform::gui::bindButton(CreateIPv4AddressButton, dm.CreateIPv4AddressAction);
  platform::gui::bindButton(AddressUpdateButton, dm.AddressUpdateAction);
  platform::gui::bindButton(TTLUpdateButton, dm.TTLUpdateAction);
  platform::gui::bindButton(AddRejectionAddressButton, dm.AddRejectionAddressAction);
  platform::gui::bindButton(RemoveRejectionAddressButton, dm.RemoveRejectionAddressAction);
  SynchronizeSenderAddressOnCheckBox->setCheckable(true);

  _settle->setObjectName("DetectSettleTimer");
  // Single shot and restarted on each keystroke, so the detector moves only after typing has
  // paused for kDetectSettleMs.
  _settle->setSingleShot(true);
  _settle->setInterval(kDetectSettleMs);
  connect(_settle, &QTimer::timeout, this, [this] { DetectEditedAddress(); });
  // Address changes are filtered by Watching and TTL changes by _filling; Quietly clears both.
  connect(AddressEdit, &QLineEdit::textChanged, this, [this] { AddressEditChange(); });
  connect(TTLEdit, &QLineEdit::textChanged, this, [this] { TTLEditChange(); });
  connect(RejectionAddressList, &QListWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
  // This form starts the shared timer in showEvent and stops it in hideEvent.
  connect(dm.MulticastSettingTimer, &QTimer::timeout, this, [this] { MulticastSettingTimerTimer(); });
}


void TMulticastSettingForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  LoadSettings();
  LoadRejectionAddresses();
  // Flags and refused marks are reset after loading, so each showing starts from the engine's
  // values.
  AddressModified = false;
  TTLModified = false;
  markRefused(AddressEdit, false);
  markRefused(TTLEdit, false);
  // Emptying DetectAddress first makes DetectEditedAddress install a detector for the loaded
  // address.
  DetectAddress.clear();
  DetectEditedAddress();
  _dataModule.MulticastSettingTimer->start();
  // Watching turns on only after the loads, so their text changes are not counted as edits.
  Watching = true;
  UpdateActions();
}

void TMulticastSettingForm::hideEvent(QHideEvent* event) {
  // Watching goes off first; SetDetectAddress with an empty string removes the engine detector.
  Watching = false;
  _dataModule.MulticastSettingTimer->stop();
  _settle->stop();
  SetDetectAddress(QString());
  QDialog::hideEvent(event);
}

void TMulticastSettingForm::LoadSettings() {
  // The largest time point is the deadline for the fields' queries on load.
  _fillUntil = platform::gui::TickWalk::Clock::time_point::max();
  _fields.readAll();
  MulticastDetectLabel->hide();
}

template <typename Query, typename Show>
bool TMulticastSettingForm::Fill(Query query, Show show) {
  // The value is shown only if the query was answered; otherwise show is skipped and false reports
  // the field as unanswered.
  const auto value = _dataModule.MainForm.Answers.ask(query, _fillUntil);
  if (Unanswered()) return false;
  Quietly([&] { show(value); });
  return true;
}

template <typename Change>
void TMulticastSettingForm::Quietly(Change change) {
  // Both flags are saved and restored instead of being set to fixed values, so nested calls leave
  // the outer state intact.
  const bool filling = std::exchange(_filling, true);
  const bool watching = std::exchange(Watching, false);
  change();
  Watching = watching;
  _filling = filling;
}

void TMulticastSettingForm::LoadRejectionAddresses() {
  // The read has no deadline. If the list still is not whole and the engine is gone, the partial
  // entries are dropped.
  _rejected.readWhole(RejectionReader(platform::gui::TickWalk::Clock::time_point::max()));
  if (!_rejected.whole() && _dataModule.MainForm.EngineGone()) _rejected.forget();
  ShowRejectionAddresses(false);
}

platform::gui::ListFollow::Reader TMulticastSettingForm::RejectionReader(
    std::chrono::steady_clock::time_point until) const {
  platform::gui::AnswerWatch& answers = _dataModule.MainForm.Answers;
  return {// Four bytes as every count: above 2^31 - 1 they read as negative, none.
          [&answers, until] {
            // The count and each address query share one deadline; the third function reports
            // whether the last query went unanswered.
            return engine_lists::walked(static_cast<int>(answers.ask(PellamGetNumRejectionAddress, until)),
                                        kMaxRejectionAddresses);
          },
          [&answers, until](int i) {
            return QString::fromUtf8(
                answers.ask([i] { return PellamGetRejectionAddress(static_cast<unsigned>(i)); }, until));
          },
          [this] { return Unanswered(); }};
}

void TMulticastSettingForm::ShowRejectionAddresses(bool keepSelection) {
  const int row = RejectionAddressList->currentRow();
  const QListWidgetItem* current = RejectionAddressList->currentItem();
  // A current row's text is kept only when keepSelection is set and that row is selected;
  // otherwise nothing is reselected.
  const QString chosen =
      keepSelection && current != nullptr && current->isSelected() ? current->text() : QString();
  const QStringList& addresses = _rejected.entries();
  RejectionListConfirmed = _rejected.whole();
  RejectionAddressList->clear();
  RejectionAddressList->addItems(addresses);
  // Current row and selection are cleared first, so an address that has vanished leaves no row
  // selected.
  RejectionAddressList->setCurrentRow(-1);
  RejectionAddressList->clearSelection();
  // The row it stood at while that still lists it, else where it moved to.
  const int at = row >= 0 && row < addresses.size() && addresses[row] == chosen ? row : addresses.indexOf(chosen);
  // For example, if address A was selected at row 2 and rows 0 and 1 were removed, row 2 now holds
  // something else, so indexOf finds A at row 0.
  if (!chosen.isEmpty() && at >= 0) RejectionAddressList->setCurrentRow(at);
  UpdateActions();
}

// A tick shares one deadline of kPanelBudget across its queries and returns at the first
// unanswered one, leaving the rest to later ticks.
void TMulticastSettingForm::MulticastSettingTimerTimer() {
  platform::gui::AnswerWatch& answers = _dataModule.MainForm.Answers;
  const auto until = platform::gui::TickWalk::Clock::now() + platform::gui::TickWalk::kPanelBudget;
  // A list that is not confirmed is read in whole, with no deadline, before anything else.
  if (!RejectionListConfirmed) {
    // Read again; the address selected stays selected while listed.
    _rejected.readWhole(RejectionReader(platform::gui::TickWalk::Clock::time_point::max()));
    if (!_rejected.whole()) return ForgetIfGone();
    ShowRejectionAddresses(true);
  }
  const QString address = QString::fromUtf8(answers.ask(PellamGetAddress, until));
  if (Unanswered()) return ForgetIfGone();
  _fields.filled(kAddress);
  FollowEngineAddress(address);
  // Values the engine left unanswered so far.
  _fillUntil = until;
  if (!_fields.turn(until)) return ForgetIfGone();
  bool detected = false;
  // With no detector installed, the label is hidden without a query.
  if (!DetectAddress.isEmpty()) {
    const QByteArray detect = DetectAddress.toUtf8();
    detected = answers.ask([&detect] { return PellamWasDetectedMulticast(detect.constData()); }, until);
    if (Unanswered()) return ForgetIfGone();
  }
  MulticastDetectLabel->setVisible(detected);
  const QString current = QString::fromUtf8(answers.ask(PellamGetCurrentReceiveAddress, until));
  if (Unanswered()) return ForgetIfGone();
  CurrentAddressValueLabel->setText(current);
}

void TMulticastSettingForm::FollowRejectionAddresses() {
  if (!isVisible()) return;
  const platform::gui::ListFollow::Reader reader =
      RejectionReader(platform::gui::TickWalk::Clock::now() + platform::gui::TickWalk::kPanelBudget);
  using Read = platform::gui::ListFollow::Read;
  // A confirmed list is followed by ListFollow's turn within the deadline; an unconfirmed one is
  // read in whole within it.
  const Read read = RejectionListConfirmed ? _rejected.turn(reader) : _rejected.readWhole(reader);
  if (read == Read::Unanswered) return ForgetIfGone();
  // Redrawing also sets RejectionListConfirmed from the new read.
  if (read == Read::Changed || !RejectionListConfirmed) ShowRejectionAddresses(true);
}

void TMulticastSettingForm::FollowEngineAddress(const QString& address) {
  // Only a change in the engine's address matters; the same value again leaves the edit alone.
  if (address == EngineAddress) return;
  EngineAddress = address;
  if (AddressModified) return;  // the user's text stays
  const bool watching = std::exchange(Watching, false);  // not an edit of the user's
  AddressEdit->setText(address);
  Watching = watching;
  // The edit now shows the engine's value, so its refused mark and detector follow that value.
  markRefused(AddressEdit, false);
  DetectEditedAddress();
  UpdateActions();
}

void TMulticastSettingForm::RemoveSelectedRejectionAddress() {
  const int index = RejectionAddressList->currentRow();
  // Nothing is removed without a selected current row.
  if (index < 0 || !RejectionAddressList->item(index)->isSelected()) return;
  const QString selected = RejectionAddressList->item(index)->text();
  const PellamLanguage& language = *_dataModule.MainForm.Language;
  // Removal goes by index: the engine's entry there must be the one selected.
  const QString listed = QString::fromUtf8(
      _dataModule.MainForm.Answers.ask([index] { return PellamGetRejectionAddress(static_cast<unsigned>(index)); }));
  if (Unanswered()) {
    RejectionListConfirmed = false;  // read again at the next tick
    return Tell(language.DW_REMOTEINVOKETIMEOUT);
  }
  if (listed != selected) {
    // On a mismatch the list is reloaded and the user is told; nothing is sent.
    LoadRejectionAddresses();
    return Tell(language.DW_LISTCHANGED);
  }
  // Given again only from a list just read that still holds it there.
  bool first = true;
  // On the first call send removes at once. On any later call it first checks that the list just
  // read still shows the selected text at that index.
  const auto send = [&] {
    if (!std::exchange(first, false)) {
      QListWidgetItem* row = RejectionAddressList->item(index);
      if (row == nullptr || row->text() != selected) {
        Tell(language.DW_LISTCHANGED);
        return false;
      }
    }
    PellamRemoveRejectionAddress(static_cast<unsigned>(index));
    return true;
  };
  // Reads the list again and gives nullopt when unanswered, or true when the selected text is
  // gone; a duplicate of that text would still be found and give false.
  const auto removed = [&]() -> std::optional<bool> {
    if (!ReadRejectionList()) return std::nullopt;
    return RejectionAddressList->findItems(selected, Qt::MatchExactly).isEmpty();
  };
  // TellOutcome shows a box only for NotActed.
  TellOutcome(platform::gui::confirmCommand(send, removed));
}

void TMulticastSettingForm::AddCurrentRejectionAddress() {
  const PellamLanguage& language = *_dataModule.MainForm.Language;
  // The address to reject is the one currently received; an empty one adds nothing.
  const QString current = QString::fromUtf8(_dataModule.MainForm.Answers.ask(PellamGetCurrentReceiveAddress));
  if (Unanswered()) return Tell(language.DW_REMOTEINVOKETIMEOUT);
  if (current.isEmpty()) return;
  // The engine's list decides, as it stands now.
  if (!ReadRejectionList()) return Tell(language.DW_REMOTEINVOKETIMEOUT);
  const auto listed = [this, &current] {
    return !RejectionAddressList->findItems(current, Qt::MatchFixedString).isEmpty();  // letter case aside
  };
  // Already listed in any letter case: nothing is sent.
  if (listed()) return;
  const auto send = [&current] {
    // send always reports that it sent; added then confirms by reading the list again and looking
    // for the address.
    PellamAddRejectionAddress(current.toUtf8().constData());
    return true;
  };
  const auto added = [&]() -> std::optional<bool> {
    if (!ReadRejectionList()) return std::nullopt;
    return listed();
  };
  TellOutcome(platform::gui::confirmCommand(send, added));
}

bool TMulticastSettingForm::ReadRejectionList() {
  // Reads the whole list without a deadline and reports whether it came in whole.
  LoadRejectionAddresses();
  return RejectionListConfirmed;
}

void TMulticastSettingForm::TellOutcome(platform::gui::Outcome outcome) {
  // Unanswered: the list stays unconfirmed and the next tick shows what the
  // engine holds; a box could only guess.
  if (outcome == platform::gui::Outcome::NotActed) Tell(_dataModule.MainForm.Language->DW_SETTINGNOTAPPLIED);
}

void TMulticastSettingForm::Tell(int message) {
  // In the panel build no box is shown while SignalEnd reports pending.
  if (kPellamPanel && platform::gui::SignalEnd::pending()) return;
  const PellamLanguage& language = *_dataModule.MainForm.Language;
  showMessage(QMessageBox::Warning, language.getMessage(language.DW_ERROR), language.getMessage(message),
              QMessageBox::Ok, this);
}

void TMulticastSettingForm::ForgetIfGone() {
  // Only a gone engine clears anything; a query that merely timed out keeps what is shown.
  if (!_dataModule.MainForm.EngineGone()) return;
  MulticastDetectLabel->hide();
  CurrentAddressValueLabel->clear();
  // With no entries and no confirmed list there is nothing to forget, so the list widget is left
  // as it is.
  if (_rejected.entries().isEmpty() && !RejectionListConfirmed) return;
  _rejected.forget();
  ShowRejectionAddresses(false);
}

void TMulticastSettingForm::AddressEditChange() {
  if (!Watching) return;
  _fields.edited(kAddress);
  // Any text change while Watching counts as the user's, so the field is marked edited and
  // modified.
  AddressModified = true;
  markRefused(AddressEdit, false);
  _settle->start();  // the detector follows once the typing pauses
  UpdateActions();
}

void TMulticastSettingForm::TTLEditChange() {
  // TTL changes are filtered by _filling only, so the Watching switch in FollowEngineAddress does
  // not affect them.
  if (_filling) return;
  _fields.edited(kTTL);
  TTLModified = true;
  markRefused(TTLEdit, false);
  UpdateActions();
}

void TMulticastSettingForm::DetectEditedAddress() {
  _settle->stop();
  const QString address = AddressEdit->text();
  // Only an address that isMulticastGroup accepts gets a detector; any other text removes the
  // current one.
  SetDetectAddress(isMulticastGroup(address) ? address : QString());
}

void TMulticastSettingForm::SetDetectAddress(const QString& address) {
  // For the same address the engine detector is left as it is, with no remove and re-add.
  if (address == DetectAddress) return;
  // The old detector is removed before the new one is added, so this form keeps at most one
  // installed.
  if (!DetectAddress.isEmpty()) PellamRemoveMulticastDetector(DetectAddress.toUtf8().constData());
  DetectAddress = address;
  MulticastDetectLabel->hide();  // it told of the previous address
  if (!DetectAddress.isEmpty()) PellamAddMulticastDetector(DetectAddress.toUtf8().constData());
}

void TMulticastSettingForm::UpdateActions() {
  // Runs each Update handler so the bound buttons follow the current flags and selection.
  _dataModule.AddressUpdateAction->update();
  _dataModule.TTLUpdateAction->update();
  _dataModule.RemoveRejectionAddressAction->update();
}

// Answers count as missing whenever the main form's StopAsking says so.
bool TMulticastSettingForm::Unanswered() const { return _dataModule.MainForm.StopAsking(); }
