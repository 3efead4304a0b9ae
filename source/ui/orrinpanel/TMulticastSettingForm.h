// The multicast settings dialog: the remote sender's group address (with a
// live check whether another sender announces its status on the address
// being typed), time to live, packet size, transmission count and the
// maximum rate of each of its five streams.
//
// Opening fills the controls from the engine and sends nothing; a field
// whose query went unanswered shows no value, and each detection tick asks
// it again until the sender answers it or the user changes it. The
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

#include "engine_fields.h"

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
  // The detection tick: the fields that show no value asked again, within
  // the tick's time; whether every one asked was answered.
  bool FillWaitingFields();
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
  // The fields the engine fills, in the fill order.
  enum Field { kAddress, kTTL, kCount, kPacketSize, kRate };
  // Asks `query` of the sender, asked again while its reply is lost within
  // the fill's time, and shows its answer with `show`, the change handlers
  // quiet; false, nothing shown, when it went unanswered.
  template <typename Query, typename Show>
  bool fill(Query query, Show show);
  // Runs `change` of the controls with the change handlers quiet.
  template <typename Change>
  void quietly(Change change);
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

  platform::gui::EngineFields _fields;
  bool _filling = false;  // the engine's values go into the controls: no change of the user's
  platform::gui::EngineFields::Clock::time_point _fillUntil;  // the running fill's time
};
