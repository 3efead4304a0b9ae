// The remote-control channel's settings: the group address and time to
// live on which the engine (Tesseldesk) or the proxy and the engine it
// controls (Tesselpanel) take remote calls; the streams are not touched.
// Opening the dialog fills both fields from the library and enables
// neither update button; editing a field or generating an address enables
// its button. A value the channel cannot take (an address that is no
// numeric multicast group, a time to live of 0) is marked on its field and
// not applied. Modal, stays on top.
//
// GUI thread only.
#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TMainDataModule;

class TMulticastSettingForm : public QDialog {
 public:
  // Gives the data module's multicast settings actions their handlers and
  // binds the buttons to them.
  explicit TMulticastSettingForm(TMainDataModule& dataModule);

  // Both fields from the library.
  void LoadSettings();

  bool Shown = false;  // from FormShow to FormHide
  bool AddressChanged = false;
  bool TTLChanged = false;

  QGroupBox* AddressGroupBox;
  QLineEdit* AddressEdit;
  QPushButton* CreateIPv6AddressButton;
  QPushButton* CreateIPv4AddressButton;
  QPushButton* AddressUpdateButton;
  QLabel* TTLLabel;
  QSpinBox* TTLEdit;  // edit and up-down in one: 0 to 100, no separators, no wrapping
  QPushButton* TTLUpdateButton;

 protected:
  void showEvent(QShowEvent* event) override;  // FormShow
  void hideEvent(QHideEvent* event) override;  // FormHide

 private:
  void AddressEditChange();
  void TTLEditChange();
  void UpdateActions();

  TMainDataModule& _dataModule;
};
