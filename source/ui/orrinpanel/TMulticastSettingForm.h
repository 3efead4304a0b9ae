// The multicast settings dialog: the remote sender's group address (with a
// live check whether another sender announces its status on the address
// being typed), time to live, packet size, transmission count and the
// maximum rate of each of its five streams.
//
// Opening fills the controls from the engine and sends nothing. The
// address, time-to-live and packet-size buttons are the data module's
// actions (they read the edits and clear the change flags); the count and
// the rates are sent as soon as the user picks or enters them. While the
// dialog shows, one multicast detector follows the address edit and the
// data module's detection timer shows MulticastDetectLabel while the
// engine sees another sender on that group.
//
// Only what the user does fires a handler: the lists react to a pick
// (activated), never to the program setting their position.
//
// GUI thread only.
#pragma once

#include <QDialog>
#include <QString>

#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform::gui {
class UpDown;
}

class TMulticastSettingForm : public QDialog {
 public:
  // The rate presets: fixed item texts of positions 0 to 5 and the values
  // of positions 0 to 6 (6 is "unlimited", a language text).
  static const std::array<const char*, 6> kRateTexts;

  // Binds its buttons to the data module's actions (MainDataModule is set).
  explicit TMulticastSettingForm(QWidget* owner = nullptr);

  void LoadSettings();
  // Shows `rate` in `box` (a preset, else "<rate> bps", appended when new);
  // false, nothing changed, outside 1024 to 2^30.
  bool ShowRate(QComboBox* box, int rate);
  int GetSelectedRate(QComboBox* box) const;
  void SelectTransmitCount(QComboBox* box, int count);
  int GetSelectedTransmitCount(QComboBox* box) const;

  bool Shown = false;
  bool AddressChanged = false;
  bool TTLChanged = false;
  bool PacketSizeChanged = false;
  QString DetectionAddress;  // the group a detector is registered for

  QGroupBox* AddressGroupBox;
  QLineEdit* AddressEdit;
  QLabel* MulticastDetectLabel;
  QPushButton* CreateIPv6AddressButton;
  QPushButton* CreateIPv4AddressButton;
  QPushButton* AddressUpdateButton;
  QLabel* TTLLabel;
  QLineEdit* TTLEdit;
  platform::gui::UpDown* TTLUpDown;
  QPushButton* TTLUpdateButton;
  QLabel* PacketSizeLabel;
  QLineEdit* PacketSizeEdit;
  platform::gui::UpDown* PacketSizeUpDown;
  QLabel* PacketSizeUnitLabel;
  QPushButton* PacketSizeUpdateButton;
  QLabel* TransmitCountLabel;
  QComboBox* TransmitCountComboBox;
  QGroupBox* TransmitRateGroupBox;
  QComboBox* TargetTransmitRateComboBox;
  QComboBox* TransmitRateComboBox;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormShow();
  void FormHide();
  void AddressEditChange();
  void TTLEditChange();
  void PacketSizeEditChange();
  void TransmitCountComboBoxChange();
  void TargetTransmitRateComboBoxChange();
  void TransmitRateComboBoxClick();
  void TransmitRateComboBoxEnter();
  // The maximum-rate getter and setter of the chosen target stream.
  int targetRate() const;
  void setTargetRate(int rate);
  void updateActions();
};
