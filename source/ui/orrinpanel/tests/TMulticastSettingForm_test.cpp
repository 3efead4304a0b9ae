// The multicast settings dialog: what opening reads (and that it sends
// nothing), the address detector following the edit, the apply buttons
// with their typed numbers, the transmission count, and the rates typed or
// picked per stream.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

#include "TMulticastSettingForm.h"
#include "dialog_fields.h"
#include "group_texts.h"
#include "late_engine.h"
#include "orrinpanel_fixture.h"
#include "up_down.h"

namespace {

using namespace orrinpanel_test;

class MulticastDialog : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    flat_fake::setResult("OrrinGetAddress", {"239.1.2.3"});
    flat_fake::setResult("OrrinGetTimeToLive", {4});
    flat_fake::setResult("OrrinGetTransmissionCount", {3});
    flat_fake::setResult("OrrinGetPacketSize", {1400});
    flat_fake::setResult("OrrinGetVideoSenderMainMaxTransmissionRate", {1048576});
    start();
    ms = MulticastSettingForm;
  }
  void show() {
    ms->show();
    flat_fake::clearCalls();
  }
  // The user picks entry `position` of `box`.
  static void pick(QComboBox* box, int position) {
    box->setCurrentIndex(position);
    emit box->activated(position);
  }
  // The user types `text` into the rate box and presses Enter.
  void enterRate(const QString& text) {
    ms->TransmitRateComboBox->lineEdit()->setText(text);
    QTest::keyClick(ms->TransmitRateComboBox->lineEdit(), Qt::Key_Return);
  }
  TMulticastSettingForm* ms = nullptr;
};

TEST_F(MulticastDialog, OpeningShowsTheEngineAndSendsNothing) {
  flat_fake::clearCalls();
  ms->show();
  EXPECT_EQ(calls(), (Strings{"OrrinGetAddress()", "OrrinGetTimeToLive()", "OrrinGetTransmissionCount()",
                              "OrrinGetPacketSize()", "OrrinGetVideoSenderMainMaxTransmissionRate()"}));
  EXPECT_EQ(ms->AddressEdit->text(), "239.1.2.3");
  EXPECT_EQ(ms->TTLEdit->text(), "4");
  EXPECT_EQ(ms->TransmitCountComboBox->currentText(), "3回");
  EXPECT_EQ(ms->PacketSizeEdit->text(), "1400");
  EXPECT_EQ(ms->TargetTransmitRateComboBox->currentIndex(), 0);
  EXPECT_EQ(ms->TransmitRateComboBox->currentText(), "1 Mbps");
  EXPECT_FALSE(ms->MulticastDetectLabel->isVisible());
  for (QPushButton* apply : {ms->AddressUpdateButton, ms->TTLUpdateButton, ms->PacketSizeUpdateButton})
    EXPECT_FALSE(apply->isEnabled()) << apply->objectName().toStdString();
  EXPECT_TRUE(dm().MulticastDetectionTimer->isActive());
  ms->hide();
  EXPECT_FALSE(dm().MulticastDetectionTimer->isActive());
}

// Opened while the sender does not answer, every field shows no value (not
// the empty address, 0 and the first entries an unanswered query gives);
// at the first detection tick once the sender answers, each shows the
// sender's value, but a field the user changed meanwhile keeps the user's.
// (The dialog kept the unanswered values until it was opened again.)
TEST_F(MulticastDialog, FieldsShowTheSendersValuesOnceItAnswersUnlessTheUserChangedThem) {
  const struct {
    const char* name;
    std::function<void()> change;  // the user's, while the sender is silent
    const char* address;
    const char* ttl;
    const char* count;
    const char* packetSize;
    const char* rate;
  } cases[] = {
      {"untouched", [] {}, "239.1.2.3", "4", "3回", "1400", "1 Mbps"},
      {"address typed", [this] { ms->AddressEdit->setText("239.9.9.9"); }, "239.9.9.9", "4",
       "3回", "1400", "1 Mbps"},
      {"hop count typed", [this] { ms->TTLEdit->setText("7"); }, "239.1.2.3", "7", "3回", "1400",
       "1 Mbps"},
      {"packet size typed", [this] { ms->PacketSizeEdit->setText("900"); }, "239.1.2.3", "4",
       "3回", "900", "1 Mbps"},
      {"count picked", [this] { pick(ms->TransmitCountComboBox, 1); }, "239.1.2.3", "4", "2回",
       "1400", "1 Mbps"},
      {"rate entered", [this] { enterRate("5000"); }, "239.1.2.3", "4", "3回", "1400",
       "5000 bps"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // What the proxy gives for a query that went unanswered.
    flat_fake::setResult("OrrinGetAddress", {""});
    for (const char* entry : {"OrrinGetTimeToLive", "OrrinGetTransmissionCount", "OrrinGetPacketSize",
                              "OrrinGetVideoSenderMainMaxTransmissionRate"})
      flat_fake::setResult(entry, {0});
    flat_fake::reportCallsAsProxy({}, true);
    ms->show();
    dm().MulticastDetectionTimer->stop();  // only the ticks of the test
    EXPECT_EQ(ms->AddressEdit->text(), "");
    EXPECT_EQ(ms->TTLEdit->text(), "");
    EXPECT_EQ(ms->TransmitCountComboBox->currentText(), "");
    EXPECT_EQ(ms->PacketSizeEdit->text(), "");
    EXPECT_EQ(ms->TransmitRateComboBox->currentText(), "");
    dm().MulticastDetectionTimerTimer();  // still silent: still no value
    EXPECT_EQ(ms->TTLEdit->text(), "");
    c.change();

    flat_fake::setResult("OrrinGetAddress", {"239.1.2.3"});
    flat_fake::setResult("OrrinGetTimeToLive", {4});
    flat_fake::setResult("OrrinGetTransmissionCount", {3});
    flat_fake::setResult("OrrinGetPacketSize", {1400});
    flat_fake::setResult("OrrinGetVideoSenderMainMaxTransmissionRate", {1048576});
    flat_fake::reportCallsAsProxy();
    dm().MulticastDetectionTimerTimer();
    EXPECT_EQ(ms->AddressEdit->text(), c.address);
    EXPECT_EQ(ms->TTLEdit->text(), c.ttl);
    EXPECT_EQ(ms->TransmitCountComboBox->currentText(), QString::fromUtf8(c.count));
    EXPECT_EQ(ms->PacketSizeEdit->text(), c.packetSize);
    EXPECT_EQ(ms->TransmitRateComboBox->currentText(), c.rate);
    // Only what the user changed waits to be applied; the sender's group is no
    // group detected.
    EXPECT_EQ(ms->AddressUpdateButton->isEnabled(), ms->AddressChanged);
    EXPECT_EQ(ms->AddressChanged, QString(c.address) == "239.9.9.9");
    EXPECT_EQ(ms->TTLChanged, QString(c.ttl) == "7");
    EXPECT_EQ(ms->PacketSizeChanged, QString(c.packetSize) == "900");
    EXPECT_EQ(ms->DetectionAddress, ms->AddressChanged ? "239.9.9.9" : "");
    // Once shown, the values are not asked again.
    flat_fake::clearCalls();
    dm().MulticastDetectionTimerTimer();
    EXPECT_EQ(calls(), ms->AddressChanged ? Strings{"OrrinWasDetectedMulticast(\"239.9.9.9\")"} : Strings{});
    ms->hide();
    flat_fake::setOnCall(nullptr);
  }
}

TEST_F(MulticastDialog, EngineValuesOutsideTheListsShowTheFirstEntryOrKeepTheRate) {
  struct Row {
    std::int64_t count;
    const char* shown;
  } rows[] = {{0, "1回"}, {5, "1回"}, {4, "4回"}, {-1, "1回"}};
  for (const Row& row : rows) {
    flat_fake::setResult("OrrinGetTransmissionCount", {row.count});
    ms->show();
    EXPECT_EQ(ms->TransmitCountComboBox->currentText(), row.shown) << row.count;
    ms->hide();
  }
  flat_fake::setResult("OrrinGetVideoSenderMainMaxTransmissionRate", {0});  // no answer
  ms->show();
  EXPECT_EQ(ms->TransmitRateComboBox->currentText(), "1 Mbps");
  flat_fake::setResult("OrrinGetVideoSenderMainMaxTransmissionRate", {5000});
  ms->hide();
  ms->show();
  EXPECT_EQ(ms->TransmitRateComboBox->currentText(), "5000 bps");
}

TEST_F(MulticastDialog, DetectorFollowsTheAddressEditWhileShown) {
  ms->AddressEdit->setText("239.9.9.9");  // hidden: nothing happens
  show();
  ms->AddressEdit->setText("239.1.1.1");
  ms->AddressEdit->setText("239.1.1.2");
  ms->AddressEdit->clear();
  ms->AddressEdit->setText("ff15::1");
  ms->hide();
  EXPECT_EQ(calls(), (Strings{"OrrinAddMulticastDetector(\"239.1.1.1\")", "OrrinRemoveMulticastDetector(\"239.1.1.1\")",
                              "OrrinAddMulticastDetector(\"239.1.1.2\")", "OrrinRemoveMulticastDetector(\"239.1.1.2\")",
                              "OrrinAddMulticastDetector(\"ff15::1\")", "OrrinRemoveMulticastDetector(\"ff15::1\")"}));
}

TEST_F(MulticastDialog, DetectionLabelShowsWhileTheEngineSeesAnotherSender) {
  show();
  dm().MulticastDetectionTimerTimer();
  EXPECT_FALSE(ms->MulticastDetectLabel->isVisible());
  EXPECT_EQ(flat_fake::count("OrrinWasDetectedMulticast"), 0u);  // no detector yet
  ms->AddressEdit->setText("239.4.4.4");
  flat_fake::setResult("OrrinWasDetectedMulticast", {1});
  dm().MulticastDetectionTimerTimer();
  EXPECT_TRUE(ms->MulticastDetectLabel->isVisible());
  EXPECT_EQ(flat_fake::lastCall("OrrinWasDetectedMulticast"), flat_fake::Values{"239.4.4.4"});
  flat_fake::setResult("OrrinWasDetectedMulticast", {0});
  dm().MulticastDetectionTimerTimer();
  EXPECT_FALSE(ms->MulticastDetectLabel->isVisible());
}

// A lost reply (which reads false) leaves the sign as it was; a sender
// gone (nothing answered for a while, the probe unanswered too) detects
// nothing. (A lost reply hid the sign.)
TEST_F(MulticastDialog, DetectionSignStaysOverALostReplyAndHidesForAGoneSender) {
  show();
  ms->AddressEdit->setText("239.4.4.4");
  flat_fake::reportCallsAsProxy();
  flat_fake::setResult("OrrinWasDetectedMulticast", {1});
  dm().MulticastDetectionTimerTimer();
  ASSERT_TRUE(ms->MulticastDetectLabel->isVisible());

  flat_fake::reportCallsAsProxy({}, true);
  flat_fake::setResult("OrrinWasDetectedMulticast", {0});
  dm().MulticastDetectionTimerTimer();
  EXPECT_TRUE(ms->MulticastDetectLabel->isVisible());
  vz_gui_test::outlastSilence();
  dm().MulticastDetectionTimerTimer();
  EXPECT_FALSE(ms->MulticastDetectLabel->isVisible());

  flat_fake::reportCallsAsProxy();
  flat_fake::setResult("OrrinWasDetectedMulticast", {1});
  dm().MulticastDetectionTimerTimer();
  EXPECT_TRUE(ms->MulticastDetectLabel->isVisible());
}

TEST_F(MulticastDialog, AddressApplyNeedsAChangedNonEmptyAddress) {
  show();
  ms->AddressEdit->clear();
  EXPECT_FALSE(ms->AddressUpdateButton->isEnabled());
  ms->AddressEdit->setText("239.5.5.5");
  ASSERT_TRUE(ms->AddressUpdateButton->isEnabled());
  flat_fake::clearCalls();
  ms->AddressUpdateButton->click();
  EXPECT_EQ(calls(), Strings{"OrrinSetAddress(\"239.5.5.5\")"});
  EXPECT_FALSE(ms->AddressChanged);
  EXPECT_FALSE(ms->AddressUpdateButton->isEnabled());
}

// What is no multicast group is marked and never sent, and Update stays
// on; each group is sent, the mark gone, and Update goes off. Reopened,
// the dialog shows no mark.
TEST_F(MulticastDialog, AddressesThatAreNoGroupAreMarkedAndNotSent) {
  show();
  for (const char* text : group_texts::kNoGroups) {
    SCOPED_TRACE(text);
    ms->AddressEdit->setText(QString::fromUtf8(text));
    EXPECT_FALSE(isRefused(ms->AddressEdit));
    ASSERT_TRUE(ms->AddressUpdateButton->isEnabled());
    flat_fake::clearCalls();
    ms->AddressUpdateButton->click();
    EXPECT_EQ(flat_fake::count("OrrinSetAddress"), 0u);
    EXPECT_TRUE(isRefused(ms->AddressEdit));
    EXPECT_TRUE(ms->AddressUpdateButton->isEnabled());
  }
  ms->hide();
  show();
  EXPECT_FALSE(isRefused(ms->AddressEdit));
  for (const char* text : group_texts::kGroups) {
    SCOPED_TRACE(text);
    ms->AddressEdit->setText("234.5.6");
    ms->AddressUpdateButton->click();
    ASSERT_TRUE(isRefused(ms->AddressEdit));
    ms->AddressEdit->setText(QString::fromUtf8(text));
    EXPECT_FALSE(isRefused(ms->AddressEdit));
    flat_fake::clearCalls();
    ms->AddressUpdateButton->click();
    EXPECT_EQ(calls(), Strings{"OrrinSetAddress(\"" + std::string(text) + "\")"});
    EXPECT_FALSE(isRefused(ms->AddressEdit));
    EXPECT_FALSE(ms->AddressUpdateButton->isEnabled());
  }
}

TEST_F(MulticastDialog, CreatedAddressGoesIntoTheEditAndTheDetectorFollows) {
  flat_fake::setResult("OrrinCreateIPv6Address", {"ff15::7:1"});
  flat_fake::setResult("OrrinCreateIPv4Address", {"239.77.0.1"});
  show();
  ms->CreateIPv6AddressButton->click();
  ms->CreateIPv4AddressButton->click();
  EXPECT_EQ(calls(),
            (Strings{"OrrinCreateIPv6Address()", "OrrinAddMulticastDetector(\"ff15::7:1\")", "OrrinCreateIPv4Address()",
                     "OrrinRemoveMulticastDetector(\"ff15::7:1\")", "OrrinAddMulticastDetector(\"239.77.0.1\")"}));
  EXPECT_EQ(ms->AddressEdit->text(), "239.77.0.1");
  EXPECT_TRUE(ms->AddressUpdateButton->isEnabled());
}

TEST_F(MulticastDialog, TypedNumbersAreReadAndBroughtIntoTheEnginesRange) {
  struct Row {
    QLineEdit* TMulticastSettingForm::*edit;
    QPushButton* TMulticastSettingForm::*apply;
    const char* typed;
    const char* sent;
  } rows[] = {
      {&TMulticastSettingForm::TTLEdit, &TMulticastSettingForm::TTLUpdateButton, "12abc", "OrrinSetTimeToLive(12)"},
      {&TMulticastSettingForm::TTLEdit, &TMulticastSettingForm::TTLUpdateButton, "", "OrrinSetTimeToLive(0)"},
      {&TMulticastSettingForm::TTLEdit, &TMulticastSettingForm::TTLUpdateButton, "  +7", "OrrinSetTimeToLive(7)"},
      {&TMulticastSettingForm::TTLEdit, &TMulticastSettingForm::TTLUpdateButton, "300", "OrrinSetTimeToLive(255)"},
      {&TMulticastSettingForm::TTLEdit, &TMulticastSettingForm::TTLUpdateButton, "-5", "OrrinSetTimeToLive(0)"},
      {&TMulticastSettingForm::TTLEdit, &TMulticastSettingForm::TTLUpdateButton, "99999999999999999999999",
       "OrrinSetTimeToLive(255)"},
      {&TMulticastSettingForm::PacketSizeEdit, &TMulticastSettingForm::PacketSizeUpdateButton, "1200",
       "OrrinSetPacketSize(1200)"},
      {&TMulticastSettingForm::PacketSizeEdit, &TMulticastSettingForm::PacketSizeUpdateButton, "9000x",
       "OrrinSetPacketSize(8192)"},
      {&TMulticastSettingForm::PacketSizeEdit, &TMulticastSettingForm::PacketSizeUpdateButton, "",
       "OrrinSetPacketSize(128)"},
  };
  show();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.typed);
    (ms->*row.edit)->setText(row.typed);
    (ms->*row.edit)->setText(row.typed);  // also when the text is the one shown
    ASSERT_TRUE((ms->*row.apply)->isEnabled());
    flat_fake::clearCalls();
    (ms->*row.apply)->click();
    EXPECT_EQ(calls(), Strings{row.sent});
    EXPECT_FALSE((ms->*row.apply)->isEnabled());
  }
}

TEST_F(MulticastDialog, ArrowsStepWithinTheirRangeAndMarkTheChange) {
  show();
  ms->TTLEdit->setText("100");
  ms->TTLUpdateButton->click();
  ms->TTLUpDown->upButton()->click();
  EXPECT_EQ(ms->TTLEdit->text(), "100");  // no further than 100, no wrap-around
  ms->TTLUpDown->downButton()->click();
  EXPECT_EQ(ms->TTLEdit->text(), "99");
  EXPECT_TRUE(ms->TTLUpdateButton->isEnabled());
  ms->PacketSizeEdit->setText("8192");
  ms->PacketSizeUpDown->upButton()->click();
  EXPECT_EQ(ms->PacketSizeEdit->text(), "8192");
}

TEST_F(MulticastDialog, CountIsSentWhenPickedOnly) {
  show();
  ms->SelectTransmitCount(ms->TransmitCountComboBox, 2);
  EXPECT_TRUE(calls().empty());
  pick(ms->TransmitCountComboBox, 2);
  EXPECT_EQ(calls(), Strings{"OrrinSetTransmissionCount(3)"});
}

TEST_F(MulticastDialog, RatesPerTargetStream) {
  flat_fake::setResult("OrrinGetAudioSenderMaxTransmissionRate", {307200});
  show();
  pick(ms->TargetTransmitRateComboBox, 2);
  EXPECT_EQ(calls(), Strings{"OrrinGetAudioSenderMaxTransmissionRate()"});
  EXPECT_EQ(ms->TransmitRateComboBox->currentText(), "300 Kbps");
  flat_fake::clearCalls();
  pick(ms->TransmitRateComboBox, 6);
  EXPECT_EQ(calls(), Strings{"OrrinSetAudioSenderMaxTransmissionRate(1073741824)"});
  pick(ms->TargetTransmitRateComboBox, 0);
  EXPECT_EQ(ms->TransmitRateComboBox->currentText(), "1 Mbps");

  struct Row {
    const char* typed;
    const char* shown;  // null: refused, nothing sent
    std::int64_t sent;
  } rows[] = {
      {"5000", "5000 bps", 5000},
      {"5000", "5000 bps", 5000},  // selects the same item, appends none
      {"102400", "100 Kbps", 102400},
      {"1073741824", "無制限", 1073741824},
      {"1024", "1024 bps", 1024},
      {"1023", nullptr, 0},
      {"1073741825", nullptr, 0},
      {"4294967296", nullptr, 0},  // would wrap to 0 as an int
      {"99999999999999999999999", nullptr, 0},
      {"300 Kbps", nullptr, 0},
      {"", nullptr, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.typed);
    flat_fake::clearCalls();
    enterRate(row.typed);
    if (row.shown == nullptr) {
      EXPECT_TRUE(calls().empty());
      continue;
    }
    EXPECT_EQ(calls(), Strings{"OrrinSetVideoSenderMainMaxTransmissionRate(" + std::to_string(row.sent) + ")"});
    EXPECT_EQ(ms->TransmitRateComboBox->currentText(), QString::fromUtf8(row.shown));
  }
  EXPECT_EQ(ms->TransmitRateComboBox->count(), 9);  // seven presets and "5000 bps", "1024 bps"
  EXPECT_TRUE(ms->isVisible());                     // Enter closes nothing and presses no button
}

// The width a combo box gives its entries: its line edit's, less the line
// edit's margins, or its edit field's, less the pixel an entry is drawn in.
int entryRoom(QComboBox* box) {
  if (box->isEditable()) return box->lineEdit()->contentsRect().width() - 2 * 2;
  QStyleOptionComboBox option;
  option.initFrom(box);
  option.frame = box->hasFrame();
  return box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box).width() - 2;
}

// Every target stream and any rate show whole, in the language the dialog
// was first shown in and after a change to the other one.
TEST_F(MulticastDialog, TargetsAndRatesShowWholeInBothLanguages) {
  flat_fake::setResult("OrrinGetVideoSenderMainMaxTransmissionRate", {100000000});
  for (int first : {0, 1}) {
    SCOPED_TRACE(first == 0 ? "Japanese first" : "English first");
    for (int language : {first, 1 - first}) {
      form->Language->menuItemClick(form->Language->getMenuItem(language));
      show();
      EXPECT_EQ(ms->TransmitRateComboBox->currentText(), "100000000 bps");
      enterRate("1073741823");
      QComboBox* rate = ms->TransmitRateComboBox;
      EXPECT_GE(entryRoom(rate), rate->fontMetrics().horizontalAdvance("1073741823 bps")) << language;
      QComboBox* target = ms->TargetTransmitRateComboBox;
      for (int i = 0; i < target->count(); ++i)
        EXPECT_GE(entryRoom(target), target->fontMetrics().horizontalAdvance(target->itemText(i)))
            << target->itemText(i).toStdString();
      ms->hide();
    }
  }
}

TEST_F(MulticastDialog, OpenedFromTheMenuAddsItsHistoryEntryAfterClosing) {
  whileShown(
      ms, [](TMulticastSettingForm* d) { d->close(); }, [this] { dm().MulticastSettingAction->trigger(); });
  EXPECT_EQ(history(), QStringList{"マルチキャスト \"マルチキャストの詳細設定(&D)...\""});
}

}  // namespace
