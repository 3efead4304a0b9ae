/*
 * Builds the add dialog and hands the data module's two add actions their handlers. The dialog
 * holds a label, an editable combo box and OK and Cancel buttons. The buttons run the actions
 * through bindButton, so their enabled state follows the OK action's Update. OK checks the text
 * with acceptGroup, passes it to MainForm.AddReceiver and closes. It adds the address to the list
 * only after a successful add. Editing the text clears the refused mark and recomputes whether OK
 * is enabled.
 */
#include "TAddMediaForm.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "TMainDataModule.h"
#include "TMultiReceiverMainForm.h"
#include "dialog_fields.h"
#include "plain_label.h"

TAddMediaForm::TAddMediaForm(TMainDataModule& dataModule)
    : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint),
      MediaMulticastAddressLabel(new PlainLabel(this, "受信するマルチキャストアドレス")),
      MediaMulticastAddressComboBox(new QComboBox(this)),
      AddMediaOKButton(new QPushButton(this)),
      AddMediaCancelButton(new QPushButton(this)) {
  setObjectName("AddMediaForm");
  setWindowTitle("ビデオ受信の追加");
  // The size is fixed at 403 x 81 whatever the language's texts need.
  setFixedSize(403, 81);
  MediaMulticastAddressLabel->setObjectName("MediaMulticastAddressLabel");
  MediaMulticastAddressComboBox->setObjectName("MediaMulticastAddressComboBox");
  MediaMulticastAddressComboBox->setEditable(true);
  // With NoInsert, pressing Enter never puts the typed text into the list; only the OK handler
  // below adds an item, and only after a successful add.
  MediaMulticastAddressComboBox->setInsertPolicy(QComboBox::NoInsert);
  AddMediaOKButton->setObjectName("AddMediaOKButton");
  AddMediaOKButton->setDefault(true);
  AddMediaCancelButton->setObjectName("AddMediaCancelButton");

  auto* row = new QHBoxLayout;
  row->addWidget(MediaMulticastAddressComboBox, 1);
  row->addWidget(AddMediaOKButton);
  row->addWidget(AddMediaCancelButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MediaMulticastAddressLabel);
  layout->addLayout(row);

  TMainDataModule& dm = dataModule;
  dm.AddMediaOKAction->setOnExecute([this, &dm](platform::gui::Action&) {
    const QString address = MediaMulticastAddressComboBox->currentText();
    // When acceptGroup refuses the text, the handler returns before any call to the main form, and
    // the dialog stays open.
    if (!acceptGroup(MediaMulticastAddressComboBox->lineEdit(), address)) return;
    // The address joins the list only when AddReceiver returned true and no item matches it
    // exactly and case-sensitively; accept() below closes the dialog whether the add succeeded or
    // not.
    if (dm.MainForm.AddReceiver(address) && MediaMulticastAddressComboBox->findText(address, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
      MediaMulticastAddressComboBox->addItem(address);
    accept();
  });
  // An empty text disables OK, so its handler never sees an empty address.
  dm.AddMediaOKAction->setOnUpdate(
      [this](platform::gui::Action& a) { a.setEnabled(!MediaMulticastAddressComboBox->currentText().isEmpty()); });
  dm.AddMediaCancelAction->setOnExecute([this](platform::gui::Action&) { reject(); });
  platform::gui::bindButton(AddMediaOKButton, dm.AddMediaOKAction);
  platform::gui::bindButton(AddMediaCancelButton, dm.AddMediaCancelAction);
  // The connection's context is the OK action, so it goes away with that action; each edit first
  // drops the refused mark left by a failed acceptGroup.
  connect(MediaMulticastAddressComboBox, &QComboBox::editTextChanged, dm.AddMediaOKAction, [this, &dm] {
    markRefused(MediaMulticastAddressComboBox->lineEdit(), false);
    dm.AddMediaOKAction->update();
  });
  dm.MulticastActionList->updateWhenShown(this);
}
