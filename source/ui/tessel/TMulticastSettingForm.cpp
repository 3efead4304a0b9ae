/*
 * Builds the remote-control settings dialog and gives the data module's four actions their
 * handlers. The execute handlers write the address or the time to live to the library. The update
 * handlers enable each update button only while its field holds an edit not yet applied. Showing
 * the dialog reloads both fields and clears the changed flags and the refusal marks; after that,
 * edits set the flags again through the fields' change signals. UpdateActions makes both actions
 * re-run their update handlers after every flag change.
 */
#include "TMulticastSettingForm.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "TMainDataModule.h"
#include "dialog_fields.h"
#include "plain_label.h"
#include "tessel_build.h"

namespace {

using platform::gui::Action;

}  // namespace

TMulticastSettingForm::TMulticastSettingForm(TMainDataModule& dataModule)
    : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint),
      AddressGroupBox(named(new QGroupBox("マルチキャストIPアドレス", this), "AddressGroupBox")),
      AddressEdit(named(new QLineEdit(AddressGroupBox), "AddressEdit")),
      CreateIPv6AddressButton(named(new QPushButton(AddressGroupBox), "CreateIPv6AddressButton")),
      CreateIPv4AddressButton(named(new QPushButton(AddressGroupBox), "CreateIPv4AddressButton")),
      AddressUpdateButton(named(new QPushButton(AddressGroupBox), "AddressUpdateButton")),
      TTLLabel(named(new PlainLabel(this, "最大ホップカウント"), "TTLLabel")),
      TTLEdit(named(new QSpinBox(this), "TTLEdit")),
      TTLUpdateButton(named(new QPushButton(this), "TTLUpdateButton")),
      _dataModule(dataModule) {
  setObjectName("MulticastSettingForm");
  setWindowTitle("遠隔制御の詳細設定");
  setFixedSize(338, 142);
  // The box takes 0, but the update action refuses anything below 1, so 0 is the only value a user
  // can enter that is not applied.
  TTLEdit->setRange(0, 100);
  TTLEdit->setValue(0);
  TTLEdit->setGroupSeparatorShown(false);
  TTLEdit->setWrapping(false);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(CreateIPv6AddressButton);
  buttons->addWidget(CreateIPv4AddressButton);
  buttons->addStretch(1);
  buttons->addWidget(AddressUpdateButton);
  auto* address = new QVBoxLayout(AddressGroupBox);
  address->addWidget(AddressEdit);
  address->addLayout(buttons);
  auto* ttl = new QHBoxLayout;
  ttl->addWidget(TTLLabel);
  ttl->addWidget(TTLEdit, 1);
  ttl->addWidget(TTLUpdateButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(AddressGroupBox);
  layout->addLayout(ttl);

  TMainDataModule& dm = dataModule;
  // Sets AddressChanged itself rather than leaving it to the textChanged handler, which ignores
  // text set while Shown is false.
  auto generate = [this](const char* (*draw)()) {
    AddressEdit->setText(QString::fromUtf8(draw()));
    AddressChanged = true;
    UpdateActions();
  };
  dm.CreateIPv6AddressAction->setOnExecute([generate](Action&) { generate(TesselCreateIPv6Address); });
  dm.CreateIPv4AddressAction->setOnExecute([generate](Action&) { generate(TesselCreateIPv4Address); });
  dm.AddressUpdateAction->setOnExecute([this](Action&) {
    const QString text = AddressEdit->text();
    // A text that acceptGroup refuses returns here: nothing is written, and AddressChanged stays
    // set, so the button stays enabled for another try.
    if (!acceptGroup(AddressEdit, text)) return;
    TesselSetAddress(text.toUtf8().constData());
    AddressChanged = false;
    UpdateActions();
  });
  // Enabled only for a non-empty field that was edited or generated since the last load or apply.
  dm.AddressUpdateAction->setOnUpdate(
      [this](Action& a) { a.setEnabled(!AddressEdit->text().isEmpty() && AddressChanged); });
  dm.TTLUpdateAction->setOnExecute([this](Action&) {
    const int timeToLive = TTLEdit->value();
    // Within the box's range only 0 lands here; TTLChanged stays set, so the button stays enabled.
    if (timeToLive < 1) {
      markRefused(TTLEdit, true);
      return;
    }
    // The value is 1 to 100 here, so the cast cannot wrap.
    TesselSetTimeToLive(static_cast<unsigned long>(timeToLive));
    TTLChanged = false;
    UpdateActions();
  });
  dm.TTLUpdateAction->setOnUpdate([this](Action& a) { a.setEnabled(TTLChanged); });

  platform::gui::bindButton(CreateIPv6AddressButton, dm.CreateIPv6AddressAction);
  platform::gui::bindButton(CreateIPv4AddressButton, dm.CreateIPv4AddressAction);
  platform::gui::bindButton(AddressUpdateButton, dm.AddressUpdateAction);
  platform::gui::bindButton(TTLUpdateButton, dm.TTLUpdateAction);
  connect(AddressEdit, &QLineEdit::textChanged, this, [this] { AddressEditChange(); });
  // Fires on typing and on setValue alike, including the one in LoadSettings.
  connect(TTLEdit, &QSpinBox::textChanged, this, [this] { TTLEditChange(); });
}

void TMulticastSettingForm::LoadSettings() {
  AddressEdit->setText(QString::fromUtf8(TesselGetAddress()));
  // The up-down shows at most its upper end.
  TTLEdit->setValue(static_cast<int>(std::min<unsigned long>(TesselGetTimeToLive(), 100)));
}

void TMulticastSettingForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  LoadSettings();
  // The flags are cleared after LoadSettings because its setValue has just set TTLChanged through
  // TTLEditChange, which, unlike AddressEditChange, does not check Shown.
  AddressChanged = false;
  TTLChanged = false;
  markRefused(AddressEdit, false);
  markRefused(TTLEdit, false);
  Shown = true;
  UpdateActions();
}

void TMulticastSettingForm::hideEvent(QHideEvent* event) {
  // Cleared here so that the next show's LoadSettings setText is not counted as an edit.
  Shown = false;
  QDialog::hideEvent(event);
}

void TMulticastSettingForm::AddressEditChange() {
  // Text set while the dialog is hidden or still loading comes from the library, not from the
  // user.
  if (!Shown) return;
  AddressChanged = true;
  markRefused(AddressEdit, false);
  UpdateActions();
}

void TMulticastSettingForm::TTLEditChange() {
  TTLChanged = true;
  markRefused(TTLEdit, false);
  UpdateActions();
}

// Re-runs both update handlers, so each action's enabled state follows the flags just changed.
void TMulticastSettingForm::UpdateActions() {
  _dataModule.AddressUpdateAction->update();
  _dataModule.TTLUpdateAction->update();
}
