// The dialogs in this build (desk or panel): the add dialog, the receive
// monitor and the remote-control channel's settings: values in from the
// library, values out through the actions, refused values.
#include <limits>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "TAddMediaForm.h"
#include "TMulticastSettingForm.h"
#include "TReceiveMonitorForm.h"
#include "dialog_fields.h"
#include "group_texts.h"
#include "tessel_program.h"

namespace tesselui_test {
namespace {

using Dialogs = TesselProgram;

TEST_F(Dialogs, AddDialogAddsWhatWasTypedAndListsItOnce) {
  start("en");
  FakeStreams& fake = streams();
  fake.refused = {"239.1.1.8"};
  TAddMediaForm& dialog = *_form->AddMediaForm;
  QComboBox& combo = *dialog.MediaMulticastAddressComboBox;
  dialog.show();
  EXPECT_FALSE(dialog.AddMediaOKButton->isEnabled());  // nothing typed
  QTest::keyClicks(combo.lineEdit(), "239.1.1.1");
  EXPECT_TRUE(dialog.AddMediaOKButton->isEnabled());
  QTest::mouseClick(dialog.AddMediaOKButton, Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(flat_fake::lastCall("TesselAddMediaReceiver"), (Values{"239.1.1.1"}));
  EXPECT_EQ(combo.count(), 1);
  dialog.show();
  EXPECT_EQ(combo.currentText(), "239.1.1.1");

  // The text stays; the same address again is refused and not listed twice;
  // a failed add is not listed; the dialog closes in every case.
  const struct {
    const char* text;
    int boxes;
    QStringList listed;
  } cases[] = {{"239.1.1.1", 1, {"239.1.1.1"}},
               {"239.1.1.8", 1, {"239.1.1.1"}},
               {"239.1.1.2", 0, {"239.1.1.1", "239.1.1.2"}},
               {"239.1.1.2", 1, {"239.1.1.1", "239.1.1.2"}}};
  for (const auto& c : cases) {
    dialog.show();
    combo.setEditText(c.text);
    BoxSeen box;
    if (c.boxes > 0) answerNextBox(box);
    QTest::mouseClick(dialog.AddMediaOKButton, Qt::LeftButton);
    EXPECT_EQ(box.shown, c.boxes) << c.text;
    EXPECT_FALSE(dialog.isVisible()) << c.text;
    QStringList listed;
    for (int i = 0; i < combo.count(); ++i) listed << combo.itemText(i);
    EXPECT_EQ(listed, c.listed) << c.text;
  }
  flat_fake::clearCalls();
  dialog.show();
  QTest::mouseClick(dialog.AddMediaCancelButton, Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(flat_fake::count("TesselAddMediaReceiver"), 0u);
}

// What is no multicast group is marked in the add dialog, which stays open
// with OK on, and goes nowhere: no box, no call; typing clears the mark,
// and a group is added as before.
TEST_F(Dialogs, AddDialogMarksWhatIsNoGroupAndStaysOpen) {
  start("en");
  streams();
  TAddMediaForm& dialog = *_form->AddMediaForm;
  QComboBox& combo = *dialog.MediaMulticastAddressComboBox;
  dialog.show();
  BoxAnswers boxes({});
  for (const char* text : group_texts::kNoGroups) {
    SCOPED_TRACE(text);
    combo.setEditText(QString::fromUtf8(text));
    EXPECT_FALSE(isRefused(combo.lineEdit()));
    flat_fake::clearCalls();
    QTest::mouseClick(dialog.AddMediaOKButton, Qt::LeftButton);
    EXPECT_EQ(flat_fake::count("TesselAddMediaReceiver"), 0u);
    EXPECT_TRUE(isRefused(combo.lineEdit()));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.AddMediaOKButton->isEnabled());
  }
  EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join("; ").toStdString();
  EXPECT_EQ(combo.count(), 0);
  for (const char* text : group_texts::kGroups) {
    SCOPED_TRACE(text);
    dialog.show();
    combo.setEditText(QString::fromUtf8(text));
    EXPECT_FALSE(isRefused(combo.lineEdit()));
    QTest::mouseClick(dialog.AddMediaOKButton, Qt::LeftButton);
    EXPECT_EQ(flat_fake::lastCall("TesselAddMediaReceiver"), (Values{text}));
    EXPECT_FALSE(dialog.isVisible());
  }
  EXPECT_EQ(combo.count(), 2);
}

// The selected stream's figures (zeros while it does not receive) and the
// totals of the receiving ones; rates in kbit/s, rounded down.
TEST_F(Dialogs, ReceiveMonitorShowsTheSelectedStreamAndTheTotals) {
  start("en");
  streams({"239.1.1.1", "239.1.1.2", "239.1.1.3"});
  const bool receiving[] = {true, false, true};
  flat_fake::setAnswer("TesselGetMediaReceiverStreaming", [&receiving](const Values& a) -> Values {
    return {receiving[std::get<std::int64_t>(a.at(0))]};
  });
  // Stream i: rate 2047 + i x 1024 bit/s, i + 25 frames, i + 1 dropped packets, 2 i dropped frames, 1400 bytes.
  auto perStream = [](int (*figure)(std::int64_t)) {
    return [figure](const Values& a) -> Values { return {figure(std::get<std::int64_t>(a.at(0)))}; };
  };
  flat_fake::setAnswer("TesselGetMediaReceiverReceiveRate", perStream([](std::int64_t i) { return int(2047 + i * 1024); }));
  flat_fake::setAnswer("TesselGetMediaReceiverFrameRate", perStream([](std::int64_t i) { return int(i + 25); }));
  flat_fake::setAnswer("TesselGetMediaReceiverNumDropPackets", perStream([](std::int64_t i) { return int(i + 1); }));
  flat_fake::setAnswer("TesselGetMediaReceiverNumDropFrames", perStream([](std::int64_t i) { return int(2 * i); }));
  flat_fake::setResult("TesselGetMediaReceiverPacketSize", {1400});
  TReceiveMonitorForm& monitor = *_form->ReceiveMonitorForm;
  monitor.show();
  ASSERT_TRUE(dm().ReceiveMonitorTimer->isActive());
  EXPECT_EQ(dm().ReceiveMonitorTimer->interval(), 500);
  auto values = [&monitor] {
    QStringList texts;
    for (QLabel* label : {monitor.ReceiveRateVideoValue, monitor.FrameRateVideoValue, monitor.DropPacketVideoValue,
                          monitor.DropFrameVideoValue, monitor.PacketSizeVideoValue, monitor.ReceiveRateVideoAllValue,
                          monitor.FrameRateVideoAllValue, monitor.DropPacketVideoAllValue, monitor.DropFrameVideoAllValue})
      texts << label->text();
    return texts;
  };
  const struct {
    int selected;
    const char* heading;
    bool headingEnabled;
    QStringList values;
  } cases[] = {
      {-1, "Video:", false, {"0", "0", "0", "0", "0", "5", "52", "4", "4"}},
      {0, "Video:1", true, {"1", "25", "1", "0", "1400", "5", "52", "4", "4"}},
      {1, "Video:2", true, {"0", "0", "0", "0", "0", "5", "52", "4", "4"}},  // not receiving
      {2, "Video:3", true, {"3", "27", "3", "4", "1400", "5", "52", "4", "4"}},
  };
  for (const auto& c : cases) {
    dm().SelectedIndex = c.selected;
    monitorTick();
    EXPECT_EQ(monitor.ReceiveRateVideoLabel->text(), c.heading);
    EXPECT_EQ(monitor.ReceiveRateVideoLabel->isEnabled(), c.headingEnabled);
    EXPECT_EQ(values(), c.values) << c.selected;
  }
  monitor.hide();
  EXPECT_FALSE(dm().ReceiveMonitorTimer->isActive());
}

// Counts of streams that lost more than an int holds: each stream reads at
// most an int's largest, and so do the totals, shown whole (a wider total,
// or a negative one, came out cut at the left).
TEST_F(Dialogs, ReceiveMonitorTotalsStopAtAnIntsLargestAndShowWhole) {
  start("en");
  streams({"239.1.1.1", "239.1.1.2", "239.1.1.3"});
  flat_fake::setResult("TesselGetMediaReceiverStreaming", {1});
  for (const char* entry : {"TesselGetMediaReceiverNumDropPackets", "TesselGetMediaReceiverNumDropFrames"})
    flat_fake::setResult(entry, {std::numeric_limits<int>::max()});
  flat_fake::setResult("TesselGetMediaReceiverFrameRate", {30});
  TReceiveMonitorForm& monitor = *_form->ReceiveMonitorForm;
  monitor.show();
  dm().SelectedIndex = 1;
  monitorTick();
  const QString largest = QString::number(std::numeric_limits<int>::max());
  for (QLabel* label : {monitor.DropPacketVideoValue, monitor.DropFrameVideoValue, monitor.DropPacketVideoAllValue,
                        monitor.DropFrameVideoAllValue}) {
    SCOPED_TRACE(label->objectName().toStdString());
    EXPECT_EQ(label->text(), largest);
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width()) << "cut";
  }
  EXPECT_EQ(monitor.FrameRateVideoAllValue->text(), "90");
  monitor.hide();
}

class ChannelSettings : public TesselProgram {
 protected:
  TMulticastSettingForm& dialog() { return *_form->MulticastSettingForm; }
  void openDialog(const char* address = "234.5.6.7", int timeToLive = 1) {
    flat_fake::setResult("TesselGetAddress", {address});
    flat_fake::setResult("TesselGetTimeToLive", {timeToLive});
    dialog().show();
    QApplication::processEvents();
  }
};

TEST_F(ChannelSettings, OpeningFillsTheFieldsAndEnablesNoUpdate) {
  start("en");
  openDialog("239.7.7.7", 4);
  EXPECT_EQ(dialog().AddressEdit->text(), "239.7.7.7");
  EXPECT_EQ(dialog().TTLEdit->value(), 4);
  EXPECT_EQ(entries(), (std::vector<std::string>{"TesselGetAddress", "TesselGetTimeToLive"}));  // no setter
  EXPECT_FALSE(dialog().AddressUpdateButton->isEnabled());
  EXPECT_FALSE(dialog().TTLUpdateButton->isEnabled());
  EXPECT_TRUE(dialog().Shown);
  dialog().hide();
  EXPECT_FALSE(dialog().Shown);
  // A time to live above the up-down's range shows as its end.
  openDialog("239.7.7.7", 255);
  EXPECT_EQ(dialog().TTLEdit->value(), 100);
  EXPECT_FALSE(dialog().TTLUpdateButton->isEnabled());
}

// What the update buttons apply, and what they refuse (the channel follows
// only a numeric multicast group and a time to live from 1).
TEST_F(ChannelSettings, UpdatesApplyOnlyWhatTheChannelTakes) {
  const struct {
    const char* address;
    bool applied;
  } addresses[] = {{"239.1.2.3", true}, {"ff15::1", true},     {"192.168.1.1", false},
                   {"239.1.2", false},  {"example.org", false}, {"239.1.2.3 ", false}};
  start("en");
  openDialog();
  for (const auto& c : addresses) {
    flat_fake::clearCalls();
    QTest::keyClick(dialog().AddressEdit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(dialog().AddressEdit, c.address);
    ASSERT_TRUE(dialog().AddressUpdateButton->isEnabled()) << c.address;
    QTest::mouseClick(dialog().AddressUpdateButton, Qt::LeftButton);
    EXPECT_EQ(flat_fake::count("TesselSetAddress"), c.applied ? 1u : 0u) << c.address;
    EXPECT_EQ(isRefused(dialog().AddressEdit), !c.applied) << c.address;
    EXPECT_EQ(dialog().AddressUpdateButton->isEnabled(), !c.applied) << c.address;
    if (c.applied) {
      EXPECT_EQ(flat_fake::lastCall("TesselSetAddress"), (Values{c.address}));
    }
  }
  for (int timeToLive : {5, 0, 100}) {
    flat_fake::clearCalls();
    dialog().TTLEdit->setValue(timeToLive == 5 ? 6 : 5);
    dialog().TTLEdit->setValue(timeToLive);
    ASSERT_TRUE(dialog().TTLUpdateButton->isEnabled());
    QTest::mouseClick(dialog().TTLUpdateButton, Qt::LeftButton);
    EXPECT_EQ(flat_fake::count("TesselSetTimeToLive"), timeToLive > 0 ? 1u : 0u) << timeToLive;
    EXPECT_EQ(isRefused(dialog().TTLEdit), timeToLive == 0);
    if (timeToLive > 0) {
      EXPECT_EQ(flat_fake::lastCall("TesselSetTimeToLive"), (Values{timeToLive}));
    }
  }
  // Typed beyond the up-down's range: the edit keeps 100 at most.
  QTest::keyClick(dialog().TTLEdit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(dialog().TTLEdit, "500");
  EXPECT_LE(dialog().TTLEdit->value(), 100);
}

// Every text that is no multicast group: marked, nothing sent, Update on.
TEST_F(ChannelSettings, AddressesThatAreNoGroupAreMarkedAndNotSent) {
  start("en");
  openDialog();
  for (const char* text : group_texts::kNoGroups) {
    SCOPED_TRACE(text);
    dialog().AddressEdit->setText(QString::fromUtf8(text));
    EXPECT_FALSE(isRefused(dialog().AddressEdit));
    flat_fake::clearCalls();
    QTest::mouseClick(dialog().AddressUpdateButton, Qt::LeftButton);
    EXPECT_EQ(flat_fake::count("TesselSetAddress"), 0u);
    EXPECT_TRUE(isRefused(dialog().AddressEdit));
    EXPECT_TRUE(dialog().AddressUpdateButton->isEnabled());
  }
}

TEST_F(ChannelSettings, GeneratedAddressesGoIntoTheEdit) {
  start("en");
  openDialog();
  flat_fake::setResult("TesselCreateIPv4Address", {"239.44.55.66"});
  flat_fake::setResult("TesselCreateIPv6Address", {"ff15::4455"});
  QTest::mouseClick(dialog().CreateIPv6AddressButton, Qt::LeftButton);
  EXPECT_EQ(dialog().AddressEdit->text(), "ff15::4455");
  EXPECT_TRUE(dialog().AddressUpdateButton->isEnabled());
  QTest::mouseClick(dialog().CreateIPv4AddressButton, Qt::LeftButton);
  EXPECT_EQ(dialog().AddressEdit->text(), "239.44.55.66");
  QTest::mouseClick(dialog().AddressUpdateButton, Qt::LeftButton);
  EXPECT_EQ(flat_fake::lastCall("TesselSetAddress"), (Values{"239.44.55.66"}));
  // An emptied edit has nothing to apply.
  dialog().AddressEdit->clear();
  EXPECT_FALSE(dialog().AddressUpdateButton->isEnabled());
}

}  // namespace
}  // namespace tesselui_test
