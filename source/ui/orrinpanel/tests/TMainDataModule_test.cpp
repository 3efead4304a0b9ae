// The data module's menu actions: what each one asks of the engine and
// which history entry it leaves, what the menus show when they open, and
// the settings-file commands with their file dialogs.
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "TLoudmeterForm.h"
#include "TVersionInfoForm.h"
#include "orrinpanel_fixture.h"
#include "save_causes.h"

namespace {

using namespace orrinpanel_test;
using Answers = std::vector<std::pair<const char*, flat_fake::Values>>;

// Fixture that adds to PanelTest a helper for loading several canned engine answers at once; every
// test below builds on its start, dm, calls, history and open.
class DataModule : public PanelTest {
 protected:
  // Hands each (entry, values) pair to flat_fake::setResult in list order; an empty list sets
  // nothing, so the engine keeps the answers the last reset left it.
  static void answer(const Answers& answers) {
    for (const auto& [entry, values] : answers) flat_fake::setResult(entry, values);
  }
};

// Table-driven check of the menu actions: each row runs one action by name and compares the full
// ordered list of engine calls it makes and the one history entry it leaves. All rows share one
// started panel; only the fake and the history are reset between them, so panel state carries from
// row to row.
TEST_F(DataModule, Actions_CallsAndHistoryEntry) {
  struct Row {
    const char* action;
    // Answers loaded before the action runs; a toggle reads the current value first and writes its
    // opposite. For example, OrrinGetStart answering 1 leads to OrrinSetStart(0), while the next
    // row, with no answer, leads to OrrinSetStart(1).
    Answers engine;
    // The exact calls in order. The rate presets write the same value to all five sender maxima;
    // 102400 is 100 × 1024, matching the row's "100 Kbps" caption.
    Strings calls;
    const char* entry;  // the newest history entry, or null for none
  } rows[] = {
      {"TransmissionOnOffAction", {{"OrrinGetStart", {1}}}, {"OrrinGetStart()", "OrrinSetStart(0)"}, nullptr},
      {"TransmissionOnOffAction", {}, {"OrrinGetStart()", "OrrinSetStart(1)"}, nullptr},
      {"FocusDisplayNoneAction",
       {},
       {"OrrinSetFocusDisplay(0)", "OrrinComputeVideoWindow()"},
       " \"フォーカス表示なし(&N)\""},
      {"FocusDisplayImageCompoundAction",
       {},
       {"OrrinSetFocusDisplay(3)", "OrrinComputeVideoWindow()"},
       " \"画質の異なる映像合成(&C)\""},
      {"FitVideoToWindowAction",
       {},
       {"OrrinSetVideoWindowPolicy(0)", "OrrinComputeVideoWindow()"},
       "表示 \"ウィンドウに合わせて表示(&W)\""},
      {"OriginalVideoSizeAction",
       {},
       {"OrrinSetVideoWindowPolicy(1)", "OrrinComputeVideoWindow()"},
       "表示 \"元のサイズで表示(&O)\""},
      {"KeepVideoAspectAction",
       {{"OrrinGetKeepVideoAspect", {1}}},
       {"OrrinGetKeepVideoAspect()", "OrrinSetKeepVideoAspect(0)", "OrrinComputeVideoWindow()"},
       "表示 \"縦横比を保持(&A)\""},
      {"FitWindowToVideoAction",
       {},
       {"OrrinGetFitWindowToVideo()", "OrrinSetFitWindowToVideo(1)", "OrrinComputeVideoWindow()"},
       "表示 \"ウィンドウをビデオに合わせる(&F)\""},
      {"ResolutionSQCIFAction",
       {},
       {"OrrinSetVideoResolution(0)", "OrrinComputeVideoWindow()"},
       "解像度 \"SQCIF (128x96)\""},
      {"Resolution640x480Action",
       {},
       {"OrrinSetVideoResolution(6)", "OrrinComputeVideoWindow()"},
       "解像度 \"640x480\""},
      {"ResolutionSourceResolutionAction",
       {},
       {"OrrinSetVideoResolution(16)", "OrrinComputeVideoWindow()"},
       "解像度 \"ソースの解像度\""},
      {"VideoTransmissionOnAction",
       {{"OrrinGetVideoTransmissionOn", {1}}},
       {"OrrinGetVideoTransmissionOn()", "OrrinSetVideoTransmissionOn(0)"},
       " \"ビデオを送信(&V)\""},
      {"AudioTransmissionOnAction",
       {},
       {"OrrinGetAudioTransmissionOn()", "OrrinSetAudioTransmissionOn(1)"},
       " \"オーディオを送信(&A)\""},
      {"FocusTransmissionOnAction",
       {},
       {"OrrinGetFocusTransmissionOn()", "OrrinSetFocusTransmissionOn(1)"},
       " \"フォーカス映像を送信(&F)\""},
      {"TransmissionRate100KbpsAction",
       {},
       {"OrrinSetVideoSenderMainMaxTransmissionRate(102400)", "OrrinSetVideoSenderSubMaxTransmissionRate(102400)",
        "OrrinSetAudioSenderMaxTransmissionRate(102400)", "OrrinSetPointerSenderMaxTransmissionRate(102400)",
        "OrrinSetStatusSenderMaxTransmissionRate(102400)"},
       "最大総送信レート \"100 Kbps\""},
      {"TransmissionRate1000MbpsAction",
       {},
       {"OrrinSetVideoSenderMainMaxTransmissionRate(1073741824)",
        "OrrinSetVideoSenderSubMaxTransmissionRate(1073741824)", "OrrinSetAudioSenderMaxTransmissionRate(1073741824)",
        "OrrinSetPointerSenderMaxTransmissionRate(1073741824)", "OrrinSetStatusSenderMaxTransmissionRate(1073741824)"},
       "最大総送信レート \"無制限(&I)\""},
      {"TransmissionCount3Action", {}, {"OrrinSetTransmissionCount(3)"}, "重複送信回数 \"&3回\""},
      {"RequireEncoderShowAction", {}, {}, nullptr},  // already in force
      {"AllEncoderShowAction",
       {},
       {"OrrinGetNumVideoEncoder()", "OrrinGetNumAudioEncoder()"},
       "エンコーダ \"全て表示(&A)\""},
      {"ExitRemoteAction", {}, {"OrrinQuit()"}, nullptr},
      {"ShowFocusFrameAction",
       {{"OrrinGetFocusFrameVisible", {1}}},
       {"OrrinGetFocusFrameVisible()", "OrrinSetFocusFrameVisible(0)", "OrrinComputeVideoWindow()"},
       nullptr},
      {"FocusCoordinateDesktopWindowAction", {}, {"OrrinSetFocusCoordinate(0)"}, nullptr},
      {"FocusCoordinateVideoWindowAction", {}, {"OrrinSetFocusCoordinate(1)"}, nullptr},
      {"DVInterleavedModeAction",
       {},
       {"OrrinGetDVInterleavedModeOn()", "OrrinSetDVInterleavedModeOn(1)", "OrrinComputeVideoWindow()"},
       nullptr},
      {"VideoSourcePropertyAction", {}, {}, nullptr},
      {"AudioSourcePropertyAction", {}, {}, nullptr},
  };
  // Started once for the whole table, not per row.
  start();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.action);
    // Clearing both the fake's call log and the history makes calls() and history() hold only what
    // this row's action did, so at most one entry is expected.
    flat_fake::reset();
    dm().CommandHistory->clear();
    answer(row.engine);
    // Looked up by object name; the ASSERT ends the whole test at the first name that is not
    // found, since later rows would be meaningless.
    platform::gui::Action* action = dm().findAction(row.action);
    ASSERT_NE(action, nullptr);
    action->execute();  // what choosing its item runs (earlier rows may have disabled it)
    // Compared as a whole list, so an extra, missing or reordered call fails the row; e.g. the
    // video-window actions must end with OrrinComputeVideoWindow after their setter.
    EXPECT_EQ(calls(), row.calls);
    const QStringList entries = history();
    // A null entry means the action must leave the history empty, as for the start toggle, Exit
    // and the focus-coordinate actions.
    if (row.entry != nullptr) {
      ASSERT_EQ(entries.size(), 1);
      EXPECT_EQ(entries[0], QString::fromUtf8(row.entry));
    } else {
      EXPECT_TRUE(entries.isEmpty()) << entries.join("|").toStdString();
    }
  }
}

// Triggering the same resolution twice leaves one entry; a different resolution then adds its own,
// after the first.
TEST_F(DataModule, Actions_SameCommandTwiceMakesOneEntry) {
  start();
  dm().ResolutionActions[2]->trigger();
  dm().ResolutionActions[2]->trigger();
  EXPECT_EQ(history().size(), 1);
  dm().ResolutionActions[3]->trigger();
  EXPECT_EQ(history(), (QStringList{"解像度 \"160x120\"", "解像度 \"CIF (352x288)\""}));
}

// Windows that belong to the panel itself: the loudness meter shows and makes an entry, the
// version box makes none and sends nothing to the engine, and Exit tears the module down only
// later.
TEST_F(DataModule, Actions_WindowsOfThisMachine) {
  start();
  dm().LoudmeterShowAction->trigger();
  EXPECT_TRUE(LoudmeterForm->isVisible());
  EXPECT_EQ(history(), QStringList{" \"音量(&V)...\""});
  LoudmeterForm->close();

  flat_fake::clearCalls();
  // whileShown runs the OK click once the version form is up, and the trigger in the other
  // callback; the checks after it show the click closed the form.
  whileShown(
      VersionInfoForm, [](TVersionInfoForm* about) { about->VersionInfoOKButton->click(); },
      [this] { dm().VersionInfoAction->trigger(); });
  EXPECT_FALSE(VersionInfoForm->isVisible());
  EXPECT_EQ(history().size(), 1);  // the about box makes no entry
  // changes() empty shows that opening and closing the about box sent no setting to the engine.
  EXPECT_EQ(changes(), Strings{});

  dm().ExitAction->trigger();
  // Still alive right after the trigger, so the teardown runs later from the event loop.
  EXPECT_NE(MainDataModule, nullptr);  // closed once the trigger has returned
  // The main form's close frees the windows.
  EXPECT_TRUE(QTest::qWaitFor([] { return MainDataModule == nullptr; }));
}

// Exit chosen in the open operation menu with the keys: the menu, which the
// close frees, still stands when the item's trigger returns; the program
// closes after.
TEST_F(DataModule, Exit_FromItsMenuClosesOnceTheMenuIsDone) {
  // English captions here; the test relies only on action identity, not on text.
  start("en");
  form->show();
  // A QPointer turns null when its menu is destroyed, so the slot below can tell whether the menu
  // still stood when Exit fired.
  QPointer<QMenu> menu = dm().OperationMenuItem;
  bool menuStood = false;
  // Qt runs slots in connection order, so this one runs after any slot connected earlier to the
  // same signal and sees the menu as that trigger left it.
  QObject::connect(dm().ExitAction, &QAction::triggered, [&] { menuStood = !menu.isNull(); });
  menu->popup(form->mapToGlobal(QPoint(0, 0)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  // With no item active, Up wraps to the last item, which must be Exit.
  QTest::keyClick(menu, Qt::Key_Up);  // from no item to the last, Exit
  ASSERT_EQ(menu->activeAction(), dm().ExitAction);
  QTest::keyClick(menu, Qt::Key_Return);
  // True means the close did not destroy the menu inside Exit's trigger.
  EXPECT_TRUE(menuStood);
  // The form hides only after the menu has finished, and by then the module is freed too.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }));
  EXPECT_EQ(MainDataModule, nullptr);
}

// Opening the Show menu must read the engine and set checked and enabled for nine items. In row
// one, focus display 1 checks item 1, policy 0 checks fit-to-window, and fit-window-to-video is
// disabled and never read. In row two, direct video disables the focus-display items and
// keep-aspect, and policy 1 enables fit-window-to-video and reads it. With no answers, item 0 is
// checked.
TEST_F(DataModule, Updates_ShowMenuFollowsTheEngine) {
  struct Row {
    const char* what;
    Answers engine;
    // Checked, Enabled of: None, PartialZoom, Bulgelens, ImageCompound, setting,
    // FitVideoToWindow, KeepVideoAspect, OriginalVideoSize, FitWindowToVideo.
    std::vector<std::pair<bool, bool>> states;
    Strings calls;
  } rows[] = {
      {"fit to window, aspect kept",
       {{"OrrinGetFocusDisplay", {1}},
        {"OrrinGetVideoWindowPolicy", {0}},
        {"OrrinGetKeepVideoAspect", {1}},
        {"OrrinGetFitWindowToVideo", {1}}},
       {{false, true},
        {true, true},
        {false, true},
        {false, true},
        {false, true},
        {true, true},
        {true, true},
        {false, true},
        {false, false}},
       {"OrrinGetFocusDisplay()", "OrrinGetDirectVideoModeOn()", "OrrinGetVideoWindowPolicy()",
        "OrrinGetKeepVideoAspect()"}},
      {"original size, window fitted, direct video",
       {{"OrrinGetFocusDisplay", {3}},
        {"OrrinGetDirectVideoModeOn", {1}},
        {"OrrinGetVideoWindowPolicy", {1}},
        {"OrrinGetKeepVideoAspect", {1}},
        {"OrrinGetFitWindowToVideo", {1}}},
       {{false, false},
        {false, false},
        {false, false},
        {true, false},
        {false, false},
        {false, true},
        {false, false},
        {true, true},
        {true, true}},
       {"OrrinGetFocusDisplay()", "OrrinGetDirectVideoModeOn()", "OrrinGetVideoWindowPolicy()",
        "OrrinGetFitWindowToVideo()"}},
      {"no answer",
       {},
       {{true, true},
        {false, true},
        {false, true},
        {false, true},
        {false, true},
        {true, true},
        {false, true},
        {false, true},
        {false, false}},
       {"OrrinGetFocusDisplay()", "OrrinGetDirectVideoModeOn()", "OrrinGetVideoWindowPolicy()",
        "OrrinGetKeepVideoAspect()"}},
  };
  // One panel for all rows; each row reloads its answers after the reset.
  start();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    flat_fake::reset();
    answer(row.engine);
    // Opening the menu is what runs its update, so the states are read only after it.
    open(dm().ShowMenuItem);
    // Same order as the columns described at the Row's states field.
    const platform::gui::Action* items[] = {
        dm().FocusDisplayActions[0], dm().FocusDisplayActions[1],    dm().FocusDisplayActions[2],
        dm().FocusDisplayActions[3], dm().FocusDisplaySettingAction, dm().FitVideoToWindowAction,
        dm().KeepVideoAspectAction,  dm().OriginalVideoSizeAction,   dm().FitWindowToVideoAction};
    for (std::size_t i = 0; i < std::size(items); ++i) {
      EXPECT_EQ(items[i]->checked(), row.states[i].first) << items[i]->objectName().toStdString();
      EXPECT_EQ(items[i]->isEnabled(), row.states[i].second) << items[i]->objectName().toStdString();
    }
    // The getters called tell which branch ran: OrrinGetKeepVideoAspect is read only under policy
    // 0 and OrrinGetFitWindowToVideo only under policy 1.
    EXPECT_EQ(calls(), row.calls);
  }
}

// The start toggle's caption is set afresh each time the operation menu opens: OrrinGetStart
// answering 1 gives the stop caption and 0 gives the run caption.
TEST_F(DataModule, Updates_OperationMenuCaptionFollowsTheStartSwitch) {
  start();
  flat_fake::setResult("OrrinGetStart", {1});
  open(dm().OperationMenuItem);
  EXPECT_EQ(dm().TransmissionOnOffAction->text(), "停止(&S)");
  flat_fake::setResult("OrrinGetStart", {0});
  open(dm().OperationMenuItem);
  EXPECT_EQ(dm().TransmissionOnOffAction->text(), "実行(&S)");
}

// Of the 17 resolution items only index 9, the engine's answer, is checked, and direct video mode
// disables all of them.
TEST_F(DataModule, Updates_ResolutionsCheckTheEngineOnesAndLockInDirectMode) {
  start();
  flat_fake::setResult("OrrinGetVideoResolution", {9});
  flat_fake::setResult("OrrinGetDirectVideoModeOn", {1});
  open(dm().ResolutionMenuItem);
  for (int value = 0; value < 17; ++value) {
    EXPECT_EQ(dm().ResolutionActions[value]->checked(), value == 9) << value;
    EXPECT_FALSE(dm().ResolutionActions[value]->isEnabled()) << value;
  }
  // One read for all 17 items shows the group is updated once per opening, not once per item.
  EXPECT_EQ(flat_fake::count("OrrinGetVideoResolution"), 1u);  // one update for the group
}

// A rate preset is checked only when all five sender maxima equal its value: all 1073741824 checks
// position 6, all 307200 checks position 1, and one differing audio maximum of 5000, a value with
// no preset, or all zeros check none.
TEST_F(DataModule, Updates_RatePresetCheckedOnlyWhenAllFiveMaximaMatchIt) {
  const char* getters[] = {"OrrinGetVideoSenderMainMaxTransmissionRate", "OrrinGetVideoSenderSubMaxTransmissionRate",
                           "OrrinGetAudioSenderMaxTransmissionRate", "OrrinGetPointerSenderMaxTransmissionRate",
                           "OrrinGetStatusSenderMaxTransmissionRate"};
  struct Row {
    std::array<int, 5> maxima;
    int checked;  // preset position, -1 for none
  } rows[] = {{{1073741824, 1073741824, 1073741824, 1073741824, 1073741824}, 6},
              {{307200, 307200, 307200, 307200, 307200}, 1},
              {{307200, 307200, 5000, 307200, 307200}, -1},
              {{2000000, 2000000, 2000000, 2000000, 2000000}, -1},
              {{0, 0, 0, 0, 0}, -1}};
  start();
  for (const Row& row : rows) {
    // All five getters are set on every row, so nothing from the previous row leaks in.
    for (std::size_t i = 0; i < 5; ++i) flat_fake::setResult(getters[i], {row.maxima[i]});
    open(dm().TransmissionRateMenuItem);
    for (int preset = 0; preset < 7; ++preset)
      EXPECT_EQ(dm().TransmissionRateActions[preset]->checked(), preset == row.checked) << row.maxima[2];
  }
}

TEST_F(DataModule, Updates_CountsAndSwitches) {
  start();
  // 5 has no count item, so all stay unchecked; 2 then checks position 1, so positions begin at
  // count 1.
  flat_fake::setResult("OrrinGetTransmissionCount", {5});
  open(dm().TransmissionCountMenuItem);
  for (platform::gui::Action* count : dm().TransmissionCountActions) EXPECT_FALSE(count->checked());
  flat_fake::setResult("OrrinGetTransmissionCount", {2});
  open(dm().TransmissionCountMenuItem);
  EXPECT_TRUE(dm().TransmissionCountActions[1]->checked());

  // With no focus display the focus switch is disabled but shows the engine's flag.
  flat_fake::setResult("OrrinGetFocusTransmissionOn", {1});
  // OrrinGetFocusDisplay has no answer yet, which leaves the focus switch disabled below.
  flat_fake::setResult("OrrinGetVideoTransmissionOn", {1});
  open(dm().MulticastMenuItem);
  EXPECT_TRUE(dm().FocusTransmissionOnAction->checked());
  EXPECT_FALSE(dm().FocusTransmissionOnAction->isEnabled());
  EXPECT_TRUE(dm().VideoTransmissionOnAction->checked());
  // No answer for audio leaves its switch unchecked.
  EXPECT_FALSE(dm().AudioTransmissionOnAction->checked());
  // Any focus display other than none enables the focus switch.
  flat_fake::setResult("OrrinGetFocusDisplay", {1});
  open(dm().MulticastMenuItem);
  EXPECT_TRUE(dm().FocusTransmissionOnAction->isEnabled());
}

// Each row sets direct video, DV interleaving and clip playback, then checks the source and
// encoder items. Direct mode alone disables clip insertion and the video encoder; adding DV also
// disables both sources and the audio encoder; a playing clip disables the audio source and source
// setting.
TEST_F(DataModule, Updates_SourceAndEncoderMenusFollowTheModes) {
  struct Row {
    bool direct, dv, clip;
    bool videoSource, audioSource, sourceSetting, clipInsert, videoEncoder, audioEncoder;
  } rows[] = {
      {false, false, false, true, true, true, true, true, true},
      {true, false, false, true, true, true, false, false, true},
      {true, true, false, false, false, true, false, false, false},
      {false, true, false, true, true, true, true, true, true},  // DV without direct mode disables nothing
      {false, false, true, true, false, false, true, true, true},
  };
  // A stored clip path gives the clip history at least item 0, whose enabled state is checked with
  // clip insertion.
  flat_fake::setRegistry("SenderRemote", "HistoryVideoClip0", "/a.avi");
  start();
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.direct << row.dv << row.clip);
    flat_fake::setResult("OrrinGetDirectVideoModeOn", {row.direct});
    flat_fake::setResult("OrrinGetDVInterleavedModeOn", {row.dv});
    flat_fake::setResult("OrrinIsPlayVideoClip", {row.clip});
    // All three menus are opened because each updates only its own items.
    open(dm().SourceMenuItem);
    open(dm().VideoSourceMenuItem);
    open(dm().EncoderMenuItem);
    EXPECT_EQ(dm().VideoSourceAction->isEnabled(), row.videoSource);
    EXPECT_EQ(dm().VideoSourceMenuItem->menuAction()->isEnabled(), row.videoSource);
    EXPECT_EQ(dm().AudioSourceAction->isEnabled(), row.audioSource);
    EXPECT_EQ(dm().SourceSettingAction->isEnabled(), row.sourceSetting);
    EXPECT_EQ(dm().VideoClipInsertAction->isEnabled(), row.clipInsert);
    EXPECT_EQ(dm().VideoClipHistoryItems->at(0)->isEnabled(), row.clipInsert);
    EXPECT_EQ(dm().VideoEncoderAction->isEnabled(), row.videoEncoder);
    EXPECT_EQ(dm().AudioEncoderAction->isEnabled(), row.audioEncoder);
  }
}

// The settings-file commands, with the file chosen in their dialogs.
class SettingsFile : public DataModule {
 protected:
  // Each test gets a started panel and an existing empty settings file to choose; a failed ASSERT
  // here stops the test before it runs.
  void SetUp() override {
    DataModule::SetUp();
    start();
    _path = tempPath("lecture.ini");
    QFile file(_path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  // Runs `action`, choosing `path` in `dialog` (cancelling for an empty path).
  static void choose(QFileDialog* dialog, platform::gui::Action* action, const QString& path) {
    whileShown(
        dialog,
        [path](QFileDialog* d) {
          // Rejecting the dialog is the cancel case that CancelledDialogDoesNothing relies on.
          if (path.isEmpty()) return d->reject();
          d->selectFile(path);
          static_cast<QDialog*>(d)->accept();  // QFileDialog::accept, through its public base
        },
        [action] { action->trigger(); });
  }
  // The text of the error box `run` raises, after closing it.
  static QString errorBox(std::function<void()> run) {
    QString shown;
    // Registered before run because the box must be read and closed while run is still executing;
    // the result reads, for example, "エラー: 設定の読込みに失敗しました。".
    vz_gui_test::whenShown<QMessageBox>([&shown](QMessageBox* box) {
      shown = box->windowTitle() + ": " + box->text();
      box->accept();
    });
    run();
    return shown;
  }
  QString _path;
};

// A successful read sends the file path to the engine, recomputes the video window, refreshes
// source and encoder state with four getter calls in total, and leaves a replayable history entry
// holding the path.
TEST_F(SettingsFile, ReadChecksTheMenusAndAddsAReplayEntry) {
  flat_fake::setResult("OrrinReadIniFile", {1});
  choose(dm().IniFileOpenDialog.get(), dm().ReadIniFileAction, _path);
  EXPECT_EQ(changes(), (Strings{"OrrinReadIniFile(\"" + _path.toStdString() + "\")", "OrrinComputeVideoWindow()"}));
  EXPECT_EQ(flat_fake::count("OrrinGetVideoSource") + flat_fake::count("OrrinGetAudioSource") +
                flat_fake::count("OrrinGetVideoEncoder") + flat_fake::count("OrrinGetAudioEncoder"),
            4u);
  EXPECT_EQ(history(), QStringList{"設定の読込み \"" + _path + "\""});
}

// With no answer set for OrrinReadIniFile the read counts as failed: the box appears,
// OrrinComputeVideoWindow is not called and no entry is added.
TEST_F(SettingsFile, ReadThatFailsShowsTheErrorAndAddsNothing) {
  const QString shown = errorBox([this] { choose(dm().IniFileOpenDialog.get(), dm().ReadIniFileAction, _path); });
  EXPECT_EQ(shown, "エラー: 設定の読込みに失敗しました。");
  EXPECT_EQ(changes(), Strings{"OrrinReadIniFile(\"" + _path.toStdString() + "\")"});
  EXPECT_TRUE(history().isEmpty());
}

// A read that fails names what the sender's proxy reported inside it: the
// first setting the sender did not take, else the call that got no reply.
TEST_F(SettingsFile, ReadThatFailsNamesTheSettingNotTakenElseTheUnansweredCall) {
  // Case two shows the rule: a SettingNotApplied wins over an earlier InvokeFailed, and only the
  // first of several is named (Caption, not CaptionOn).
  const struct {
    flat_fake::Events raised;
    const char* shown;
  } cases[] = {
      {{{"SettingNotApplied", "FocusDisplay"}},
       "エラー: 設定の読込みに失敗しました。\n設定が反映されませんでした。 (FocusDisplay)"},
      {{{"InvokeFailed", "getCaption"}, {"SettingNotApplied", "Caption"}, {"SettingNotApplied", "CaptionOn"}},
       "エラー: 設定の読込みに失敗しました。\n設定が反映されませんでした。 (Caption)"},
      {{{"InvokeFailed", "getFocusDisplay"}}, "エラー: 設定の読込みに失敗しました。\n応答がありません。 (getFocusDisplay)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    // The events are raised during the read, which then returns 0, so every case is a failed read.
    flat_fake::answerRaising("OrrinReadIniFile", c.raised, {0});
    EXPECT_EQ(errorBox([this] { choose(dm().IniFileOpenDialog.get(), dm().ReadIniFileAction, _path); }),
              QString::fromUtf8(c.shown));
  }
  EXPECT_TRUE(history().isEmpty());
}

// A save that fails names its cause: the call that stayed unanswered, else
// what the errno its entry left names of the file (it was the failed-save
// message alone, with nothing to tell a file that is no text from a sender
// that is gone); a reply lost and asked again is no cause. From the dialog
// and from the recent entry alike.
TEST_F(SettingsFile, SaveThatFailsNamesItsCause) {
  // English, so every expected box starts "Error: ".
  form->Language->selectCode("en");
  const QString target = tempPath("saved.ini");
  flat_fake::setResult("OrrinWriteIniFile", {1});
  // One save that works first, so history holds an entry the loop can replay.
  choose(dm().IniFileSaveDialog.get(), dm().WriteIniFileAction, target);
  for (const vz_gui_test::SaveCause& c : vz_gui_test::saveCauses("getCaption")) {
    SCOPED_TRACE(c.shown.toStdString());
    flat_fake::answerFailing("OrrinWriteIniFile", c.raised, c.error);
    const QString box = "Error: " + c.shown;
    EXPECT_EQ(errorBox([&] { choose(dm().IniFileSaveDialog.get(), dm().WriteIniFileAction, target); }), box);
    // Replaying the recent entry must report the same cause as the dialog path.
    EXPECT_EQ(errorBox([this] { dm().OperationHistoryItems->at(0)->trigger(); }), box) << "the recent entry";
  }
  // After the answer is cleared, the single entry shows that no failed save, from either path,
  // added one.
  flat_fake::setAnswer("OrrinWriteIniFile", nullptr);
  EXPECT_EQ(history().size(), 1);
}

// Only the working save leaves an entry; the failing one shows the error box and leaves the count
// at 1.
TEST_F(SettingsFile, WriteAddsAReplayEntryOnlyWhenItWorked) {
  const QString target = tempPath("saved.ini");
  flat_fake::setResult("OrrinWriteIniFile", {1});
  choose(dm().IniFileSaveDialog.get(), dm().WriteIniFileAction, target);
  EXPECT_EQ(changes(), Strings{"OrrinWriteIniFile(\"" + target.toStdString() + "\")"});
  EXPECT_EQ(history(), QStringList{"設定の保存 \"" + target + "\""});
  flat_fake::setResult("OrrinWriteIniFile", {0});
  const QString other = tempPath("other.ini");
  EXPECT_EQ(errorBox([&] { choose(dm().IniFileSaveDialog.get(), dm().WriteIniFileAction, other); }),
            "エラー: 設定の保存に失敗しました。");
  EXPECT_EQ(history().size(), 1);
}

// Cancelling either dialog sends nothing to the engine.
TEST_F(SettingsFile, CancelledDialogDoesNothing) {
  choose(dm().IniFileOpenDialog.get(), dm().ReadIniFileAction, {});
  choose(dm().IniFileSaveDialog.get(), dm().WriteIniFileAction, {});
  EXPECT_TRUE(changes().empty());
}

// Filters and titles follow the language switch. FileDialogFilters splits the text on "|" into
// name and pattern pairs and turns ";" into spaces, so "A|*.a|B|*.b;*.c" becomes "A (*.a)" and "B
// (*.b *.c)".
TEST_F(SettingsFile, DialogsFilterAndSuffixFollowTheLanguage) {
  EXPECT_EQ(dm().IniFileOpenDialog->nameFilters(), QStringList{"設定ファイル (*.ini)"});
  EXPECT_EQ(dm().VideoClipOpenDialog->nameFilters(), QStringList{"ビデオクリップ (*.avi *.mpg *.mpeg)"});
  EXPECT_EQ(dm().SoundFileOpenDialog->defaultSuffix(), "wav");
  form->Language->selectCode("en");
  EXPECT_EQ(dm().IniFileSaveDialog->nameFilters(), QStringList{"Setting File (*.ini)"});
  EXPECT_EQ(dm().IniFileSaveDialog->windowTitle(), "Save Current Setting");
  EXPECT_EQ(TMainDataModule::FileDialogFilters("A|*.a|B|*.b;*.c"), (QStringList{"A (*.a)", "B (*.b *.c)"}));
}

}  // namespace
