// The main form and the program flow, in this build (desk or panel): start
// and stop of the library, the programs' registry values, the status tick,
// the library's UI events and the volume window's getter.
#include <QKeyEvent>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <thread>

#include "TErrorMessageForm.h"
#include "TLoudmeterForm.h"
#include "TPointerSettingForm.h"
#include "native_video_panel.h"
#include "receiver_program.h"

namespace pellamui_test {
namespace {

using Program = ReceiverProgram;

TEST_F(Program, StartsTheLibraryThenRegistersAndReadsItsValues) {
  _form = TReceiverMainForm::create(_programPath);
  ASSERT_NE(_form, nullptr);
  const std::vector<Call> calls = flat_fake::calls();
  ASSERT_GE(calls.size(), 4u);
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
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_EQ(reads[0].arguments, (Values{kPellamGuiSection, "Language", "ja"}));
  EXPECT_EQ(reads[1].arguments, (Values{kPellamGuiSection, "LoudmeterDisplayTime", "5s"}));
  EXPECT_EQ(flat_fake::count("PellamWriteRegistry"), 0u);
  EXPECT_TRUE(_form->ReceiverTimer.enabled());
  EXPECT_EQ(_form->ReceiverTimer.interval(), 1000);
  // The stored language ("ja" by default) is applied.
  EXPECT_EQ(_form->windowTitle(), kPellamPanel ? "Varzel　（受信の遠隔制御）" : "Varzel　（受信）");
}

TEST_F(Program, ALibraryThatDoesNotStartEndsTheProgramWithNothingWritten) {
  flat_fake::setResult("PellamInitialize", {0});
  EXPECT_EQ(TReceiverMainForm::create(_programPath), nullptr);
  EXPECT_EQ(entries(), (std::vector<std::string>{"PellamInitialize", "PellamShutdown"}));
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
  _form->ReceiverTimer.tick();
  EXPECT_EQ(_form->StatusText(0), ": ");
  language().menuItemClick(language().getMenuItem(1));
  _form->ReceiverTimer.tick();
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
    ASSERT_TRUE(_form->ReceiverTimer.tick());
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
  _form->ReceiverTimer.tick();
  _form->ReceiverTimer.tick();
  EXPECT_EQ(_form->StatusText(1), "Failed to Configuration");
  EXPECT_EQ(flat_fake::count("PellamGetErrorMessage"), 1u) << "read once the failure outlasted a tick";
  EXPECT_TRUE(_form->ErrorMessageForm->isVisible());
  EXPECT_EQ(_form->ErrorMessageForm->GetLines(),
            QStringList{"Decoder is Not Found:\tVideoReceiver(Main) ->> VideoRenderer"});
  flat_fake::setResult("PellamGetValid", {1});
  _form->ReceiverTimer.tick();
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
    _form->ReceiverTimer.tick();
    flat_fake::clearCalls();
    for (int valid : c.valid) {
      flat_fake::setResult("PellamGetValid", {valid});
      _form->ReceiverTimer.tick();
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
  EXPECT_EQ(entries(), (std::vector<std::string>{"PellamSetVolumeEvaluationTime", "PellamGetVolume"}));
  EXPECT_EQ(flat_fake::lastCall("PellamSetVolumeEvaluationTime"), (Values{250}));
  EXPECT_EQ(levels[0], -300);
  EXPECT_EQ(levels[1], -1250);
}

#ifdef PELLAM_FLAT_PROXY

TEST_F(Program, PanelStopsItsTickAtTheFirstUnansweredCall) {
  start("en");
  flat_fake::setResult("PellamGetValid", {0});
  flat_fake::setResult("PellamGetErrorMessage", {1, 5, "step"});
  _form->ReceiverTimer.tick();
  _form->ReceiverTimer.tick();
  ASSERT_EQ(_form->StatusText(1), "Failed to Configuration");

  // Each call the engine leaves unanswered ends the tick there; panel 1 keeps its text.
  for (const char* silent : {"PellamGetValid", "PellamReceiveSenderData", "PellamGetStart"}) {
    reportCallsAsProxy({silent});
    flat_fake::clearCalls();
    _form->ReceiverTimer.tick();
    EXPECT_EQ(_form->StatusText(0), "There is no response.") << silent;
    EXPECT_EQ(_form->StatusText(1), "Failed to Configuration") << silent;
    EXPECT_EQ(entries().back(), silent);
  }
  // The engine answers again: the next tick shows the reception state.
  reportCallsAsProxy();
  flat_fake::setResult("PellamGetValid", {1});
  _form->ReceiverTimer.tick();
  EXPECT_EQ(_form->StatusText(0), "Stopped: ");
  EXPECT_EQ(_form->StatusText(1), "");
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
  _form->ReceiverTimer.tick();
  EXPECT_TRUE(_form->isVisible());
  _form->PointerSettingForm->hide();

  // A message box (or file dialog) open: its handler would return into freed windows.
  bool stillOpen = false;
  QTimer::singleShot(0, [&] {
    _form->ReceiverTimer.tick();
    stillOpen = _form->isVisible();
    QApplication::activeModalWidget()->close();
  });
  QMessageBox::information(nullptr, "box", "box");
  EXPECT_TRUE(stillOpen);

  flat_fake::clearCalls();
  _form->ReceiverTimer.tick();
  EXPECT_FALSE(_form->isVisible());
  EXPECT_EQ(entries(), (std::vector<std::string>{"PellamCheckQuit", "PellamWriteRegistry", "PellamWriteRegistry"}));
}

TEST_F(Program, DeskPausesItsTickWhileTheEngineRebuilds) {
  start();
  std::thread engine([] { flat_fake::raise("TimerStop", 0); });
  engine.join();
  EXPECT_TRUE(_form->ReceiverTimer.paused());  // before the raising thread went on
  flat_fake::clearCalls();
  EXPECT_FALSE(_form->ReceiverTimer.tick());
  EXPECT_TRUE(entries().empty());
  flat_fake::raise("timerstart", 0);  // names are compared exactly
  EXPECT_TRUE(_form->ReceiverTimer.paused());
  flat_fake::raise("TimerStart", 0);
  EXPECT_TRUE(_form->ReceiverTimer.tick());
}

TEST_F(Program, DeskFitsItsClientAreaToTheVideo) {
  start();
  // From an engine thread: handed to the GUI thread.
  std::thread engine([] { flat_fake::raise("ResizeForm", VZ_RESIZE_FORM_DATUM(352, 288)); });
  engine.join();
  EXPECT_NE(_form->VideoRenderPanel->size(), QSize(352, 288));
  QApplication::processEvents();
  EXPECT_EQ(_form->VideoRenderPanel->size(), QSize(352, 288));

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
