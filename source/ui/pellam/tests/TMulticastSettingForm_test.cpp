// The multicast settings dialog in this build: values loaded on showing,
// the detector following the edited address once the typing pauses, values
// refused before they are applied, the rejection list (forged counts among
// them) and the timer tick.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "TMulticastSettingForm.h"
#include "dialog_fields.h"
#include "late_engine.h"
#include "up_down.h"
#include "receiver_program.h"

namespace pellamui_test {
namespace {

class MulticastSettings : public ReceiverProgram {
 protected:
  TMulticastSettingForm& dialog() { return *_form->MulticastSettingForm; }
  static void engineSettings(const char* address, int ttl, bool synchronize,
                             std::vector<const char*> rejected = {}) {
    flat_fake::setResult("PellamGetAddress", {address});
    flat_fake::setResult("PellamGetTimeToLive", {ttl});
    flat_fake::setResult("PellamGetSynchronizeSenderAddressOn", {synchronize});
    flat_fake::setResult("PellamGetNumRejectionAddress", {static_cast<std::int64_t>(rejected.size())});
    for (const char* rejection : rejected) flat_fake::queueResult("PellamGetRejectionAddress", {rejection});
  }
  void showAndDrive(std::function<void()> drive) {
    vz_gui_test::whenShown<QDialog>([this, drive](QDialog* d) {
      EXPECT_EQ(d, &dialog());
      drive();
      d->close();
    });
    dm().MulticastSettingAction->trigger();
  }
  void type(const QString& text) {
    dialog().AddressEdit->clear();
    QTest::keyClicks(dialog().AddressEdit, text);
  }
  // Waits until the typing pause has run out and the detector has followed
  // the edit (a loaded machine may run the pause's timer late).
  void settle() {
    const QTimer* pause = dialog().findChild<QTimer*>("DetectSettleTimer", Qt::FindDirectChildrenOnly);
    ASSERT_NE(pause, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([pause] { return !pause->isActive(); }, 10000)) << "the typing pause never ran out";
  }
  static std::vector<Call> detectorCalls() {
    std::vector<Call> calls;
    for (const Call& c : flat_fake::calls())
      if (c.entry.find("MulticastDetector") != std::string::npos) calls.push_back(c);
    return calls;
  }
};

TEST_F(MulticastSettings, ShowingLoadsTheEngineAndWatchesItsAddress) {
  start();
  engineSettings("239.1.2.3", 8, true, {"10.0.0.5", "10.0.0.9"});
  showAndDrive([this] {
    TMulticastSettingForm& d = dialog();
    EXPECT_EQ(entries(), (std::vector<std::string>{
                             "PellamGetSynchronizeSenderAddressOn", "PellamGetAddress", "PellamGetTimeToLive",
                             "PellamGetNumRejectionAddress", "PellamGetRejectionAddress",
                             "PellamGetRejectionAddress", "PellamAddMulticastDetector"}));
    EXPECT_EQ(flat_fake::lastCall("PellamAddMulticastDetector"), (Values{"239.1.2.3"}));
    EXPECT_TRUE(d.SynchronizeSenderAddressOnCheckBox->isChecked());
    EXPECT_EQ(d.AddressEdit->text(), "239.1.2.3");
    EXPECT_EQ(d.TTLEdit->text(), "8");
    ASSERT_EQ(d.RejectionAddressList->count(), 2);
    EXPECT_EQ(d.RejectionAddressList->item(1)->text(), "10.0.0.9");
    EXPECT_TRUE(d.RejectionAddressList->selectedItems().isEmpty());
    // Nothing to apply until the user changes something.
    EXPECT_FALSE(d.AddressUpdateButton->isEnabled());
    EXPECT_FALSE(d.TTLUpdateButton->isEnabled());
    EXPECT_FALSE(d.RemoveRejectionAddressButton->isEnabled());
    EXPECT_TRUE(_form->MainDataModule->MulticastSettingTimer->isActive());
    flat_fake::clearCalls();
  });
  // Hidden: timer off, detector removed.
  EXPECT_FALSE(_form->MainDataModule->MulticastSettingTimer->isActive());
  EXPECT_EQ(entries(), (std::vector<std::string>{"PellamRemoveMulticastDetector"}));
  EXPECT_EQ(flat_fake::lastCall("PellamRemoveMulticastDetector"), (Values{"239.1.2.3"}));
  EXPECT_EQ(dm().CommandHistory->actionAt(0), dm().MulticastSettingAction);
  EXPECT_EQ(dm().CommandHistory->kindAt(0), 5);
}

TEST_F(MulticastSettings, DetectorFollowsTheEditOnceTheTypingPauses) {
  start();
  engineSettings("239.1.2.3", 1, false);
  showAndDrive([this] {
    flat_fake::clearCalls();
    type("239.9.9.9");  // nine keystrokes
    EXPECT_TRUE(detectorCalls().empty());
    EXPECT_TRUE(dm().AddressUpdateAction->isEnabled());
    settle();
    std::vector<Call> calls = detectorCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].entry, "PellamRemoveMulticastDetector");
    EXPECT_EQ(calls[0].arguments, (Values{"239.1.2.3"}));
    EXPECT_EQ(calls[1].entry, "PellamAddMulticastDetector");
    EXPECT_EQ(calls[1].arguments, (Values{"239.9.9.9"}));

    // Cleared: the old detector goes, none comes; an address that is no group gets none either.
    flat_fake::clearCalls();
    dialog().AddressEdit->clear();
    settle();
    calls = detectorCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].entry, "PellamRemoveMulticastDetector");
    EXPECT_FALSE(dm().AddressUpdateAction->isEnabled());
    type("10.1.1.1");
    settle();
    EXPECT_EQ(detectorCalls().size(), 1u);

    // A generated address is watched at once.
    flat_fake::clearCalls();
    flat_fake::setResult("PellamCreateIPv4Address", {"238.0.1.2"});
    dialog().CreateIPv4AddressButton->click();
    EXPECT_EQ(dialog().AddressEdit->text(), "238.0.1.2");
    EXPECT_EQ(entries(), (std::vector<std::string>{"PellamCreateIPv4Address", "PellamAddMulticastDetector"}));
    EXPECT_TRUE(dm().AddressUpdateAction->isEnabled());
    flat_fake::setResult("PellamCreateIPv6Address", {"ff15::ab"});
    dialog().CreateIPv6AddressButton->click();
    EXPECT_EQ(flat_fake::lastCall("PellamAddMulticastDetector"), (Values{"ff15::ab"}));
    // A generator that answers nothing leaves the edit as it is.
    flat_fake::setResult("PellamCreateIPv6Address", {""});
    dialog().CreateIPv6AddressButton->click();
    EXPECT_EQ(dialog().AddressEdit->text(), "ff15::ab");
  });
}

TEST_F(MulticastSettings, RefusedValuesAreMarkedAndNotApplied) {
  start();
  engineSettings("239.1.2.3", 4, false);
  showAndDrive([this] {
    TMulticastSettingForm& d = dialog();
    flat_fake::clearCalls();
    type("192.168.0.1");
    d.AddressUpdateButton->click();
    EXPECT_TRUE(isRefused(d.AddressEdit));
    EXPECT_EQ(flat_fake::count("PellamSetAddress"), 0u);
    EXPECT_TRUE(d.AddressUpdateButton->isEnabled());  // still to be applied
    type("239.0.0.7");
    EXPECT_FALSE(isRefused(d.AddressEdit));
    d.AddressUpdateButton->click();
    EXPECT_EQ(flat_fake::lastCall("PellamSetAddress"), (Values{"239.0.0.7"}));
    EXPECT_FALSE(d.AddressUpdateButton->isEnabled());

    // Times to live outside the up-down's 0 to 100, or no number at all.
    for (const char* refused : {"101", "250", "-3", "ttl", ""}) {
      d.TTLEdit->setText(refused);
      EXPECT_FALSE(isRefused(d.TTLEdit)) << refused;  // an edit clears the mark
      EXPECT_TRUE(d.TTLUpdateButton->isEnabled()) << refused;
      d.TTLUpdateButton->click();
      EXPECT_TRUE(isRefused(d.TTLEdit)) << refused;
    }
    EXPECT_EQ(flat_fake::count("PellamSetTimeToLive"), 0u);
    d.TTLEdit->setText("100");
    d.TTLUpdateButton->click();
    EXPECT_EQ(flat_fake::lastCall("PellamSetTimeToLive"), (Values{100}));
    EXPECT_FALSE(d.TTLUpdateButton->isEnabled());
    d.TTLUpDown->stepBy(-1);  // the arrows change it too
    d.TTLUpdateButton->click();
    EXPECT_EQ(flat_fake::lastCall("PellamSetTimeToLive"), (Values{99}));
    d.TTLEdit->setText("0");  // the local network only: the engine takes it
    d.TTLUpdateButton->click();
    EXPECT_FALSE(isRefused(d.TTLEdit));
    EXPECT_EQ(flat_fake::lastCall("PellamSetTimeToLive"), (Values{0}));
  });
}

TEST_F(MulticastSettings, RejectionListAddsTheCurrentSenderOnceAndRemovesTheSelected) {
  start();
  engineSettings("239.1.2.3", 1, false, {"10.0.0.5"});
  showAndDrive([this] {
    TMulticastSettingForm& d = dialog();
    flat_fake::setResult("PellamGetCurrentReceiveAddress", {"10.0.0.5"});
    flat_fake::clearCalls();
    d.AddRejectionAddressButton->click();  // already listed
    EXPECT_EQ(entries(), (std::vector<std::string>{"PellamGetCurrentReceiveAddress"}));

    flat_fake::setResult("PellamGetCurrentReceiveAddress", {"FE80::1"});
    engineSettings("239.1.2.3", 1, false, {"10.0.0.5", "FE80::1"});
    d.AddRejectionAddressButton->click();
    EXPECT_EQ(flat_fake::lastCall("PellamAddRejectionAddress"), (Values{"FE80::1"}));
    ASSERT_EQ(d.RejectionAddressList->count(), 2);
    flat_fake::setResult("PellamGetCurrentReceiveAddress", {"fe80::1"});  // compared ignoring case
    d.AddRejectionAddressButton->click();
    EXPECT_EQ(flat_fake::count("PellamAddRejectionAddress"), 1u);

    flat_fake::setResult("PellamGetCurrentReceiveAddress", {""});  // nothing received yet
    d.AddRejectionAddressButton->click();
    EXPECT_EQ(flat_fake::count("PellamAddRejectionAddress"), 1u);

    EXPECT_FALSE(d.RemoveRejectionAddressButton->isEnabled());
    d.RejectionAddressList->setCurrentRow(1);
    EXPECT_TRUE(d.RemoveRejectionAddressButton->isEnabled());
    engineSettings("239.1.2.3", 1, false, {"10.0.0.5"});
    d.RemoveRejectionAddressButton->click();
    EXPECT_EQ(flat_fake::lastCall("PellamRemoveRejectionAddress"), (Values{1}));
    EXPECT_EQ(d.RejectionAddressList->count(), 1);
    EXPECT_FALSE(d.RemoveRejectionAddressButton->isEnabled());  // nothing selected after a removal
  });
}

// Counts of rejected senders a broken desk, or any host on the group
// answering first, forges: the list shows at most the 256 the engine holds
// and asks for no more; a negative count (its four bytes read as a signed
// number, as every other count's) is none.
TEST_F(MulticastSettings, ForgedRejectionCountsListAtMostWhatTheEngineHolds) {
  start();
  engineSettings("239.1.2.3", 1, false);
  constexpr int kMost = 256;
  const struct {
    std::int64_t count;
    int listed;
  } rows[] = {{2147483647, kMost}, {1000000, kMost}, {kMost + 1, kMost}, {-1, 0}};
  showAndDrive([&] {
    flat_fake::setResult("PellamGetRejectionAddress", {"10.0.0.5"});
    for (const auto& row : rows) {
      SCOPED_TRACE(row.count);
      flat_fake::setResult("PellamGetNumRejectionAddress", {row.count});
      flat_fake::clearCalls();
      dialog().LoadRejectionAddresses();
      EXPECT_EQ(dialog().RejectionAddressList->count(), row.listed);
      EXPECT_EQ(flat_fake::count("PellamGetRejectionAddress"), static_cast<std::size_t>(row.listed));
    }
  });
}

TEST_F(MulticastSettings, TickShowsDetectionAndTheCurrentSender) {
  start();
  engineSettings("239.1.2.3", 1, false);
  showAndDrive([this] {
    TMulticastSettingForm& d = dialog();
    flat_fake::setResult("PellamWasDetectedMulticast", {1});
    flat_fake::setResult("PellamGetCurrentReceiveAddress", {"10.0.0.5"});
    flat_fake::clearCalls();
    d.MulticastSettingTimerTimer();
    EXPECT_EQ(flat_fake::lastCall("PellamWasDetectedMulticast"), (Values{"239.1.2.3"}));
    EXPECT_TRUE(d.MulticastDetectLabel->isVisible());
    EXPECT_EQ(d.CurrentAddressValueLabel->text(), "10.0.0.5");
    // No address watched: the engine is not asked, the sign hides.
    d.AddressEdit->clear();
    settle();
    flat_fake::clearCalls();
    d.MulticastSettingTimerTimer();
    EXPECT_EQ(entries(), (std::vector<std::string>{"PellamGetCurrentReceiveAddress"}));
    EXPECT_FALSE(d.MulticastDetectLabel->isVisible());
  });
}

TEST_F(MulticastSettings, SynchronizeSwitchTogglesTheEngine) {
  start();
  engineSettings("239.1.2.3", 1, false);
  showAndDrive([this] {
    flat_fake::clearCalls();
    dialog().SynchronizeSenderAddressOnCheckBox->click();
    EXPECT_TRUE(dialog().SynchronizeSenderAddressOnCheckBox->isChecked());
    EXPECT_EQ(flat_fake::lastCall("PellamSetSynchronizeSenderAddressOn"), (Values{1}));
  });
}

#ifdef PELLAM_FLAT_PROXY

TEST_F(MulticastSettings, PanelStopsAskingWhenTheEngineIsSilent) {
  start();
  engineSettings("239.1.2.3", 1, false, {"10.0.0.1", "10.0.0.2", "10.0.0.3"});
  showAndDrive([this] {
    reportCallsAsProxy({}, true);
    flat_fake::clearCalls();
    dialog().LoadRejectionAddresses();
    EXPECT_EQ(entries(), (std::vector<std::string>{"PellamGetNumRejectionAddress"}));
    flat_fake::clearCalls();
    dialog().MulticastSettingTimerTimer();
    EXPECT_EQ(entries(), (std::vector<std::string>{"PellamWasDetectedMulticast"}));
    EXPECT_FALSE(dialog().MulticastDetectLabel->isVisible());

    // The engine answers again: the next tick asks, whatever an earlier call met.
    reportCallsAsProxy();
    flat_fake::setResult("PellamGetCurrentReceiveAddress", {"10.0.0.7"});
    dialog().AddressEdit->clear();
    settle();
    _form->NoResponse = true;  // as the last call of an earlier tick left it
    flat_fake::clearCalls();
    dialog().MulticastSettingTimerTimer();
    EXPECT_EQ(entries(), (std::vector<std::string>{"PellamGetCurrentReceiveAddress"}));
    EXPECT_EQ(dialog().CurrentAddressValueLabel->text(), "10.0.0.7");
    flat_fake::setOnCall(nullptr);
  });
}

// A lost reply (read as the proxy gives it: false, "", 0) leaves the sign,
// the current sender and the rejected senders as they were; a gone engine
// (nothing answered for a while, the probe unanswered too) shows none of
// them. (A lost reply hid the sign and emptied the list.)
TEST_F(MulticastSettings, PanelKeepsWhatItShowsOverALostReplyAndForgetsAGoneEngine) {
  start();
  engineSettings("239.1.2.3", 1, false, {"10.0.0.1", "10.0.0.2"});
  showAndDrive([this] {
    TMulticastSettingForm& d = dialog();
    const QStringList rejected{"10.0.0.1", "10.0.0.2"};
    const auto listed = [&d] {
      QStringList list;
      for (int i = 0; i < d.RejectionAddressList->count(); ++i) list << d.RejectionAddressList->item(i)->text();
      return list;
    };
    ASSERT_EQ(listed(), rejected);
    flat_fake::setAnswer("PellamGetRejectionAddress", [rejected](const Values& a) -> Values {
      return {rejected.at(std::get<std::int64_t>(a.at(0))).toStdString()};
    });
    reportCallsAsProxy();
    flat_fake::setResult("PellamWasDetectedMulticast", {1});
    flat_fake::setResult("PellamGetCurrentReceiveAddress", {"10.0.0.5"});
    d.MulticastSettingTimerTimer();
    ASSERT_TRUE(d.MulticastDetectLabel->isVisible());

    const struct {
      const char* entry;
      Values lost;
    } lost[] = {{"PellamWasDetectedMulticast", {0}},
                {"PellamGetCurrentReceiveAddress", {""}},
                {"PellamGetNumRejectionAddress", {0}},
                {"PellamGetRejectionAddress", {""}}};
    for (const auto& call : lost) {
      SCOPED_TRACE(call.entry);
      reportCallsAsProxy({call.entry});
      flat_fake::queueResult(call.entry, call.lost);
      d.MulticastSettingTimerTimer();
      d.LoadRejectionAddresses();
      EXPECT_TRUE(d.MulticastDetectLabel->isVisible());
      EXPECT_EQ(d.CurrentAddressValueLabel->text(), "10.0.0.5");
      EXPECT_EQ(listed(), rejected);
    }

    vz_gui_test::tickUntilGone([&d] { d.MulticastSettingTimerTimer(); });
    EXPECT_FALSE(d.MulticastDetectLabel->isVisible());
    EXPECT_EQ(d.CurrentAddressValueLabel->text(), "");
    d.LoadRejectionAddresses();
    EXPECT_EQ(d.RejectionAddressList->count(), 0);
    flat_fake::setOnCall(nullptr);
    flat_fake::setAnswer("PellamGetRejectionAddress", nullptr);
  });
}

#endif

}  // namespace
}  // namespace pellamui_test
