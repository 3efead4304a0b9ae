// Tesseldesk's status tick over the fake: the remote quit, the requests a
// remote control queued (removals first, failures told without a box),
// each panel's state and the video selection dialog's entries.
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include "TAddMediaForm.h"
#include "TErrorMessageForm.h"
#include "TVersionInfoForm.h"
#include "TVideoSelectionForm.h"
#include "tessel_program.h"
#include "video_panels.h"

namespace tesselui_test {
namespace {

// Counts and closes every modal window that opens while it lives.
class ModalWatch {
 public:
  ModalWatch() {
    QObject::connect(&_timer, &QTimer::timeout, [this] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        ++opened;
        modal->close();
      }
    });
    _timer.start(5);
  }
  int opened = 0;

 private:
  QTimer _timer;
};

// Per stream: socket open, receiving, caption.
struct StreamState {
  bool socketOpen;
  bool streaming;
  std::string caption;
};

class DeskTick : public TesselProgram {
 protected:
  // The tests tick it themselves: a tick of the running timer would take
  // requests and count calls of its own.
  void created(TMultiReceiverMainForm& form) override { form.MultiReceiverTimer.setEnabled(false); }
  void states(std::vector<StreamState> list) {
    _states = std::move(list);
    auto of = [this](const Values& arguments) -> const StreamState& {
      static const StreamState kNone{false, false, ""};
      const auto i = static_cast<std::size_t>(std::get<std::int64_t>(arguments.at(0)));
      return i < _states.size() ? _states[i] : kNone;
    };
    flat_fake::setAnswer("TesselGetMediaReceiverSocketOpen", [of](const Values& a) -> Values { return {of(a).socketOpen}; });
    flat_fake::setAnswer("TesselGetMediaReceiverStreaming", [of](const Values& a) -> Values { return {of(a).streaming}; });
    flat_fake::setAnswer("TesselGetMediaReceiverCaption", [of](const Values& a) -> Values { return {of(a).caption}; });
  }
  // The fake's list, with a panel for each listed stream.
  FakeStreams& listed(std::vector<std::string> list) {
    FakeStreams& fake = streams(std::move(list));
    for (const std::string& address : fake.streams) _form->CreateVideoPanel(QString::fromStdString(address));
    return fake;
  }
  std::vector<QString> panelAddresses() {
    std::vector<QString> addresses;
    for (VideoPanel* panel : box().panels()) addresses.push_back(panel->AddressLabel->text().mid(9));
    return addresses;
  }
  VideoScrollBox& box() { return *_form->VideoRenderBaseScrollBox; }
  TErrorMessageForm& errors() { return *_form->ErrorMessageForm; }
  // A tick, and the round of requests it started to its end.
  void tick() {
    statusTick();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !_form->CarryingOutRequests(); }, 10000));
  }

  std::vector<StreamState> _states;
};

TEST_F(DeskTick, ARemoteQuitClosesTheDeskOnceNoModalWindowIsOpen) {
  start("en");
  flat_fake::setResult("TesselCheckQuit", {1});
  // While the add dialog shows, ticks leave the program alone.
  bool closedWhileOpen = true;
  vz_gui_test::whenShown<QDialog>([&](QDialog* dialog) {
    EXPECT_EQ(dialog, _form->AddMediaForm.get());
    tick();
    tick();
    closedWhileOpen = _form->MainDataModule == nullptr;
    dialog->reject();
  });
  dm().MulticastAddMediaAction->execute();
  EXPECT_FALSE(closedWhileOpen);
  EXPECT_TRUE(_form->isVisible());
  tick();
  EXPECT_FALSE(_form->isVisible());
  EXPECT_EQ(_form->MainDataModule, nullptr);
  EXPECT_EQ(flat_fake::registry(kTesselGuiSection, "Language"), "en");
}

TEST_F(DeskTick, QueuedRemovalsComeBeforeQueuedAdditionsInOneTick) {
  start("en");
  FakeStreams& fake = listed({"239.1.1.1", "239.1.1.2"});
  flat_fake::queueResult("TesselCheckRequestAddMediaReceiver", {1, "239.1.1.3"});
  flat_fake::queueResult("TesselCheckRequestAddMediaReceiver", {1, "239.1.1.1"});  // again after its removal
  flat_fake::queueResult("TesselCheckRequestRemoveMediaReceiver", {1, 0});
  ModalWatch watch;
  tick();
  std::vector<std::string> carriedOut;
  for (const Call& call : flat_fake::calls())
    if (call.entry == "TesselAddMediaReceiver" || call.entry == "TesselRemoveMediaReceiver")
      carriedOut.push_back(call.entry + " " + flat_fake::text(call.arguments, 0));
  EXPECT_EQ(carriedOut, (std::vector<std::string>{"TesselRemoveMediaReceiver 0", "TesselAddMediaReceiver 239.1.1.3",
                                                  "TesselAddMediaReceiver 239.1.1.1"}));
  EXPECT_EQ(fake.streams, (std::vector<std::string>{"239.1.1.2", "239.1.1.3", "239.1.1.1"}));
  EXPECT_EQ(panelAddresses(), (std::vector<QString>{"239.1.1.2", "239.1.1.3", "239.1.1.1"}));
  EXPECT_EQ(watch.opened, 0);
  EXPECT_EQ(_form->StatusText(), "");
}

// The engine answers each removal with its stream's index as the list
// stands when the request is taken.
TEST_F(DeskTick, RemovalsInOneTickEachTakeTheirOwnStream) {
  start("en");
  FakeStreams& fake = listed({"239.1.1.1", "239.1.1.2", "239.1.1.3", "239.1.1.4"});
  fake.requestRemovals({"239.1.1.1", "239.1.1.3", "239.1.1.2"});
  tick();
  EXPECT_EQ(fake.streams, (std::vector<std::string>{"239.1.1.4"}));
  EXPECT_EQ(panelAddresses(), (std::vector<QString>{"239.1.1.4"}));
  EXPECT_EQ(_form->StatusText(), "");
}

// A remote control's removal takes the stream it named though the desk's
// own user removes an earlier one while the tick asks the engine. (The tick
// took the request's index before the user's removal and carried it out
// after: the next stream went.)
TEST_F(DeskTick, ARemovalTakesItsStreamThoughTheUserRemovesAnotherMeanwhile) {
  start("en");
  FakeStreams& fake = listed({"239.1.1.1", "239.1.1.2", "239.1.1.3", "239.1.1.4"});
  fake.requestRemovals({"239.1.1.3"});
  {
    // The tick asks the streams off the GUI thread: held at its first.
    flat_fake::CallGate gate("TesselGetMediaReceiverSocketOpen", Values{1});
    ASSERT_TRUE(_form->MultiReceiverTimer.tick());
    ASSERT_TRUE(gate.waitHeld(1));
    _form->SelectVideoPanel(0);
    {
      BoxAnswers boxes({QMessageBox::Yes});
      dm().DeleteSelectedReceiver();
    }
    gate.release();
    _form->MultiReceiverTick.settle();
  }
  ASSERT_TRUE(QTest::qWaitFor([this] { return !_form->CarryingOutRequests(); }, 10000));
  EXPECT_EQ(fake.streams, (std::vector<std::string>{"239.1.1.2", "239.1.1.4"}));
  EXPECT_EQ(panelAddresses(), (std::vector<QString>{"239.1.1.2", "239.1.1.4"}));
  EXPECT_EQ(_form->StatusText(), "");
}

// A stream removed before the selected one (a remote control's request)
// moves the selection along with its panel, and the selected one removed
// clears it: the delete command takes out the stream the user selected.
// The video selection dialog's entries follow alike until the next tick
// refills them. (The selection and the entries kept their indexes, and
// Delete then took the next stream.)
TEST_F(DeskTick, TheSelectionStaysWithItsStreamWhenOthersAreRemoved) {
  start("en");
  FakeStreams& fake = listed({"239.1.1.1", "239.1.1.2", "239.1.1.3", "239.1.1.4"});
  states({{true, true, "A"}, {true, true, "B"}, {true, true, "C"}, {true, true, "D"}});
  _form->SelectVideoPanel(2);
  flat_fake::queueResult("TesselCheckRequestRemoveMediaReceiver", {1, 0});
  tick();
  EXPECT_EQ(dm().SelectedIndex, 1);
  const TVideoSelectionForm& selection = *_form->VideoSelectionForm;
  ASSERT_EQ(selection.CaptionEntries.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(selection.CaptionEntries[i].Index, static_cast<int>(i));
    EXPECT_EQ(selection.CaptionEntries[i].Text, QString(QChar('B' + static_cast<int>(i))));
  }
  EXPECT_EQ(selection.SelectAddressList->item(0)->text(), "239.1.1.2");
  {
    BoxAnswers boxes({QMessageBox::Yes});
    dm().DeleteSelectedReceiver();
  }
  EXPECT_EQ(fake.streams, (std::vector<std::string>{"239.1.1.2", "239.1.1.4"}));

  _form->SelectVideoPanel(1);
  flat_fake::queueResult("TesselCheckRequestRemoveMediaReceiver", {1, 1});
  tick();
  EXPECT_EQ(dm().SelectedIndex, -1);
  EXPECT_EQ(fake.streams, (std::vector<std::string>{"239.1.1.2"}));
}

// A failed request is told in the status bar and the error window, which
// shows itself; no box waits for an answer.
TEST_F(DeskTick, FailedRequestsAreReportedWithoutABox) {
  start("en");
  FakeStreams& fake = listed({"239.1.1.1"});
  fake.refused = {"239.1.1.8"};
  flat_fake::queueResult("TesselCheckRequestRemoveMediaReceiver", {1, 4});
  flat_fake::queueResult("TesselCheckRequestAddMediaReceiver", {1, "239.1.1.1"});
  flat_fake::queueResult("TesselCheckRequestAddMediaReceiver", {1, "239.1.1.8"});
  ModalWatch watch;
  tick();
  EXPECT_EQ(watch.opened, 0);
  EXPECT_EQ(_form->StatusText(), "The addition of video reception went wrong. (239.1.1.8)");
  EXPECT_TRUE(errors().isVisible());
  EXPECT_EQ(errors().GetLines(), (QStringList{"Remote Request:\tDeletion of video reception went wrong. (4)",
                                               "Remote Request:\tAddress is already exist. (239.1.1.1)",
                                               "Remote Request:\tThe addition of video reception went wrong. (239.1.1.8)"}));
  EXPECT_EQ(panelAddresses(), std::vector<QString>{"239.1.1.1"});  // the refused add's panel went

  // A tick with nothing to carry out keeps the report; one whose requests
  // all go through clears it. The lines stay, in the language they were made.
  tick();
  EXPECT_NE(_form->StatusText(), "");
  flat_fake::queueResult("TesselCheckRequestAddMediaReceiver", {1, "239.1.1.9"});
  tick();
  EXPECT_EQ(_form->StatusText(), "");
  language().menuItemClick(language().getMenuItem(0));
  EXPECT_EQ(errors().GetLines().at(0), "遠隔からの要求:\tDeletion of video reception went wrong. (4)");
}

// A flood of requests: at most one queue's worth per tick, never a box; the
// failures show in the error window, a repeated one as a line that counts
// the repeats after its first.
TEST_F(DeskTick, AFloodOfRequestsIsCarriedOutAQueueAtATime) {
  start("en");
  streams({"239.1.1.1"});
  flat_fake::setResult("TesselCheckRequestRemoveMediaReceiver", {1, 99});
  flat_fake::setResult("TesselCheckRequestAddMediaReceiver", {1, "239.1.1.1"});
  ModalWatch watch;
  tick();
  EXPECT_EQ(watch.opened, 0);
  EXPECT_EQ(flat_fake::count("TesselCheckRequestRemoveMediaReceiver"), 64u);
  EXPECT_EQ(flat_fake::count("TesselCheckRequestAddMediaReceiver"), 64u);
  EXPECT_EQ(flat_fake::count("TesselAddMediaReceiver"), 0u);  // each one a duplicate
  const QStringList lines = errors().GetLines();
  const QString repeats = " (" + QString(QChar(0x00D7)) + "63)";
  ASSERT_EQ(lines.size(), 4);
  for (int first : {0, 2})
    EXPECT_EQ(lines[first + 1], lines[first] + repeats) << lines[first + 1].toStdString();
}

TEST_F(DeskTick, EachPanelShowsItsStreamsStateAndTheSelectionListsTheReceivingOnes) {
  start("en");
  listed({"239.1.1.1", "239.1.1.2", "239.1.1.3", "239.1.1.4"});
  states({{false, true, "unused"}, {true, true, "Lecture"}, {true, false, "unused"}, {true, true, ""}});
  tick();
  const struct {
    const char* status;
    const char* caption;
  } expected[] = {{"Status: Socket Error", "Caption: "},
                  {"Status: Receiving", "Caption: Lecture"},
                  {"Status: No Data Received", "Caption: "},
                  {"Status: Receiving", "Caption: "}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(box().panel(i)->StatusLabel->text(), expected[i].status) << i;
    EXPECT_EQ(box().panel(i)->CaptionLabel->text(), expected[i].caption) << i;
  }
  // Only streams that receive; one without caption only by its address.
  TVideoSelectionForm& selection = *_form->VideoSelectionForm;
  ASSERT_EQ(selection.CaptionEntries.size(), 1u);
  EXPECT_EQ(selection.CaptionEntries[0].Index, 1);
  EXPECT_EQ(selection.CaptionEntries[0].Text, "Lecture");
  ASSERT_EQ(selection.AddressEntries.size(), 2u);
  EXPECT_EQ(selection.AddressEntries[1].Index, 3);
  EXPECT_EQ(selection.SelectAddressList->count(), 2);
  EXPECT_EQ(selection.SelectAddressList->item(0)->text(), "239.1.1.2");
  // The tick asks only receiving streams for caption and address.
  EXPECT_EQ(flat_fake::count("TesselGetMediaReceiverCaption"), 2u);
}

// An engine that keeps its lock for long: the desk's status tick and its
// receive monitor wait for it off the GUI thread, which goes on; the turns
// meanwhile are skipped and the status bar says so; the tick goes on, and
// the busy note goes, once the call returns.
TEST_F(DeskTick, TheDeskStaysResponsiveWhileTheEngineIsBusy) {
  const struct {
    const char* blocked;  // the tick's first call
    void (*tick)(TMultiReceiverMainForm&);
    void (*settle)(TMultiReceiverMainForm&);
  } cases[] = {
      {"TesselCheckQuit", [](TMultiReceiverMainForm& f) { f.MultiReceiverTimer.tick(); },
       [](TMultiReceiverMainForm& f) { f.MultiReceiverTick.settle(); }},
      {"TesselGetMediaReceiverStreaming", [](TMultiReceiverMainForm& f) { f.MainDataModule->ReceiveMonitorTimerTimer(); },
       [](TMultiReceiverMainForm& f) { f.ReceiveMonitorTick.settle(); }},
  };
  start("en");
  listed({"239.1.1.1"});
  dm().SelectedIndex = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.blocked);
    flat_fake::clearCalls();
    auto gate = std::make_unique<flat_fake::CallGate>(c.blocked, Values{0});
    c.tick(*_form);
    ASSERT_TRUE(gate->waitHeld(1));
    EXPECT_TRUE(vz_gui_test::handlesEvents());
    c.tick(*_form);
    EXPECT_EQ(_form->StatusText(), "Engine busy");
    EXPECT_EQ(flat_fake::count(c.blocked), 1u);

    gate->release();
    c.settle(*_form);
    gate.reset();
    const std::size_t asked = flat_fake::count(c.blocked);
    c.tick(*_form);
    c.settle(*_form);
    EXPECT_GT(flat_fake::count(c.blocked), asked);
    tick();  // the status tick's answer takes the note away
    EXPECT_EQ(_form->StatusText(), "");
  }
}

TEST_F(DeskTick, APausedTimerSkipsItsTicks) {
  start("en");
  flat_fake::raise("TimerStop", 0);
  EXPECT_FALSE(_form->MultiReceiverTimer.tick());
  EXPECT_EQ(flat_fake::count("TesselCheckQuit"), 0u);
  flat_fake::raise("TimerStart", 0);
  tick();
  EXPECT_EQ(flat_fake::count("TesselCheckQuit"), 1u);
}

}  // namespace
}  // namespace tesselui_test
