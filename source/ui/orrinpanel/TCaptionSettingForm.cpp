#include "TCaptionSettingForm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include "TMainDataModule.h"
#include "dialog_parts.h"
#include "orrin_flat.h"
#include "orrinpanel_forms.h"
#include "panel_flat.h"

using namespace orrinpanel::dialog;

TCaptionSettingForm::TCaptionSettingForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint),
      CaptionLabel(label(this, "CaptionLabel")),
      CaptionEdit(named(new QLineEdit(this), "CaptionEdit")),
      OKButton(actionButton(this, "OKButton", MainDataModule->CaptionSettingOKAction)),
      CancelButton(actionButton(this, "CancelButton", MainDataModule->CaptionSettingCancelAction)),
      CaptionOffCheckBox(named(new QCheckBox(this), "CaptionOffCheckBox")) {
  setObjectName("CaptionSettingForm");
  platform::gui::bindButton(CaptionOffCheckBox, MainDataModule->CaptionOffAction);
  CaptionEdit->installEventFilter(this);
  CaptionEdit->setMinimumWidth(300);

  auto* grid = new QGridLayout(this);
  grid->addWidget(CaptionLabel, 0, 0, 1, 2);
  grid->addWidget(CaptionEdit, 1, 0);
  grid->addWidget(OKButton, 1, 1);
  grid->addWidget(CaptionOffCheckBox, 2, 0);
  grid->addWidget(CancelButton, 2, 1);
  grid->setSizeConstraint(QLayout::SetFixedSize);
  setMinimumSize(403, 92);

  connect(CaptionEdit, &QLineEdit::textChanged, this, [this] { CaptionEditChange(); });
}

void TCaptionSettingForm::LoadSettings() {
  CaptionEdit->setText(orrinpanel::fromFlat(OrrinGetCaption()));
  CaptionEdit->setFocus();
  CaptionOff = !OrrinGetCaptionOn();
  // Only a click executes the off action: setting its mark toggles nothing.
  if (MainDataModule != nullptr) MainDataModule->CaptionOffAction->setChecked(CaptionOff);
}

void TCaptionSettingForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;
  LoadSettings();
  Modified = false;  // the fill ran the change handler
  Shown = true;
  updateActions();
}

void TCaptionSettingForm::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  if (!event->spontaneous()) Shown = false;
}

bool TCaptionSettingForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched != CaptionEdit || event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter applies the text as it stands, changed or not.
      if (MainDataModule != nullptr) {
        MainDataModule->ApplyCaption(CaptionEdit->text());
        MainDataModule->UpdateCaptionHistoryMenu();
      }
      close();
      return true;
    case Qt::Key_Escape:
      close();
      return true;
    default:
      return QDialog::eventFilter(watched, event);
  }
}

void TCaptionSettingForm::CaptionEditChange() {
  Modified = true;
  updateActions();
}

void TCaptionSettingForm::updateActions() {
  if (MainDataModule != nullptr) MainDataModule->CaptionSettingActionList->updateAll();
}
