// The add dialog: the group address of a stream to add, typed or chosen
// from the addresses added in this run. Its OK button adds the stream
// (TMultiReceiverMainForm::AddReceiver) and closes the dialog either way;
// an address that was added joins the list once. A text that is no
// multicast group is marked instead, and the dialog stays open with nothing
// sent. Modal, stays on top.
//
// GUI thread only.
#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class TMainDataModule;

class TAddMediaForm : public QDialog {
 public:
  // Gives the data module's AddMediaOKAction and AddMediaCancelAction their
  // handlers and binds the buttons to them.
  explicit TAddMediaForm(TMainDataModule& dataModule);

  QLabel* MediaMulticastAddressLabel;
  QComboBox* MediaMulticastAddressComboBox;  // editable; the text stays between showings
  QPushButton* AddMediaOKButton;
  QPushButton* AddMediaCancelButton;
};
