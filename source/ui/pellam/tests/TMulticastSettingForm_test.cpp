// The multicast settings dialog in this build: values loaded on showing,
// the detector following the edited address once the typing pauses, values
// refused before they are applied, the rejection list (forged counts among
// them) and the timer tick.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <type_traits>

#include "TMulticastSettingForm.h"
#include "dialog_fields.h"
#include "group_texts.h"
#include "late_engine.h"
#include "up_down.h"
#include "receiver_program.h"

namespace pellamui_test {
namespace {

// The fake as the engine's rejection list: the count and each address
// answer from `listed` (an index past it answers ""), an add appends, a
// removal takes the entry at its index out.
class FakeRejections {
 public:
  explicit FakeRejections(std::vector<std::string> addresses) : listed(std::move(addresses)) {
    flat_fake::setAnswer("PellamGetNumRejectionAddress",
                         [this](const Values&) -> Values { return {static_cast<std::int64_t>(listed.size())}; });
    flat_fake::setAnswer("PellamGetRejectionAddress", [this](const Values& a) -> Values {
      const auto i = static_cast<std::size_t>(std::get<std::int64_t>(a.at(0)));
      return {i < listed.size() ? listed[i] : std::string()};
    });
    flat_fake::setAnswer("PellamAddRejectionAddress", [this](const Values& a) -> Values {
      listed.push_back(std::get<std::string>(a.at(0)));
      return {};
    });
    flat_fake::setAnswer("PellamRemoveRejectionAddress", [this](const Values& a) -> Values {
      const auto i = static_cast<std::size_t>(std::get<std::int64_t>(a.at(0)));
      if (i < listed.size()) listed.erase(listed.begin() + static_cast<std::ptrdiff_t>(i));
      return {};
    });
  }
  ~FakeRejections() {
    for (const char* entry : {"PellamGetNumRejectionAddress", "PellamGetRejectionAddress",
                              "PellamAddRejectionAddress", "PellamRemoveRejectionAddress"})
      flat_fake::setAnswer(entry, nullptr);
  }
  std::vector<std::string> listed;
};

std::vector<std::string> listedIn(const QListWidget& list) {
  std::vector<std::string> addresses;
  for (int i = 0; i < list.count(); ++i) addresses.push_back(list.item(i)->text().toStdString());
  return addresses;
}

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
  // The next call of `entry` goes unanswered, its reply read as the proxy
  // gives it (0 for a count, "" for a text); every other call is answered.
  static void loseNext(const char* entry) {
    reportCallsAsProxy({entry});
    flat_fake::queueResult(entry, std::string_view(entry) == "PellamGetNumRejectionAddress" ? Values{0} : Values{""});
  }
  // Clicks `button`, every call answered from then on; the text of the
  // message box the click showed (answered), or "" when `box` is false.
  static QString click(QPushButton* button, bool box) {
    QString text;
    if (box)
      vz_gui_test::whenShown<QMessageBox>([&text](QMessageBox* b) {
        text = b->text();
        b->done(QMessageBox::Ok);
      });
    button->click();
    reportCallsAsProxy();
    return text;
  }
  // Runs `body` in the shown dialog for each case of this build (a
  // `panelOnly` one in Pellampanel only), the engine's rejection list read
  // as `c.shown` and then holding `c.engine` (given to `body` where it
  // takes it, and in _rejections meanwhile); after it the next tick shows
  // the engine's list, `c.after`.
  template <class Case, std::size_t N, class Body>
  void eachRejectionCase(const Case (&cases)[N], Body body) {
    start();
    engineSettings("239.1.2.3", 1, false);
    showAndDrive([&] {
      TMulticastSettingForm& d = dialog();
      dm().MulticastSettingTimer->stop();  // only the ticks of the test
      for (const Case& c : cases) {
        if (c.panelOnly && !kPellamPanel) continue;
        SCOPED_TRACE(c.name);
        FakeRejections fake(c.shown);
        reportCallsAsProxy();
        d.LoadRejectionAddresses();
        ASSERT_EQ(listedIn(*d.RejectionAddressList), c.shown);
        fake.listed = c.engine;
        _rejections = &fake;
        if constexpr (std::is_invocable_v<Body&, const Case&, FakeRejections&>)
          body(c, fake);
        else
          body(c);
        _rejections = nullptr;
        EXPECT_EQ(fake.listed, c.after);
        d.MulticastSettingTimerTimer();
        EXPECT_EQ(listedIn(*d.RejectionAddressList), c.after);
      }
      flat_fake::setOnCall(nullptr);
    });
  }
  FakeRejections* _rejections = nullptr;  // the engine's list while a case's body runs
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

// Every text that is no multicast group: marked, nothing sent, Update on;
// each group is sent and clears the mark.
TEST_F(MulticastSettings, AddressesThatAreNoGroupAreMarkedAndNotSent) {
  start();
  engineSettings("239.1.2.3", 4, false);
  showAndDrive([this] {
    TMulticastSettingForm& d = dialog();
    for (const char* text : group_texts::kNoGroups) {
      SCOPED_TRACE(text);
      d.AddressEdit->setText(QString::fromUtf8(text));
      flat_fake::clearCalls();
      d.AddressUpdateButton->click();
      EXPECT_EQ(flat_fake::count("PellamSetAddress"), 0u);
      EXPECT_TRUE(isRefused(d.AddressEdit));
      EXPECT_TRUE(d.AddressUpdateButton->isEnabled());
    }
    for (const char* text : group_texts::kGroups) {
      SCOPED_TRACE(text);
      d.AddressEdit->setText(QString::fromUtf8(text));
      EXPECT_FALSE(isRefused(d.AddressEdit));
      d.AddressUpdateButton->click();
      EXPECT_EQ(flat_fake::lastCall("PellamSetAddress"), (Values{text}));
      EXPECT_FALSE(d.AddressUpdateButton->isEnabled());
    }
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
  engineSettings("239.1.2.3", 1, false);
  showAndDrive([this] {
    TMulticastSettingForm& d = dialog();
    FakeRejections fake({"10.0.0.5"});
    d.LoadRejectionAddresses();
    flat_fake::setResult("PellamGetCurrentReceiveAddress", {"10.0.0.5"});
    flat_fake::clearCalls();
    d.AddRejectionAddressButton->click();  // already listed: the list read again decides
    EXPECT_EQ(entries(), (std::vector<std::string>{"PellamGetCurrentReceiveAddress", "PellamGetNumRejectionAddress",
                                                   "PellamGetRejectionAddress"}));

    flat_fake::setResult("PellamGetCurrentReceiveAddress", {"FE80::1"});
    d.AddRejectionAddressButton->click();
    EXPECT_EQ(flat_fake::lastCall("PellamAddRejectionAddress"), (Values{"FE80::1"}));
    EXPECT_EQ(listedIn(*d.RejectionAddressList), (std::vector<std::string>{"10.0.0.5", "FE80::1"}));
    flat_fake::setResult("PellamGetCurrentReceiveAddress", {"fe80::1"});  // compared ignoring case
    d.AddRejectionAddressButton->click();
    EXPECT_EQ(flat_fake::count("PellamAddRejectionAddress"), 1u);

    flat_fake::setResult("PellamGetCurrentReceiveAddress", {""});  // nothing received yet
    d.AddRejectionAddressButton->click();
    EXPECT_EQ(flat_fake::count("PellamAddRejectionAddress"), 1u);

    EXPECT_FALSE(d.RemoveRejectionAddressButton->isEnabled());
    d.RejectionAddressList->setCurrentRow(1);
    EXPECT_TRUE(d.RemoveRejectionAddressButton->isEnabled());
    flat_fake::clearCalls();
    d.RemoveRejectionAddressButton->click();
    EXPECT_EQ(entries(), (std::vector<std::string>{"PellamGetRejectionAddress", "PellamRemoveRejectionAddress",
                                                   "PellamGetNumRejectionAddress", "PellamGetRejectionAddress"}));
    EXPECT_EQ(flat_fake::lastCall("PellamRemoveRejectionAddress"), (Values{1}));
    EXPECT_EQ(listedIn(*d.RejectionAddressList), (std::vector<std::string>{"10.0.0.5"}));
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

// A Remove takes out the address selected or nothing: never another one,
// whatever the list the dialog shows met (a lost reply in the panel, a
// change made elsewhere: another panel, the desk's own user). The Remove
// asks the engine for the address at the selected index first and removes
// only when it is the one selected, else it says so and the list is read
// again; a list whose reading lost a reply is read again at the next tick.
// (The selected row's index went to the engine unchecked: after a lost
// count [.1 .2 .3] removing .2 took .3, and a list the engine no longer
// held took .8 of [.7 .8].)
TEST_F(MulticastSettings, RemoveTakesTheSelectedAddressOrNothing) {
  const struct {
    const char* name;
    bool panelOnly;
    std::vector<std::string> shown;   // in the dialog before, as the engine held it then
    std::vector<std::string> engine;  // what the engine holds at the Remove
    const char* lostBefore;           // a reply lost on the read that should have shown `engine`
    const char* lostInRemove;         // a reply lost while removing
    int selected;
    std::vector<std::string> after;   // the engine's list after the Remove, shown by the next tick
    const char* box;                  // the message said, "" none
  } cases[] = {
      {"plain", false, {".1", ".2", ".3"}, {".1", ".2", ".3"}, "", "", 1, {".1", ".3"}, ""},
      {"removed elsewhere before it", false, {".1", ".2", ".3"}, {".2", ".3"}, "", "", 1, {".2", ".3"},
       "The list has changed. It was read again: choose again."},
      {"replaced elsewhere", false, {".1", ".2", ".3"}, {".7", ".8"}, "", "", 1, {".7", ".8"},
       "The list has changed. It was read again: choose again."},
      {"count lost on reading", true, {".1", ".2", ".3"}, {".1", ".3"}, "PellamGetNumRejectionAddress", "", 1,
       {".1", ".3"}, "The list has changed. It was read again: choose again."},
      {"count lost on showing", true, {".1", ".2", ".3"}, {".7", ".8"}, "PellamGetNumRejectionAddress", "", 1,
       {".7", ".8"}, "The list has changed. It was read again: choose again."},
      {"address lost on reading", true, {".1", ".2", ".3"}, {".1", ".3"}, "PellamGetRejectionAddress", "", 1,
       {".1", ".3"}, "The list has changed. It was read again: choose again."},
      {"first still there", true, {".1", ".2", ".3"}, {".1", ".3"}, "PellamGetNumRejectionAddress", "", 0,
       {".3"}, ""},
      {"check lost", true, {".1", ".2", ".3"}, {".1", ".2", ".3"}, "", "PellamGetRejectionAddress", 1,
       {".1", ".2", ".3"}, "There is no response."},
  };
  eachRejectionCase(cases, [this](const auto& c) {
    TMulticastSettingForm& d = dialog();
    if (*c.lostBefore != '\0') {
      loseNext(c.lostBefore);  // on the reading after a change of the panel's own
      d.LoadRejectionAddresses();
      reportCallsAsProxy();
    }
    d.RejectionAddressList->setCurrentRow(c.selected);
    if (*c.lostInRemove != '\0') loseNext(c.lostInRemove);
    EXPECT_EQ(click(d.RemoveRejectionAddressButton, *c.box != '\0'), c.box);
  });
}

// An Add goes by the engine's list as it stands, read again: an address
// the engine no longer holds is added though the dialog listed it, one it
// holds already is not added twice, and in the panel a read that went
// unanswered adds nothing and says so. (The dialog's own list decided.)
TEST_F(MulticastSettings, AddGoesByTheEnginesListAsItStands) {
  const struct {
    const char* name;
    bool panelOnly;
    std::vector<std::string> shown;
    std::vector<std::string> engine;
    const char* lost;
    std::vector<std::string> after;
    const char* box;
  } cases[] = {
      {"new", false, {".1"}, {".1"}, "", {".1", ".5"}, ""},
      {"listed, removed elsewhere", false, {".1", ".5"}, {".1"}, "", {".1", ".5"}, ""},
      {"added elsewhere", false, {".1"}, {".1", ".5"}, "", {".1", ".5"}, ""},
      {"count lost", true, {".1"}, {".1", ".5"}, "PellamGetNumRejectionAddress", {".1", ".5"},
       "There is no response."},
      {"address lost", true, {".1"}, {".1", ".5"}, "PellamGetRejectionAddress", {".1", ".5"},
       "There is no response."},
  };
  eachRejectionCase(cases, [this](const auto& c) {
    flat_fake::setResult("PellamGetCurrentReceiveAddress", {".5"});
    if (*c.lost != '\0') loseNext(c.lost);
    EXPECT_EQ(click(dialog().AddRejectionAddressButton, *c.box != '\0'), c.box);
  });
}

// Add and Remove are one-way calls nothing confirms: the list read again
// tells whether each was done. One the engine did not get goes again (after
// the same check), one it still did not do says it was not applied, one done
// whose reading went unanswered says nothing (the next tick reads the list),
// and none goes twice once done. (A lost Add or Remove said nothing and was
// not given again.)
TEST_F(MulticastSettings, AddAndRemoveSayTheyFailedOnlyWhenTheListStillShowsSo) {
  constexpr int kAll = 1000;
  const std::vector<std::string> listed = {".1", ".2"};
  const struct {
    const char* name;
    bool panelOnly;
    std::vector<std::string> shown, engine;
    bool add;          // else Remove .2
    int lostRequests;  // commands the engine never got
    int lostReadings;  // counts of the list read again that went unanswered
    int calls;         // Adds or Removes given
    std::vector<std::string> after;
    const char* box;
  } cases[] = {
      {"add answered", false, listed, listed, true, 0, 0, 1, {".1", ".2", ".5"}, ""},
      {"add, reply lost after acting", true, listed, listed, true, 0, 3, 1, {".1", ".2", ".5"}, ""},
      {"add, request lost", true, listed, listed, true, 1, 0, 2, {".1", ".2", ".5"}, ""},
      {"add, request never arrives", true, listed, listed, true, kAll, 0, 3, listed, "The setting was not applied."},
      {"add, gone after sending", true, listed, listed, true, 0, kAll, 1, {".1", ".2", ".5"}, ""},
      {"remove answered", false, listed, listed, false, 0, 0, 1, {".1"}, ""},
      {"remove, reply lost after acting", true, listed, listed, false, 0, 3, 1, {".1"}, ""},
      {"remove, request lost", true, listed, listed, false, 1, 0, 2, {".1"}, ""},
      {"remove, request never arrives", true, listed, listed, false, kAll, 0, 3, listed,
       "The setting was not applied."},
      {"remove, gone after sending", true, listed, listed, false, 0, kAll, 1, {".1"}, ""},
  };
  eachRejectionCase(cases, [this](const auto& c, FakeRejections& fake) {
    TMulticastSettingForm& d = dialog();
    const char* command = c.add ? "PellamAddRejectionAddress" : "PellamRemoveRejectionAddress";
    flat_fake::setAnswer(command, [&fake, ignored = std::make_shared<int>(c.lostRequests)](const Values& a) {
      if (*ignored > 0) {
        --*ignored;
      } else if (const auto* address = std::get_if<std::string>(&a.at(0))) {
        fake.listed.push_back(*address);
      } else {
        const auto i = static_cast<std::size_t>(std::get<std::int64_t>(a.at(0)));
        if (i < fake.listed.size()) fake.listed.erase(fake.listed.begin() + static_cast<std::ptrdiff_t>(i));
      }
      return Values{};
    });
    flat_fake::setResult("PellamGetCurrentReceiveAddress", {".5"});
    if (!c.add) d.RejectionAddressList->setCurrentRow(1);
    flat_fake::clearCalls();
    auto lost = std::make_shared<int>(c.lostReadings);
    flat_fake::setOnCall([command, lost, all = c.lostReadings == kAll](const std::string& entry) {
      const bool sent = flat_fake::count(command) > 0;
      bool answered = !(sent && all);
      if (sent && entry == "PellamGetNumRejectionAddress" && *lost > 0) {
        --*lost;
        answered = false;
      }
      flat_fake::reportAsProxy(entry, answered);
    });
    EXPECT_EQ(click(c.add ? d.AddRejectionAddressButton : d.RemoveRejectionAddressButton, *c.box != '\0'), c.box);
    EXPECT_EQ(flat_fake::count(command), static_cast<std::size_t>(c.calls));
  });
}

// An open dialog shows the group the engine receives on once it changes
// (the desk following its sender, a panel or a settings file moving it),
// watched for traffic as an edited one, unless the user has edited the
// address and not applied it: the user's text stays. A lost reply changes
// nothing. (The dialog kept the group it was shown with, and its Update
// would move the desk back.)
TEST_F(MulticastSettings, AnOpenDialogShowsTheGroupTheEngineMovedToUnlessTheUserEditsIt) {
  const struct {
    const char* name;
    bool panelOnly;
    const char* typed;  // "" none
    bool lost;
    const char* shown;
    bool updateEnabled;
  } cases[] = {
      {"followed", false, "", false, "239.7.7.7", false},
      {"typing", false, "239.5.", false, "239.5.", true},
      {"typed", false, "239.5.5.5", false, "239.5.5.5", true},
      {"reply lost", true, "", true, "239.1.2.3", false},
  };
  for (const auto& c : cases) {
    if (c.panelOnly && !kPellamPanel) continue;
    SCOPED_TRACE(c.name);
    start();
    engineSettings("239.1.2.3", 1, true);
    showAndDrive([&] {
      TMulticastSettingForm& d = dialog();
      dm().MulticastSettingTimer->stop();  // only the ticks of the test
      reportCallsAsProxy();
      d.MulticastSettingTimerTimer();
      ASSERT_EQ(d.AddressEdit->text(), "239.1.2.3");
      if (*c.typed != '\0') type(c.typed);
      flat_fake::setResult("PellamGetAddress", {"239.7.7.7"});
      if (c.lost) loseNext("PellamGetAddress");
      flat_fake::clearCalls();
      d.MulticastSettingTimerTimer();
      reportCallsAsProxy();
      EXPECT_EQ(d.AddressEdit->text(), c.shown);
      EXPECT_EQ(d.AddressUpdateButton->isEnabled(), c.updateEnabled);
      const bool followed = QString(c.shown) == "239.7.7.7";
      EXPECT_EQ(flat_fake::lastCall("PellamAddMulticastDetector") == Values{"239.7.7.7"}, followed);
      // Once followed the next ticks leave it, and the user edits it again.
      if (followed) {
        d.MulticastSettingTimerTimer();
        EXPECT_EQ(d.AddressEdit->text(), "239.7.7.7");
        type("239.8.8.8");
        EXPECT_TRUE(d.AddressUpdateButton->isEnabled());
      }
      flat_fake::setOnCall(nullptr);
    });
    _form.reset();
    flat_fake::reset();
  }
}

// An open dialog's rejected senders follow the engine's within three
// status ticks, however the list changed: another panel or the desk's own
// user adding or removing one, another address at an index, the engine
// replaced by another with another list; the address selected stays
// selected while listed. Once the engine is gone the list is empty (its own
// tick tells), and it shows the engine's again once it answers. (The open
// dialog kept the list it was shown with, and a gone engine's.)
TEST_F(MulticastSettings, AnOpenDialogsRejectedSendersFollowTheEngines) {
  const struct {
    const char* name;
    bool panelOnly;
    std::vector<std::string> shown;
    const char* selected;
    std::vector<std::string> engine;  // changed elsewhere
    bool gone;  // then the engine stops answering, and answers with `after`
    std::vector<std::string> after;
  } cases[] = {
      {"added", false, {".1", ".2"}, ".2", {".1", ".2", ".3"}, false, {".1", ".2", ".3"}},
      {"removed", false, {".1", ".2", ".3"}, ".3", {".1", ".3"}, false, {".1", ".3"}},
      {"another at its index", false, {".1", ".2", ".3"}, ".1", {".1", ".9", ".3"}, false, {".1", ".9", ".3"}},
      {"the engine replaced", false, {".1", ".2"}, ".2", {".7", ".8"}, false, {".7", ".8"}},
      {"gone and back", true, {".1", ".2"}, ".1", {".1", ".2"}, true, {".5", ".1"}},
  };
  eachRejectionCase(cases, [this](const auto& c) {
    TMulticastSettingForm& d = dialog();
    const auto selected = [&d] {
      const QList<QListWidgetItem*> items = d.RejectionAddressList->selectedItems();
      return items.isEmpty() ? std::string() : items.first()->text().toStdString();
    };
    d.RejectionAddressList->setCurrentItem(d.RejectionAddressList->findItems(c.selected, Qt::MatchExactly).first());
    ASSERT_EQ(selected(), c.selected);
    if (c.gone) {
      vz_gui_test::tickUntilGone([&d] { d.MulticastSettingTimerTimer(); });
      EXPECT_EQ(listedIn(*d.RejectionAddressList), std::vector<std::string>{});
      reportCallsAsProxy();
      _rejections->listed = c.after;
    }
    for (int t = 0; t < 3; ++t) tick();
    EXPECT_EQ(listedIn(*d.RejectionAddressList), c.after);
    const bool listed = std::find(c.after.begin(), c.after.end(), c.selected) != c.after.end();
    EXPECT_EQ(selected(), listed && !c.gone ? c.selected : "");
    EXPECT_EQ(d.RemoveRejectionAddressButton->isEnabled(), !selected().empty());
  });
}

// What following the rejected senders costs the network while the list
// stands: the count and at most two addresses a status tick in the panel
// (whose tick asks three queries or more); the desk asks its own engine
// for the whole list. The dialog's own ticks ask none.
TEST_F(MulticastSettings, AStandingListCostsItsCountAndAnAddressOrTwoAStatusTick) {
  start();
  engineSettings("239.1.2.3", 1, false);
  showAndDrive([&] {
    TMulticastSettingForm& d = dialog();
    dm().MulticastSettingTimer->stop();  // only the ticks of the test
    FakeRejections fake({".1", ".2", ".3", ".4", ".5", ".6", ".7", ".8"});
    reportCallsAsProxy();
    d.LoadRejectionAddresses();
    flat_fake::clearCalls();
    constexpr int kTicks = 4;
    for (int t = 0; t < kTicks; ++t) {
      tick();
      d.MulticastSettingTimerTimer();
      d.MulticastSettingTimerTimer();
    }
    EXPECT_EQ(flat_fake::count("PellamGetNumRejectionAddress"), static_cast<std::size_t>(kTicks));
    EXPECT_EQ(flat_fake::count("PellamGetRejectionAddress"), kPellamPanel ? 2u * kTicks : 8u * kTicks);
    flat_fake::setOnCall(nullptr);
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
    EXPECT_EQ(entries(), (std::vector<std::string>{"PellamGetAddress", "PellamGetCurrentReceiveAddress"}));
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

// Opened while the engine does not answer, the switch, the address and the
// time to live show no value (not the false, "" and 0 an unanswered query
// gives; the switch cannot be used); at the first tick once the engine
// answers each shows the engine's, but an edit the user changed meanwhile
// keeps the user's text. (The time to live stayed 0 and the switch off
// until the dialog was opened again.)
TEST_F(MulticastSettings, PanelFieldsShowTheEnginesValuesOnceItAnswersUnlessTheUserChangedThem) {
  const struct {
    const char* name;
    const char* address;  // typed while the engine is silent; "" none
    const char* ttl;      // likewise
  } cases[] = {{"untouched", "", ""}, {"address typed", "239.9.9.9", ""}, {"hop count typed", "", "7"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    engineSettings("", 0, false);  // as the proxy reads unanswered queries
    reportCallsAsProxy({}, true);
    showAndDrive([&] {
      TMulticastSettingForm& d = dialog();
      dm().MulticastSettingTimer->stop();  // only the ticks of the test
      EXPECT_FALSE(d.SynchronizeSenderAddressOnCheckBox->isChecked());
      EXPECT_FALSE(d.SynchronizeSenderAddressOnCheckBox->isEnabled());
      EXPECT_EQ(d.AddressEdit->text(), "");
      EXPECT_EQ(d.TTLEdit->text(), "");
      d.MulticastSettingTimerTimer();  // still silent: still no value
      EXPECT_EQ(d.TTLEdit->text(), "");
      if (*c.address != '\0') type(c.address);
      if (*c.ttl != '\0') d.TTLEdit->setText(c.ttl);

      engineSettings("239.1.2.3", 4, true);
      reportCallsAsProxy();
      d.MulticastSettingTimerTimer();
      EXPECT_TRUE(d.SynchronizeSenderAddressOnCheckBox->isChecked());
      EXPECT_TRUE(d.SynchronizeSenderAddressOnCheckBox->isEnabled());
      EXPECT_EQ(d.AddressEdit->text(), *c.address != '\0' ? c.address : "239.1.2.3");
      EXPECT_EQ(d.TTLEdit->text(), *c.ttl != '\0' ? c.ttl : "4");
      EXPECT_EQ(d.AddressUpdateButton->isEnabled(), *c.address != '\0');
      EXPECT_EQ(d.TTLUpdateButton->isEnabled(), *c.ttl != '\0');
      // Once shown, the switch and the time to live are not asked again.
      flat_fake::clearCalls();
      d.MulticastSettingTimerTimer();
      EXPECT_EQ(flat_fake::count("PellamGetTimeToLive") + flat_fake::count("PellamGetSynchronizeSenderAddressOn"), 0u);
      flat_fake::setOnCall(nullptr);
    });
    _form.reset();
    flat_fake::reset();
  }
}

// A list whose reading lost a reply is read again at the next tick (first,
// before the tick's other calls), the address selected staying selected
// where the engine now lists it; once read, the ticks leave it.
TEST_F(MulticastSettings, PanelReadsAListWhoseReadingLostAReplyAgainAtTheNextTick) {
  start();
  engineSettings("239.1.2.3", 1, false);
  showAndDrive([this] {
    TMulticastSettingForm& d = dialog();
    dm().MulticastSettingTimer->stop();  // only the ticks of the test
    FakeRejections fake({".1", ".2", ".3"});
    reportCallsAsProxy();
    d.LoadRejectionAddresses();
    fake.listed = {".2", ".3"};
    loseNext("PellamGetNumRejectionAddress");
    d.LoadRejectionAddresses();
    reportCallsAsProxy();
    d.RejectionAddressList->setCurrentRow(1);  // .2 as shown
    flat_fake::clearCalls();
    d.MulticastSettingTimerTimer();
    EXPECT_EQ(entries().front(), "PellamGetNumRejectionAddress");
    EXPECT_EQ(listedIn(*d.RejectionAddressList), (std::vector<std::string>{".2", ".3"}));
    ASSERT_EQ(d.RejectionAddressList->selectedItems().size(), 1);
    EXPECT_EQ(d.RejectionAddressList->selectedItems().first()->text(), ".2");
    flat_fake::clearCalls();
    d.MulticastSettingTimerTimer();
    EXPECT_EQ(flat_fake::count("PellamGetNumRejectionAddress"), 0u);
    flat_fake::setOnCall(nullptr);
  });
}

TEST_F(MulticastSettings, PanelStopsAskingWhenTheEngineIsSilent) {
  start();
  engineSettings("239.1.2.3", 1, false, {"10.0.0.1", "10.0.0.2", "10.0.0.3"});
  showAndDrive([this] {
    dm().MulticastSettingTimer->stop();  // only the ticks of the test
    reportCallsAsProxy({}, true);
    flat_fake::clearCalls();
    dialog().LoadRejectionAddresses();
    EXPECT_EQ(entries(), (std::vector<std::string>{"PellamGetNumRejectionAddress"}));
    flat_fake::clearCalls();
    dialog().MulticastSettingTimerTimer();  // the list first: its reading went unanswered
    EXPECT_EQ(entries(), (std::vector<std::string>{"PellamGetNumRejectionAddress"}));
    EXPECT_FALSE(dialog().MulticastDetectLabel->isVisible());

    // The engine answers again: the next tick asks, whatever an earlier call met.
    reportCallsAsProxy();
    flat_fake::setResult("PellamGetCurrentReceiveAddress", {"10.0.0.7"});
    dialog().AddressEdit->clear();
    settle();
    _form->NoResponse = true;  // as the last call of an earlier tick left it
    flat_fake::clearCalls();
    dialog().MulticastSettingTimerTimer();
    // The rejected senders first: their last reading went unanswered.
    EXPECT_EQ(entries(), (std::vector<std::string>{"PellamGetNumRejectionAddress", "PellamGetRejectionAddress",
                                                   "PellamGetRejectionAddress", "PellamGetRejectionAddress",
                                                   "PellamGetAddress", "PellamGetCurrentReceiveAddress"}));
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
