#include "TCaptionSettingForm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QValidator>

#include <algorithm>
#include <utility>

#include "TMainDataModule.h"
#include "dialog_parts.h"
#include "orrin_flat.h"
#include "orrinpanel_forms.h"
#include "panel_flat.h"
#include "tick_walk.h"

using namespace orrinpanel::dialog;

namespace {

constexpr qsizetype kCaptionBytes = VZ_CAPTION_BYTES;

// Drops whole characters before `end` until `excess` bytes are gone or none
// is left there; answers where the cut begins.
qsizetype dropBefore(QString& text, qsizetype end, qsizetype& excess) {
  qsizetype start = end;
  while (excess > 0 && start > 0) {
    const qsizetype n = start > 1 && text[start - 1].isLowSurrogate() && text[start - 2].isHighSurrogate() ? 2 : 1;
    start -= n;
    excess -= QStringView(text).sliced(start, n).toUtf8().size();
  }
  text.remove(start, end - start);
  return start;
}

// Holds the caption to one line, a line break turned into the space the
// edit shows (the engine takes no line break), and to the bytes that reach
// the viewers. Text that would go beyond them (typed, pasted, composed or
// loaded) is cut as an edit's length limit cuts it: what came in before the
// cursor loses its end, then the text its end.
class CaptionBytesValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& position) const override {
    joinLines(input, position);
    qsizetype excess = input.toUtf8().size() - kCaptionBytes;
    if (excess <= 0) return Acceptable;
    const qsizetype cursor = dropBefore(input, std::clamp<qsizetype>(position, 0, input.size()), excess);
    if (excess > 0) dropBefore(input, input.size(), excess);
    position = static_cast<int>(std::min(cursor, input.size()));
    return Acceptable;
  }
};

}  // namespace

TCaptionSettingForm::TCaptionSettingForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint),
      CaptionLabel(label(this, "CaptionLabel")),
      CaptionEdit(named(new QLineEdit(this), "CaptionEdit")),
      OKButton(actionButton(this, "OKButton", MainDataModule->CaptionSettingOKAction)),
      CancelButton(actionButton(this, "CancelButton", MainDataModule->CaptionSettingCancelAction)),
      CaptionOffCheckBox(named(new QCheckBox(this), "CaptionOffCheckBox")),
      CaptionCountLabel(label(this, "CaptionCountLabel")),
      _fields({
          {[this] {
             return orrinpanel::showAnswer(&OrrinGetCaption, [this](const char* caption) {
               const bool filling = std::exchange(_filling, true);
               CaptionEdit->setText(orrinpanel::fromFlat(caption));
               _filling = filling;
             });
           },
           [this] {
             const bool filling = std::exchange(_filling, true);
             CaptionEdit->clear();
             _filling = filling;
           }},
          {[this] {
             return orrinpanel::showAnswer(&OrrinGetCaptionOn, [this](int on) {
               CaptionOff = on == 0;
               // Only a click executes the off action: setting its mark toggles nothing.
               MainDataModule->CaptionOffAction->setEnabled(true);
               MainDataModule->CaptionOffAction->setChecked(CaptionOff);
             });
           },
           [this] {
             CaptionOff = false;
             MainDataModule->CaptionOffAction->setChecked(false);
             MainDataModule->CaptionOffAction->setEnabled(false);
           }},
      }) {
  setObjectName("CaptionSettingForm");
  platform::gui::bindButton(CaptionOffCheckBox, MainDataModule->CaptionOffAction);
  CaptionEdit->installEventFilter(this);
  CaptionEdit->setMinimumWidth(300);
  CaptionEdit->setValidator(new CaptionBytesValidator(CaptionEdit));
  CaptionCountLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  auto* grid = new QGridLayout(this);
  grid->addWidget(CaptionLabel, 0, 0);
  grid->addWidget(CaptionCountLabel, 0, 1);
  grid->addWidget(CaptionEdit, 1, 0);
  grid->addWidget(OKButton, 1, 1);
  grid->addWidget(CaptionOffCheckBox, 2, 0);
  grid->addWidget(CancelButton, 2, 1);
  setFixedSize(403, 92);  // the main form grows it to its contents

  connect(CaptionEdit, &QLineEdit::textChanged, this, [this] { CaptionEditChange(); });
  ShowCount();
}

void TCaptionSettingForm::LoadSettings() {
  _fields.readAll();
  CaptionEdit->setFocus();
}

void TCaptionSettingForm::FillWaitingFields() {
  _fields.turn(platform::gui::TickWalk::Clock::now() + platform::gui::TickWalk::kPanelBudget);
}

bool TCaptionSettingForm::Unknown(Field field) const { return Shown && _fields.waiting(field); }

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
      // Enter applies the text as it stands, changed or not; none the
      // sender did not answer and the user did not write.
      if (MainDataModule != nullptr && !Unknown(kCaption)) {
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

void TCaptionSettingForm::ShowCount() {
  CaptionCountLabel->setText(QString("%1/%2").arg(CaptionEdit->text().toUtf8().size()).arg(kCaptionBytes));
}

void TCaptionSettingForm::CaptionEditChange() {
  ShowCount();
  if (_filling) return;
  _fields.edited(kCaption);
  Modified = true;
  updateActions();
}

void TCaptionSettingForm::updateActions() {
  if (MainDataModule != nullptr) MainDataModule->CaptionSettingActionList->updateAll();
}
