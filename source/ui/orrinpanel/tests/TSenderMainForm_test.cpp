// The main form: start and stop, its registry values, the status display
// once a second, the proxy's outcome events, the error window's key, the
// remote exit and the volume window's level getter.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>

#include <algorithm>
#include <array>
#include <functional>

#include "TErrorMessageForm.h"
#include "TLoudmeterForm.h"
#include "TTransmissionMonitorForm.h"
#include "late_engine.h"
#include "orrinpanel_fixture.h"

namespace {

using namespace orrinpanel_test;

class MainForm : public PanelTest {
 protected:
  // What the engine answers to the status display's getters.
  struct Engine {
    bool valid, started, video, audio, focus, sound;
    int audioSource = 0, audioSources = 1;  // the selected entry of the audio source list
  };
  static void answer(const Engine& e) {
    flat_fake::setResult("OrrinGetValid", {e.valid});
    flat_fake::setResult("OrrinGetStart", {e.started});
    flat_fake::setResult("OrrinGetVideoTransmissionOn", {e.video});
    flat_fake::setResult("OrrinGetAudioTransmissionOn", {e.audio});
    flat_fake::setResult("OrrinGetFocusTransmissionOn", {e.focus});
    flat_fake::setResult("OrrinIsPlaySoundFile", {e.sound});
    flat_fake::setResult("OrrinGetAudioSource", {e.audioSource});
    flat_fake::setResult("OrrinGetNumAudioSources", {e.audioSources});
  }
  QString panel(int i) const { return form->statusText(i); }
};

TEST_F(MainForm, Start_ProxyThatCannotOpenEndsTheProgramSilently) {
  flat_fake::setResult("OrrinInitialize", {0});
  EXPECT_EQ(TSenderMainForm::create(programPath()), nullptr);
  const auto names = [] {
    Strings list;
    for (const auto& call : flat_fake::calls()) list.push_back(call.entry);
    return list;
  }();
  // The stored language is read first, so that a box the start shows speaks it.
  EXPECT_EQ(names, (Strings{"OrrinReadRegistry", "OrrinInitialize", "OrrinShutdown"}));
  EXPECT_EQ(SenderMainForm, nullptr);
  EXPECT_EQ(MainDataModule, nullptr);
  EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
}

TEST_F(MainForm, Start_RegistersTheCallbackAndAppliesTheStoredLanguage) {
  start("EN");  // compared without regard to case
  EXPECT_TRUE(flat_fake::hasCallback());
  EXPECT_EQ(form->windowTitle(), "Varzel Tool (Remote Sender)");
  EXPECT_EQ(form->Language->getCurrentCode(), "en");
  EXPECT_TRUE(dm().SenderTimer.enabled());
  // The design width, or what the status texts need where that is more.
  EXPECT_EQ(form->width(), std::max(481, form->sizeHint().width()));
}

TEST_F(MainForm, Start_UnlistedLanguageFallsBackToTheFirst) {
  start("xx");
  EXPECT_EQ(form->Language->getCurrentCode(), "ja");
  EXPECT_EQ(form->windowTitle(), "Varzel（送信の遠隔制御）");
  form->close();
  EXPECT_EQ(flat_fake::registry("SenderRemote", "Language"), "ja");
}

TEST_F(MainForm, LoudmeterDisplayTime_ReadWithoutCaseAndWrittenAsItsWord) {
  struct Row {
    const char* stored;
    int index;
    const char* written;
  } rows[] = {{"20S", 1, "20s"}, {"60s", 0, "60s"}, {"1s", 5, "1s"}, {"3s", 3, "5s"}, {"", 3, "5s"}, {"2 s", 3, "5s"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.stored);
    flat_fake::setRegistry("SenderRemote", "LoudmeterDisplayTime", row.stored);
    start();
    EXPECT_EQ(LoudmeterForm->GetDisplayTimeIndex(), row.index);
    form->close();
    EXPECT_EQ(flat_fake::registry("SenderRemote", "LoudmeterDisplayTime"), row.written);
    form.reset();
  }
}

TEST_F(MainForm, Status_PanelsShowWhatTheSenderSends) {
  struct Row {
    Engine engine;
    const char* panel0;
  } rows[] = {
      {{true, true, true, true, false, true}, "送信中: (ビデオ)(オーディオ) (サウンド再生中)"},
      {{true, true, false, false, true, false}, "送信中: (フォーカス)"},
      {{true, true, false, false, false, false}, "送信中: (データなし)"},
      {{true, true, false, false, false, true}, "送信中: (データなし) (サウンド再生中)"},
      {{true, false, true, true, true, true}, "停止中"},
      // Audio switched on, but no audio source to send (none at all, or the
      // selected one beyond the list).
      {{true, true, true, true, false, false, 0, 0}, "送信中: (ビデオ)"},
      {{true, true, true, true, false, false, 2, 2}, "送信中: (ビデオ)"},
      {{true, true, true, true, false, false, -1, 2}, "送信中: (ビデオ)"},
      {{true, true, true, true, false, false, 1, 2}, "送信中: (ビデオ)(オーディオ)"},
  };
  start();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.panel0);
    answer(row.engine);
    dm().SenderTimer.tick();
    EXPECT_EQ(panel(0), QString::fromUtf8(row.panel0));
    EXPECT_EQ(panel(1), "");
  }
}

TEST_F(MainForm, Status_FailedGraphGoesToTheErrorWindowOncePerFailure) {
  start();
  answer({false, true, true, true, true, false});
  flat_fake::setResult("OrrinGetErrorMessage", {2, 1, "Capture->>Tee"});
  dm().SenderTimer.tick();
  EXPECT_EQ(panel(0), "停止中");
  EXPECT_EQ(panel(1), "構成に失敗しました");
  EXPECT_TRUE(ErrorMessageForm->isVisible());
  dm().SenderTimer.tick();  // the same count again
  EXPECT_EQ(ErrorMessageForm->GetLines().size(), 1);
  EXPECT_TRUE(ErrorMessageForm->GetLines()[0].endsWith("Capture->>Tee"));
}

// A failure the sender counts while its graph holds (it went back to the
// encoder before one that did not take the picture) goes to the error
// window once; the panel 1 stays empty, and failures counted before the
// panel first heard the sender stay out.
TEST_F(MainForm, Status_AFailureTheSenderMendedGoesToTheErrorWindowOnce) {
  start();
  answer({true, true, true, true, false, false});
  flat_fake::setResult("OrrinGetErrorMessage", {3, 1, "Capture->>Tee"});
  dm().SenderTimer.tick();
  EXPECT_FALSE(ErrorMessageForm->isVisible());
  flat_fake::setResult("OrrinGetErrorMessage", {4, 2, "Video"});
  dm().SenderTimer.tick();
  dm().SenderTimer.tick();
  EXPECT_EQ(panel(1), "");
  EXPECT_TRUE(ErrorMessageForm->isVisible());
  ASSERT_EQ(ErrorMessageForm->GetLines().size(), 1);
  EXPECT_TRUE(ErrorMessageForm->GetLines()[0].endsWith("Video"));
}

TEST_F(MainForm, Status_NoResponseShownUntilTheEngineAnswersAgain) {
  start();
  answer({false, true, true, true, true, false});
  flat_fake::setResult("OrrinGetErrorMessage", {1, 5, "step"});
  dm().SenderTimer.tick();
  flat_fake::raise("InvokeFailed", 0);
  flat_fake::clearCalls();
  dm().SenderTimer.tick();
  EXPECT_EQ(panel(0), "応答がありません。");
  EXPECT_EQ(panel(1), "構成に失敗しました");       // keeps its text
  EXPECT_EQ(calls(), Strings{"OrrinGetValid()"});  // the tick ends after the first call
  flat_fake::raise("InvokeSucceeded", 0);
  answer({true, false, false, false, false, false});
  dm().SenderTimer.tick();
  EXPECT_EQ(panel(0), "停止中");
  EXPECT_EQ(panel(1), "");
}

// A lost reply of any call of the tick is asked again, up to three times:
// an answer to the last and the tick goes on; three lost in a row end the
// tick there (only the probe is asked after it), and the status bar keeps
// what it said; it says "応答がありません。" once the sender is gone. (The first lost
// reply ended the tick and put up that text while the sender answered.)
TEST_F(MainForm, Status_ALostReplyIsAskedAgainAndTheStatusStaysUntilTheSenderIsGone) {
  start();
  answer({true, true, true, true, true, true});
  const QString sending = "送信中: (ビデオ)(オーディオ)(フォーカス) (サウンド再生中)";
  for (const char* lost : {"OrrinGetStart", "OrrinGetVideoTransmissionOn", "OrrinGetAudioTransmissionOn",
                           "OrrinGetAudioSource", "OrrinGetNumAudioSources", "OrrinGetFocusTransmissionOn",
                           "OrrinIsPlaySoundFile"}) {
    SCOPED_TRACE(lost);
    flat_fake::reportCallsAsProxy();
    dm().SenderTimer.tick();
    EXPECT_EQ(panel(0), sending);
    vz_gui_test::loseRepliesOf(lost, 2);
    flat_fake::clearCalls();
    dm().SenderTimer.tick();
    EXPECT_EQ(flat_fake::count(lost), 3u);
    EXPECT_EQ(flat_fake::calls().back().entry, "OrrinIsPlaySoundFile");
    EXPECT_EQ(panel(0), sending);
    flat_fake::reportCallsAsProxy({lost});
    flat_fake::clearCalls();
    dm().SenderTimer.tick();
    EXPECT_EQ(flat_fake::count(lost), 3u);
    EXPECT_EQ(flat_fake::calls().back().entry, "OrrinGetValid") << "then the probe, which answers";
    EXPECT_EQ(panel(0), sending);
  }
  vz_gui_test::tickUntilGone([this] { dm().SenderTimer.tick(); });
  EXPECT_EQ(panel(0), "応答がありません。");
}

// A sender that stays silent is gone however the panel goes on calling it
// one way (a proxy reports a one-way call as succeeded once it is sent):
// the monitor then shows zeros, and a volume window opened once it is gone
// shows silence. (The volume window's poll, or a command given, kept a
// silent sender live; a volume window opened later showed its last level.)
TEST_F(MainForm, ASilentSenderIsGoneWhateverThePanelSendsOneWay) {
  start();
  answer({true, true, true, false, false, false});
  const auto volume = [] {
    std::array<int, 2> levels{};
    LoudmeterForm->OnGetVolume(levels.data(), 62);
    return levels;
  };
  const auto ticks = [this] {
    dm().SenderTimer.tick();
    dm().TransmissionMonitorTimerTimer();
  };
  const struct {
    const char* what;
    std::function<void()> oneWay;
  } cases[] = {
      {"the volume window's poll", [&] { volume(); }},
      {"a focus display chosen", [this] { dm().FocusDisplayActions[1]->trigger(); }},
      {"transmission switched", [this] { dm().TransmissionOnOffAction->trigger(); }},
      {"nothing: the volume window opened once gone", [] {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    flat_fake::reportCallsAsProxy();
    flat_fake::setResult("OrrinGetVolume", {-1200, -3400});
    flat_fake::setResult("OrrinGetVideoSenderMainTransmissionRate", {2048});
    ticks();
    ASSERT_EQ(volume(), (std::array<int, 2>{-1200, -3400}));
    ASSERT_EQ(TransmissionMonitorForm->SendRateVideoMainValue->text(), "2.000");
    // Silent from now on: no query is answered.
    flat_fake::reportCallsAsProxy({}, true);
    c.oneWay();
    ticks();
    vz_gui_test::outlastSilence();
    c.oneWay();
    ticks();
    EXPECT_EQ(panel(0), "応答がありません。");
    EXPECT_EQ(TransmissionMonitorForm->SendRateVideoMainValue->text(), "0.000");
    EXPECT_EQ(volume(), (std::array<int, 2>{-10000, -10000}));
  }
}

// A lossy link: of every three calls two go unanswered, yet each query is
// answered within its tries, so the sender is never taken for gone. (A tick
// ended at its first lost reply, and the panel took a sender that answered
// one call in three for gone.)
TEST_F(MainForm, AnAnsweringSenderIsNeverGoneOverALossyLink) {
  start();
  answer({true, true, true, false, false, false});
  flat_fake::setResult("OrrinGetVideoSenderMainTransmissionRate", {2048});
  flat_fake::reportCallsAsProxy();
  dm().SenderTimer.tick();
  vz_gui_test::answerOneCallIn(3);
  vz_gui_test::tickThroughTwiceTheSilence([&](int) {
    dm().SenderTimer.tick();
    dm().TransmissionMonitorTimerTimer();
    ASSERT_EQ(panel(0), "送信中: (ビデオ)");
    ASSERT_EQ(TransmissionMonitorForm->SendRateVideoMainValue->text(), "2.000");
  });
}

TEST_F(MainForm, UIEvents_OnlyTheTwoProxyEventsCount) {
  start();
  dm().VideoSourceMenuDirty = dm().AudioSourceMenuDirty = false;
  dm().VideoEncoderMenuDirty = dm().AudioEncoderMenuDirty = false;
  for (const char* other : {"invokefailed", "INVOKEFAILED", "ResizeForm", "TimerStop", ""}) {
    flat_fake::raise(other, 0);
    EXPECT_FALSE(form->NoResponse) << other;
  }
  EXPECT_EQ(form->HandleUIEvent(nullptr), 0);
  EXPECT_FALSE(dm().VideoSourceMenuDirty);
  EXPECT_EQ(flat_fake::raise("InvokeFailed", 0), 0);
  EXPECT_TRUE(form->NoResponse);
  EXPECT_TRUE(dm().VideoSourceMenuDirty && dm().AudioSourceMenuDirty && dm().VideoEncoderMenuDirty &&
              dm().AudioEncoderMenuDirty);
  flat_fake::raise("InvokeSucceeded", 0);
  EXPECT_FALSE(form->NoResponse);
  EXPECT_TRUE(flat_fake::calls().empty());  // the callback calls nothing of the proxy
}

TEST_F(MainForm, CtrlEShowsTheErrorWindowEvenWhenEmpty) {
  start();
  QTest::keyRelease(form.get(), Qt::Key_E);
  EXPECT_FALSE(ErrorMessageForm->isVisible());
  QTest::keyRelease(form.get(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(ErrorMessageForm->isVisible());
}

TEST_F(MainForm, RemoteExit_PausesTheStatusWithoutBlocking) {
  start();
  QElapsedTimer clock;
  clock.start();
  dm().ExitRemoteAction->execute();
  EXPECT_LT(clock.elapsed(), 500);
  EXPECT_EQ(calls(), Strings{"OrrinQuit()"});
  EXPECT_FALSE(dm().SenderTimer.enabled());
  EXPECT_EQ(dm().CommandHistory->count(), 0);
  QTRY_VERIFY_WITH_TIMEOUT(dm().SenderTimer.enabled(), 3000);
  EXPECT_GE(clock.elapsed(), 900);
}

TEST_F(MainForm, VolumeWindowAsksTheEngineOverItsEvaluationTime) {
  start();
  flat_fake::setResult("OrrinGetVolume", {-1200, -3400});
  int levels[2] = {};
  LoudmeterForm->OnGetVolume(levels, 250);
  EXPECT_EQ(calls(), (Strings{"OrrinSetVolumeEvaluationTime(250)", "OrrinGetVolume()"}));
  EXPECT_EQ(levels[0], -1200);
  EXPECT_EQ(levels[1], -3400);
}

// A lost reply keeps the levels shown; a gone sender is silent, not at full
// scale (an unanswered level reads 0 dB).
TEST_F(MainForm, VolumeWindowKeepsItsLevelsOverALostReplyAndIsSilentForAGoneSender) {
  start();
  const auto levelsShown = [] {
    std::array<int, 2> levels{};
    LoudmeterForm->OnGetVolume(levels.data(), 250);
    return levels;
  };
  flat_fake::setResult("OrrinGetVolume", {-1200, -3400});
  flat_fake::reportCallsAsProxy();
  EXPECT_EQ(levelsShown(), (std::array<int, 2>{-1200, -3400})) << "answered";
  flat_fake::setResult("OrrinGetVolume", {0, 0});
  flat_fake::reportCallsAsProxy({"OrrinGetVolume"});
  EXPECT_EQ(levelsShown(), (std::array<int, 2>{-1200, -3400})) << "a lost reply";
  vz_gui_test::tickUntilGone([&levelsShown] { levelsShown(); });
  EXPECT_EQ(levelsShown(), (std::array<int, 2>{-10000, -10000})) << "gone";
  flat_fake::setResult("OrrinGetVolume", {-500, -600});
  flat_fake::reportCallsAsProxy();
  EXPECT_EQ(levelsShown(), (std::array<int, 2>{-500, -600})) << "answering again";
}

TEST_F(MainForm, Close_WritesTheValuesFreesTheWindowsThenShutsDown) {
  start("en");
  LoudmeterForm->SetDisplayTimeIndex(0);
  form->close();
  EXPECT_EQ(SenderMainForm, form.get());
  for (const void* window : {static_cast<const void*>(MainDataModule), static_cast<const void*>(ErrorMessageForm),
                             static_cast<const void*>(LoudmeterForm), static_cast<const void*>(VersionInfoForm)})
    EXPECT_EQ(window, nullptr);
  EXPECT_EQ(flat_fake::registry("SenderRemote", "Language"), "en");
  EXPECT_EQ(flat_fake::registry("SenderRemote", "LoudmeterDisplayTime"), "60s");
  EXPECT_EQ(flat_fake::registry("SenderRemote", "EncoderShowControl"), "Require");
  EXPECT_EQ(flat_fake::count("OrrinShutdown"), 0u);
  form.reset();
  EXPECT_EQ(calls().back(), "OrrinShutdown()");
  EXPECT_EQ(SenderMainForm, nullptr);
}

}  // namespace
