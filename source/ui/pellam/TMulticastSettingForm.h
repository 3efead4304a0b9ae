// The multicast settings dialog: the receiver's group address with a live
// sign of status traffic on the address being typed, its time to live, the
// switch that follows the address the sender announces, and the senders
// whose traffic is rejected. Edits take effect only through their update
// buttons; a value that is no numeric multicast group, or a time to live
// that is no number from 1 to the up-down's 100, is marked on its field and
// not applied.
//
// Opening fills the switch, the address and the time to live from the
// engine; in Pellampanel one whose query went unanswered shows no value
// (the switch disabled), and each tick asks it again until the engine
// answers it or the user changes it.
//
// The engine detects traffic on one address at a time for the dialog: the
// detector moves to an edited address once the typing has paused
// (kDetectSettleMs), and at once to a generated one or to the group the
// engine moved to; the dialog never holds more than one.
//
// The rejection list is the engine's, which other panels and the desk's
// own user change too, and which Remove addresses by index: so a Remove is
// sent only for the address the engine answers at the selected index, just
// before, and an Add is checked against the list read again. While the
// dialog shows, each status tick follows the engine's list (ListFollow: its
// count and an address or two in turn, the whole list when they differ).
//
// GUI thread only.
#pragma once

#include <QDialog>
#include <QString>

#include <chrono>

#include "engine_fields.h"
#include "list_follow.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;
class TMainDataModule;
namespace platform::gui {
class UpDown;
enum class Outcome;
}

class TMulticastSettingForm : public QDialog {
 public:
  static constexpr int kDetectSettleMs = 400;

  // Gives the data module's multicast settings actions their handlers and
  // takes its MulticastSettingTimer.
  explicit TMulticastSettingForm(TMainDataModule& dataModule);

  void LoadSettings();
  // The engine's rejected senders; in Pellampanel a lost reply leaves the
  // list as it was but unconfirmed, and a gone engine empties it.
  void LoadRejectionAddresses();
  // The data module's MulticastSettingTimer: the rejected senders again
  // while unconfirmed, the engine's group (shown in the address edit unless
  // the user edited it), detection and current sender; in Pellampanel a
  // lost reply leaves all as they were, and a gone engine hides the sign
  // and empties the address and the rejected senders.
  void MulticastSettingTimerTimer();
  // A status tick the engine answered, while the dialog shows: the
  // rejected senders follow the engine's, the address selected staying
  // selected while listed; a lost reply leaves them as they were.
  void FollowRejectionAddresses();

  bool Watching = false;  // from the end of FormShow to FormHide
  QString DetectAddress;  // the address the engine detects traffic on; empty: none
  bool AddressModified = false;
  bool TTLModified = false;
  // The rejection list shows what the engine answered at its last reading;
  // while not, the next tick reads it again.
  bool RejectionListConfirmed = false;
  QString EngineAddress;  // the engine's group at its last answered reading

  QGroupBox* AddressGroupBox;
  QCheckBox* SynchronizeSenderAddressOnCheckBox;
  QLineEdit* AddressEdit;
  QPushButton* AddressUpdateButton;
  QPushButton* CreateIPv6AddressButton;
  QPushButton* CreateIPv4AddressButton;
  QLabel* MulticastDetectLabel;
  QLabel* TTLLabel;
  QLineEdit* TTLEdit;
  platform::gui::UpDown* TTLUpDown;  // 0 to 100
  QPushButton* TTLUpdateButton;
  QGroupBox* RejectionAddressGroupBox;
  QListWidget* RejectionAddressList;
  QPushButton* AddRejectionAddressButton;
  QPushButton* RemoveRejectionAddressButton;
  QLabel* CurrentAddressLabel;
  QLabel* CurrentAddressValueLabel;

 protected:
  void showEvent(QShowEvent* event) override;  // FormShow
  void hideEvent(QHideEvent* event) override;  // FormHide

 private:
  void AddressEditChange();
  void TTLEditChange();
  // Moves the detector to the address in the edit (none for an empty or
  // unusable one).
  void DetectEditedAddress();
  void SetDetectAddress(const QString& address);
  void UpdateActions();
  // The engine's group, read by a tick: shown in the edit when it moved and
  // the user has not edited the edit since it was shown or applied.
  void FollowEngineAddress(const QString& address);
  // Remove and Add act on the engine's list as it stands, not on the list
  // shown: Remove only after the engine answered the selected address at
  // its index, Add only after a reading of the whole list was answered.
  // Each is a one-way call: the list read again tells whether it was done,
  // and it is given again while the engine answers that it was not.
  void RemoveSelectedRejectionAddress();
  void AddCurrentRejectionAddress();
  // LoadRejectionAddresses; whether its reading was answered.
  bool ReadRejectionList();
  // A box for a command the engine answered it did not do; none for one
  // done, nor while the reading went unanswered.
  void TellOutcome(platform::gui::Outcome outcome);
  // A message box over the dialog (Pellampanel: nothing while the program
  // is ending).
  void Tell(int message);
  // In Pellampanel, right after a remote call: true when it went unanswered
  // or the program is ending.
  bool Unanswered() const;
  // After an unanswered call of the timer: a gone engine's detection,
  // current sender and rejected senders, none.
  void ForgetIfGone();
  // How the rejected senders are asked, each query not after `until`.
  platform::gui::ListFollow::Reader RejectionReader(std::chrono::steady_clock::time_point until) const;
  // The rejected senders last read into the list box; the address selected
  // stays selected where it is listed, when `keepSelection`.
  void ShowRejectionAddresses(bool keepSelection);

  // The fields the engine fills, in the fill order.
  enum Field { kSynchronize, kAddress, kTTL };
  // Asks `query` of the engine, asked again while its reply is lost within
  // the fill's time, and shows its answer with `show`, the change handlers
  // quiet; false, nothing shown, when it went unanswered.
  template <typename Query, typename Show>
  bool Fill(Query query, Show show);
  // Runs `change` of the controls with the change handlers quiet.
  template <typename Change>
  void Quietly(Change change);

  TMainDataModule& _dataModule;
  platform::gui::EngineFields _fields;
  bool _filling = false;  // the engine's values go into the edits: no change of the user's
  std::chrono::steady_clock::time_point _fillUntil;  // the running fill's time
  QTimer* _settle;  // single shot: the typing has paused
  // The engine's rejected senders as last read: in Pellampanel a status
  // tick asks a few of them, in Pellamdesk its own engine all.
  platform::gui::ListFollow _rejected;
};
