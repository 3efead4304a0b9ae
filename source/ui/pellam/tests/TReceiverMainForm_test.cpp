// The main form and the program flow, in this build (desk or panel): start
// and stop of the library, the programs' registry values, the status tick,
// the library's UI events and the volume window's getter.
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <array>
#include <functional>
#include <thread>

#include "TErrorMessageForm.h"
#include "TLoudmeterForm.h"
#include "TMulticastSettingForm.h"
#include "TPointerSettingForm.h"
#include "TReceiveMonitorForm.h"
#include "late_engine.h"
#include "native_video_panel.h"
#include "receiver_program.h"
#include "screenshot.h"

namespace pellamui_test {
namespace {

using Program = ReceiverProgram;

TEST_F(Program, StartsTheLibraryThenRegistersAndReadsItsValues) {
  _form = TReceiverMainForm::create(_programPath);
  ASSERT_NE(_form, nullptr);
  // The stored language first: a box the start shows speaks it.
  const std::vector<Call> all = flat_fake::calls();
  ASSERT_GE(all.size(), 5u);
  EXPECT_EQ(all[0].entry, "PellamReadRegistry");
  EXPECT_EQ(all[0].arguments, (Values{kPellamGuiSection, "Language", "ja"}));
  const std::vector<Call> calls(all.begin() + 1, all.end());
  EXPECT_EQ(calls[0].entry, "PellamInitialize");
  if constexpr (kPellamPanel) {
    EXPECT_EQ(_form->VideoRenderPanel, nullptr);
  } else {
    // The engine renders into the panel's native window, which exists already.
    ASSERT_NE(_form->VideoRenderPanel, nullptr);
    EXPECT_EQ(calls[0].arguments, (Values{static_cast<std::int64_t>(_form->VideoRenderPanel->nativeId())}));
    EXPECT_NE(_form->VideoRenderPanel->nativeId(), 0u);
  }
  EXPECT_EQ(flat_fake::lastCall("PellamSetCallbackFunction")->at(1),
            flat_fake::Value(reinterpret_cast<std::intptr_t>(_form.get())));
  const std::vector<Call> reads = flat_fake::calls("PellamReadRegistry");
  ASSERT_EQ(reads.size(), 3u);
  EXPECT_EQ(reads[1].arguments, (Values{kPellamGuiSection, "Language", "ja"}));
  EXPECT_EQ(reads[2].arguments, (Values{kPellamGuiSection, "LoudmeterDisplayTime", "5s"}));
  EXPECT_EQ(flat_fake::count("PellamWriteRegistry"), 0u);
  EXPECT_TRUE(_form->ReceiverTimer.enabled());
  EXPECT_EQ(_form->ReceiverTimer.interval(), 1000);
  // The stored language ("ja" by default) is applied.
  EXPECT_EQ(_form->windowTitle(), kPellamPanel ? "Varzel　（受信の遠隔制御）" : "Varzel　（受信）");
}

TEST_F(Program, ALibraryThatDoesNotStartEndsTheProgramWithNothingWritten) {
  flat_fake::setResult("PellamInitialize", {0});
  EXPECT_EQ(TReceiverMainForm::create(_programPath), nullptr);
  EXPECT_EQ(entries(), (std::vector<std::string>{"PellamReadRegistry", "PellamInitialize", "PellamShutdown"}));
}

TEST_F(Program, ClosingWritesItsValuesThenTheLibraryShutsDown) {
  start("en");
  _form->LoudmeterForm->SetDisplayTimeIndex(4);
  ASSERT_TRUE(_form->close());
  EXPECT_FALSE(_form->ReceiverTimer.enabled());
  EXPECT_EQ(_form->MainDataModule, nullptr);
  EXPECT_EQ(_form->Language, nullptr);
  EXPECT_EQ(flat_fake::registry(kPellamGuiSection, "Language"), "en");
  EXPECT_EQ(flat_fake::registry(kPellamGuiSection, "LoudmeterDisplayTime"), "2s");
  EXPECT_EQ(flat_fake::count("PellamShutdown"), 0u);
  _form.reset();
  EXPECT_EQ(entries().back(), "PellamShutdown");
  EXPECT_EQ(flat_fake::count("PellamShutdown"), 1u);
}

TEST_F(Program, DisplayTimeReadIgnoringCaseAndDefaultingToFiveSeconds) {
  const struct {
    const char* stored;
    int index;
    const char* written;
  } cases[] = {{"60s", 0, "60s"}, {"2S", 4, "2s"}, {"1s", 5, "1s"}, {"3s", 3, "5s"}, {"", 3, "5s"}};
  for (const auto& c : cases) {
    flat_fake::reset();
    flat_fake::setRegistry(kPellamGuiSection, "LoudmeterDisplayTime", c.stored);
    start("");
    EXPECT_EQ(_form->LoudmeterForm->GetDisplayTimeIndex(), c.index) << c.stored;
    _form.reset();
    EXPECT_EQ(flat_fake::registry(kPellamGuiSection, "LoudmeterDisplayTime"), c.written) << c.stored;
  }
}

TEST_F(Program, AnUnknownStoredLanguageAppliesNothing) {
  start("xx");
  // The design captions stay; the messages are empty until a language is chosen.
  EXPECT_EQ(_form->windowTitle(), kPellamPanel ? "Varzel　（受信の遠隔制御）" : "Varzel　（受信）");
  tick();
  EXPECT_EQ(_form->StatusText(0), ": ");
  language().menuItemClick(language().getMenuItem(1));
  tick();
  EXPECT_EQ(_form->StatusText(0), "Stopped: ");
}

// What the status bar says of each engine state, and what the tick asks.
TEST_F(Program, StatusTickShowsTheReceptionState) {
  struct Case {
    bool started, senderData, video, audio, focus;
    const char* panel0;
    std::vector<std::string> streamCalls;
  };
  const std::vector<std::string> streams = {"PellamReceiveVideo", "PellamReceiveAudio", "PellamReceivePointerFocus"};
  const Case cases[] = {
      {false, true, true, true, true, "Stopped: ", {}},
      {true, false, true, true, true, "No Data Received: ", {}},
      {true, true, true, false, true, "Receiving: (Video)(Focus)", streams},
      {true, true, false, true, false, "Receiving: (Audio)", streams},
      {true, true, false, false, false, "Receiving: (No Data)", streams},
  };
  start("en");
  for (const Case& c : cases) {
    flat_fake::setResult("PellamGetValid", {1});
    flat_fake::setResult("PellamGetStart", {c.started});
    flat_fake::setResult("PellamReceiveSenderData", {c.senderData});
    flat_fake::setResult("PellamReceiveVideo", {c.video});
    flat_fake::setResult("PellamReceiveAudio", {c.audio});
    flat_fake::setResult("PellamReceivePointerFocus", {c.focus});
    flat_fake::clearCalls();
    ASSERT_TRUE(tick());
    EXPECT_EQ(_form->StatusText(0), c.panel0);
    EXPECT_EQ(_form->StatusText(1), "");
    std::vector<std::string> expected = {"PellamGetValid", "PellamReceiveSenderData", "PellamGetStart"};
    if constexpr (!kPellamPanel) {
      expected.insert(expected.begin(), "PellamCheckQuit");
      expected.insert(expected.end(), {"PellamComputePointerRegion", "PellamUpdateCaption"});
    }
    expected.insert(expected.end(), c.streamCalls.begin(), c.streamCalls.end());
    EXPECT_EQ(entries(), expected) << c.panel0;
  }
}

TEST_F(Program, AFailedConfigurationIsShownAndReportedOnce) {
  start("en");
  flat_fake::setResult("PellamGetValid", {0});
  flat_fake::setResult("PellamGetErrorMessage", {3, 4, "VideoReceiver(Main) ->> VideoRenderer"});
  tick();
  tick();
  EXPECT_EQ(_form->StatusText(1), "Failed to Configuration");
  EXPECT_EQ(flat_fake::count("PellamGetErrorMessage"), 1u) << "read once the failure outlasted a tick";
  EXPECT_TRUE(_form->ErrorMessageForm->isVisible());
  EXPECT_EQ(_form->ErrorMessageForm->GetLines(),
            QStringList{"Decoder is Not Found:\tVideoReceiver(Main) ->> VideoRenderer"});
  flat_fake::setResult("PellamGetValid", {1});
  tick();
  EXPECT_EQ(_form->StatusText(1), "");
}

// A failure the next tick finds cleared (the rebuild after a received
// stream settled) is never shown; one that stays is, at the second tick.
TEST_F(Program, AFailureClearedWithinATickIsNotShown) {
  start("en");
  const struct {
    std::vector<int> valid;  // one tick each
    bool shown;
  } cases[] = {
      {{0, 1}, false},
      {{0, 1, 0, 1, 0, 1}, false},
      {{1, 0, 0}, true},
      {{0, 1, 0, 0}, true},
  };
  int failures = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.valid));
    flat_fake::setResult("PellamGetErrorMessage", {++failures, 4, "Video"});
    _form->ErrorMessageForm->hide();
    flat_fake::setResult("PellamGetValid", {1});
    tick();
    flat_fake::clearCalls();
    for (int valid : c.valid) {
      flat_fake::setResult("PellamGetValid", {valid});
      tick();
    }
    EXPECT_EQ(_form->ErrorMessageForm->isVisible(), c.shown);
    EXPECT_EQ(_form->StatusText(1), c.shown ? "Failed to Configuration" : "");
    EXPECT_EQ(flat_fake::count("PellamGetErrorMessage"), c.shown ? 1u : 0u);
  }
}

TEST_F(Program, CtrlEShowsTheErrorWindow) {
  start();
  QTest::keyRelease(_form.get(), Qt::Key_E);
  EXPECT_FALSE(_form->ErrorMessageForm->isVisible());
  QTest::keyRelease(_form.get(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(_form->ErrorMessageForm->isVisible());
}

TEST_F(Program, VolumeWindowAsksTheEngineOverItsEvaluationTime) {
  start();
  flat_fake::setResult("PellamGetVolume", {-300, -1250});
  int levels[2] = {0, 0};
  _form->LoudmeterForm->OnGetVolume(levels, 250);
  _form->VolumeTick.settle();
  EXPECT_EQ(entries(), (std::vector<std::string>{"PellamSetVolumeEvaluationTime", "PellamGetVolume"}));
  EXPECT_EQ(flat_fake::lastCall("PellamSetVolumeEvaluationTime"), (Values{250}));
  // The panel shows the answer at once, the desk at its next turn.
  if constexpr (!kPellamPanel) {
    EXPECT_EQ(levels[0], -10000);
    EXPECT_EQ(levels[1], -10000);
    _form->LoudmeterForm->OnGetVolume(levels, 250);
    _form->VolumeTick.settle();
  }
  EXPECT_EQ(levels[0], -300);
  EXPECT_EQ(levels[1], -1250);
}

#ifdef PELLAM_FLAT_PROXY

// An engine receiving video from a sender, its graph built or not.
void answerReceivingVideo(bool valid) {
  flat_fake::setResult("PellamGetValid", {valid});
  flat_fake::setResult("PellamGetStart", {1});
  flat_fake::setResult("PellamReceiveSenderData", {1});
  flat_fake::setResult("PellamReceiveVideo", {1});
}

// A lost reply keeps the levels shown; a gone engine is silent, not at full
// scale (an unanswered level reads 0 dB).
TEST_F(Program, PanelVolumeWindowKeepsItsLevelsOverALostReplyAndIsSilentForAGoneEngine) {
  start();
  const auto levelsShown = [this] {
    std::array<int, 2> levels{};
    _form->LoudmeterForm->OnGetVolume(levels.data(), 250);
    _form->VolumeTick.settle();
    return levels;
  };
  flat_fake::setResult("PellamGetVolume", {-300, -1250});
  reportCallsAsProxy();
  EXPECT_EQ(levelsShown(), (std::array<int, 2>{-300, -1250})) << "answered";
  flat_fake::setResult("PellamGetVolume", {0, 0});
  reportCallsAsProxy({"PellamGetVolume"});
  EXPECT_EQ(levelsShown(), (std::array<int, 2>{-300, -1250})) << "a lost reply";
  vz_gui_test::tickUntilGone([&levelsShown] { levelsShown(); });
  EXPECT_EQ(levelsShown(), (std::array<int, 2>{-10000, -10000})) << "gone";
  flat_fake::setResult("PellamGetVolume", {-500, -600});
  reportCallsAsProxy();
  EXPECT_EQ(levelsShown(), (std::array<int, 2>{-500, -600})) << "answering again";
}

// A lost reply is asked again, up to three times: an answer to the last of
// them and the tick goes on; three lost in a row end the tick there (only
// the probe is asked after them), and the status bar keeps what it said, as
// a lost reply leaves everything else.
// (The first lost reply ended the tick, and the status bar said "There is
// no response." while the engine answered.)
TEST_F(Program, PanelAsksALostReplyAgainAndKeepsItsStatusOverLostReplies) {
  start("en");
  answerReceivingVideo(false);
  flat_fake::setResult("PellamGetErrorMessage", {1, 5, "step"});
  reportCallsAsProxy();
  tick();
  tick();
  ASSERT_EQ(_form->StatusText(0), "Receiving: (Video)");
  ASSERT_EQ(_form->StatusText(1), "Failed to Configuration");

  for (const char* lost : {"PellamGetValid", "PellamReceiveSenderData", "PellamGetStart", "PellamReceiveAudio"}) {
    SCOPED_TRACE(lost);
    // Lost twice, then answered: the tick goes on to its end.
    vz_gui_test::loseRepliesOf(lost, 2);
    flat_fake::clearCalls();
    tick();
    EXPECT_EQ(flat_fake::count(lost), 3u);
    EXPECT_EQ(entries().back(), "PellamGetErrorMessage");
    EXPECT_EQ(_form->StatusText(0), "Receiving: (Video)");
    // Lost three times: the tick ends there, both panels as they were.
    reportCallsAsProxy({lost});
    flat_fake::clearCalls();
    tick();
    // Then the probe, which answers unless it is that call.
    EXPECT_EQ(flat_fake::count(lost), std::string(lost) == "PellamGetValid" ? 6u : 3u);
    EXPECT_EQ(entries().back(), "PellamGetValid");
    EXPECT_EQ(_form->StatusText(0), "Receiving: (Video)");
    EXPECT_EQ(_form->StatusText(1), "Failed to Configuration");
  }
  // A silent engine is said to be, once it is gone.
  vz_gui_test::tickUntilGone([this] { tick(); });
  EXPECT_EQ(_form->StatusText(0), "There is no response.");
  EXPECT_EQ(_form->StatusText(1), "Failed to Configuration");
  reportCallsAsProxy();
  flat_fake::setResult("PellamGetValid", {1});
  tick();
  EXPECT_EQ(_form->StatusText(0), "Receiving: (Video)");
  EXPECT_EQ(_form->StatusText(1), "");
}

// An engine that stays silent is gone however the panel goes on calling it
// one way (a proxy reports a one-way call as succeeded once it is sent):
// every figure then reads as an unanswered engine's, and a volume window
// opened once it is gone shows silence. (The volume window's poll, or a
// command given, kept a silent engine live; a volume window opened later
// showed its last level.)
TEST_F(Program, PanelTakesASilentEngineForGoneWhateverItSendsOneWay) {
  start("en");
  TReceiveMonitorForm& monitor = *_form->ReceiveMonitorForm;
  const auto volume = [this] {
    std::array<int, 2> levels{};
    _form->LoudmeterForm->OnGetVolume(levels.data(), 62);
    _form->VolumeTick.settle();
    return levels;
  };
  const auto ticks = [this, &monitor] {
    tick();
    monitor.ReceiveMonitorTimerTimer();
    monitor.Tick.settle();
  };
  const struct {
    const char* what;
    std::function<void()> oneWay;
  } cases[] = {
      {"the volume window's poll", [&] { volume(); }},
      {"a pointer shape chosen", [this] { dm().GeneralPointerStarAction->trigger(); }},
      {"reception switched", [this] { dm().ReceiveOnOffAction->trigger(); }},
      {"nothing: the volume window opened once gone", [] {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    reportCallsAsProxy();
    flat_fake::setResult("PellamGetVolume", {-300, -1250});
    flat_fake::setResult("PellamGetVideoReceiverMainReceiveRate", {2048});
    ticks();
    ASSERT_EQ(volume(), (std::array<int, 2>{-300, -1250}));
    ASSERT_EQ(monitor.Values[0][0]->text(), "2.000");
    // Silent from now on: no query is answered.
    reportCallsAsProxy({}, true);
    c.oneWay();
    ticks();
    vz_gui_test::outlastSilence();
    c.oneWay();
    ticks();
    EXPECT_EQ(_form->StatusText(0), "There is no response.");
    EXPECT_EQ(monitor.Values[0][0]->text(), "0.000");
    EXPECT_EQ(volume(), (std::array<int, 2>{-10000, -10000}));
  }
}

// A lossy link: of every three calls two go unanswered, yet each query is
// answered within its tries, so the engine is never taken for gone: the
// status bar and the monitor show the engine's figures at every tick. (A
// tick ended at its first lost reply, and the panel took an engine that
// answered one call in three for gone.)
TEST_F(Program, PanelNeverTakesAnAnsweringEngineForGoneOverALossyLink) {
  start("en");
  answerReceivingVideo(true);
  flat_fake::setResult("PellamGetVideoReceiverMainReceiveRate", {2048});
  TReceiveMonitorForm& monitor = *_form->ReceiveMonitorForm;
  reportCallsAsProxy();
  tick();
  vz_gui_test::answerOneCallIn(3);
  vz_gui_test::tickThroughTwiceTheSilence([&](int) {
    tick();
    monitor.ReceiveMonitorTimerTimer();
    monitor.Tick.settle();
    ASSERT_EQ(_form->StatusText(0), "Receiving: (Video)");
    ASSERT_EQ(monitor.Values[0][0]->text(), "2.000");
  });
}

// SIGTERM while a call of a walk waits for its reply (the status tick, the
// receive monitor's figures, the rejected senders of the multicast
// dialog): the walk stops after at most one more call, so the end's turn
// comes within one reply wait however late the engine answers. (Each walk
// went on to its end before: 8 calls, 25 figures, 256 senders.)
TEST_F(Program, PanelWalksStopWithinOneCallOnceAnEndIsPending) {
  start("en");
  flat_fake::setResult("PellamGetStart", {1});
  flat_fake::setResult("PellamReceiveSenderData", {1});
  flat_fake::setResult("PellamGetNumRejectionAddress", {256});
  flat_fake::setResult("PellamGetRejectionAddress", {"10.0.0.5"});
  vz_gui_test::expectEachStopsWithinOneCall({
      {"PellamGetValid", 1, [this] { tick(); }},
      {"PellamGetVideoReceiverMainReceiveRate", 1,
       [this] {
         _form->ReceiveMonitorForm->ReceiveMonitorTimerTimer();
         _form->ReceiveMonitorForm->Tick.settle();
       }},
      {"PellamGetRejectionAddress", 3, [this] { _form->MulticastSettingForm->LoadRejectionAddresses(); }},
  });
}

TEST_F(Program, PanelIgnoresTheEnginesEvents) {
  start();
  flat_fake::raise("TimerStop", 0);
  EXPECT_FALSE(_form->ReceiverTimer.paused());
}

#else

TEST_F(Program, DeskClosesOnARemoteQuitOnceNoModalWindowIsOpen) {
  start();
  flat_fake::setResult("PellamCheckQuit", {1});
  _form->PointerSettingForm->show();
  tick();
  EXPECT_TRUE(_form->isVisible());
  _form->PointerSettingForm->hide();

  // A message box (or file dialog) open: its handler would return into freed windows.
  bool stillOpen = false;
  QTimer::singleShot(0, [&] {
    tick();
    stillOpen = _form->isVisible();
    QApplication::activeModalWidget()->close();
  });
  QMessageBox::information(nullptr, "box", "box");
  EXPECT_TRUE(stillOpen);

  flat_fake::clearCalls();
  tick();
  EXPECT_FALSE(_form->isVisible());
  EXPECT_EQ(entries(), (std::vector<std::string>{"PellamCheckQuit", "PellamWriteRegistry", "PellamWriteRegistry"}));
}

TEST_F(Program, DeskPausesItsTickWhileTheEngineRebuilds) {
  start();
  std::thread engine([] { flat_fake::raise("TimerStop", 0); });
  engine.join();
  EXPECT_TRUE(_form->ReceiverTimer.paused());  // before the raising thread went on
  flat_fake::clearCalls();
  EXPECT_FALSE(tick());
  EXPECT_TRUE(entries().empty());
  flat_fake::raise("timerstart", 0);  // names are compared exactly
  EXPECT_TRUE(_form->ReceiverTimer.paused());
  flat_fake::raise("TimerStart", 0);
  EXPECT_TRUE(tick());
}

// An engine that keeps its lock for long (a rebuild, a slow device): each
// of the desk's periodic ticks waits for it off the GUI thread, which goes
// on; the turns meanwhile are skipped and the status bar says so, in the
// current language; the tick goes on once the call returns.
TEST_F(Program, DeskStaysResponsiveWhileTheEngineIsBusy) {
  const struct {
    const char* language;
    const char* busy;
    const char* blocked;  // the tick's first call
    std::function<void(TReceiverMainForm&)> tick;
    std::function<void(TReceiverMainForm&)> settle;
  } cases[] = {
      {"en", "Engine busy", "PellamCheckQuit", [](TReceiverMainForm& f) { f.ReceiverTimer.tick(); },
       [](TReceiverMainForm& f) { f.ReceiverTick.settle(); }},
      {"ja", "エンジン処理中", "PellamCheckQuit", [](TReceiverMainForm& f) { f.ReceiverTimer.tick(); },
       [](TReceiverMainForm& f) { f.ReceiverTick.settle(); }},
      {"en", "Engine busy", "PellamGetVideoReceiverMainReceiveRate",
       [](TReceiverMainForm& f) { f.ReceiveMonitorForm->ReceiveMonitorTimerTimer(); },
       [](TReceiverMainForm& f) { f.ReceiveMonitorForm->Tick.settle(); }},
      {"en", "Engine busy", "PellamSetVolumeEvaluationTime",
       [](TReceiverMainForm& f) {
         int levels[2];
         f.LoudmeterForm->OnGetVolume(levels, 250);
       },
       [](TReceiverMainForm& f) { f.VolumeTick.settle(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.blocked);
    start(c.language);
    flat_fake::setResult("PellamGetValid", {1});
    auto gate = std::make_unique<flat_fake::CallGate>(c.blocked, Values{0});
    c.tick(*_form);
    ASSERT_TRUE(gate->waitHeld(1));
    EXPECT_TRUE(vz_gui_test::handlesEvents());
    c.tick(*_form);
    c.tick(*_form);
    EXPECT_EQ(_form->StatusText(0), c.busy);
    EXPECT_EQ(flat_fake::count(c.blocked), 1u);
    // The status panel holds the text whole; see pellamdesk_busy_*.png.
    EXPECT_EQ(shootAndMeasure(_form.get(), QString("pellamdesk_busy_%1_%2").arg(c.language, c.blocked)),
              QStringList());

    gate->release();
    c.settle(*_form);
    gate.reset();
    c.tick(*_form);
    c.settle(*_form);
    EXPECT_EQ(flat_fake::count(c.blocked), 2u);
    EXPECT_TRUE(_form->isVisible());
    _form.reset();
    flat_fake::reset();
  }
  // The status tick shows the engine's answer again.
  start("en");
  tick();
  EXPECT_EQ(_form->StatusText(0), "Stopped: ");
}

TEST_F(Program, DeskFitsItsClientAreaToTheVideo) {
  start();
  // From an engine thread: handed to the GUI thread.
  std::thread engine([] { flat_fake::raise("ResizeForm", VZ_RESIZE_FORM_DATUM(352, 288)); });
  engine.join();
  EXPECT_NE(_form->VideoRenderPanel->size(), QSize(352, 288));
  QApplication::processEvents();
  EXPECT_EQ(_form->VideoRenderPanel->size(), fitted(352, 288));

  // On the GUI thread inside the form's own layout: ignored while resizing.
  flat_fake::clearCalls();
  flat_fake::setOnCall([](const std::string& entry) {
    if (entry == "PellamComputeVideoWindow") flat_fake::raise("ResizeForm", VZ_RESIZE_FORM_DATUM(640, 480));
  });
  _form->resize(500, 400);
  QApplication::processEvents();
  EXPECT_GE(flat_fake::count("PellamComputeVideoWindow"), 1u);
  EXPECT_EQ(_form->width(), 500);
  flat_fake::setOnCall(nullptr);

  // Outside a resize the same event fits the window; sizes no window can have change nothing.
  flat_fake::raise("ResizeForm", VZ_RESIZE_FORM_DATUM(640, 480));
  EXPECT_EQ(_form->VideoRenderPanel->size(), QSize(640, 480));
  for (std::intptr_t odd : {VZ_RESIZE_FORM_DATUM(0, 480), VZ_RESIZE_FORM_DATUM(640, 0),
                            VZ_RESIZE_FORM_DATUM(0xFFFFFFFFu, 480), std::intptr_t{0}})
    flat_fake::raise("ResizeForm", odd);
  EXPECT_EQ(_form->VideoRenderPanel->size(), QSize(640, 480));
}

// A video narrower than the menu bar and the status texts: the window keeps
// them whole, in either language, and the video's height; the engine
// places the video inside at its own size.
TEST_F(Program, DeskFittedToASmallVideoKeepsItsMenuAndStatusWhole) {
  for (const char* language : {"ja", "en"}) {
    SCOPED_TRACE(language);
    start(language);
    flat_fake::setResult("PellamGetValid", {0});
    flat_fake::setResult("PellamGetStart", {1});
    flat_fake::setResult("PellamReceiveSenderData", {1});
    flat_fake::setResult("PellamReceiveVideo", {1});
    flat_fake::setResult("PellamReceiveAudio", {1});
    flat_fake::setResult("PellamReceivePointerFocus", {1});
    tick();
    tick();  // the longest texts: every stream, and a failed configuration
    flat_fake::raise("ResizeForm", VZ_RESIZE_FORM_DATUM(320, 240));
    QMenuBar* menu = _form->menuBar();
    EXPECT_GT(BarsWidth(_form.get()), 320) << "the bars need more than the video";
    EXPECT_EQ(_form->VideoRenderPanel->size(), fitted(320, 240));
    EXPECT_GE(menu->width(), menu->sizeHint().width()) << "menus behind the extension";
    EXPECT_EQ(shootAndMeasure(_form.get(), QString("pellamdesk_small_video_%1").arg(language)), QStringList());
    _form.reset();
    flat_fake::reset();
  }
}

TEST_F(Program, DeskDropsEventsOnceClosing) {
  start();
  ASSERT_TRUE(_form->close());
  std::thread engine([] { flat_fake::raise("ResizeForm", VZ_RESIZE_FORM_DATUM(100, 100)); });
  engine.join();
  QApplication::processEvents();
  EXPECT_NE(_form->VideoRenderPanel->size(), QSize(100, 100));
}

TEST_F(Program, DeskLaysItsVideoOutWhenItsPanelResizesOrTheLanguageChanges) {
  start();
  _form->resize(400, 300);
  QApplication::processEvents();
  EXPECT_GE(flat_fake::count("PellamComputeVideoWindow"), 1u);
  flat_fake::clearCalls();
  language().menuItemClick(language().getMenuItem(0));
  EXPECT_EQ(flat_fake::count("PellamComputeVideoWindow"), 1u);
}

#endif

}  // namespace
}  // namespace pellamui_test
