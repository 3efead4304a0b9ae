// The data module's commands in this build: each action's calls and
// arguments and its history entry (a table), the states its Update reads
// back, the settings files with their replay entries, the remote exit.
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <chrono>

#include "PellamCommandHistory.h"
#include "TLoudmeterForm.h"
#include "TReceiveMonitorForm.h"
#include "TVersionInfoForm.h"
#include "receiver_program.h"
#include "save_causes.h"

namespace pellamui_test {
namespace {

using Commands = ReceiverProgram;
// A sentinel for CommandCase::historyKind meaning the command must leave the history count
// unchanged. It sits apart from -1, which is a real kind (PointerAutoConfigOnAction records it),
// and from 0, the kind the Show commands record.
constexpr int kNoEntry = -99;

// One row of the command table. The action is looked up by object name. The results are programmed
// into the fake before the trigger, so a toggle reads a known state. The calls must match exactly,
// in order. historyKind is checked against the newest history entry.
struct CommandCase {
  const char* action;
  // Each pair fixes one getter's answer. For example, PellamGetStart answering 1 makes
  // ReceiveOnOffAction call PellamSetStart with 0, and answering 0 makes it send 1.
  std::vector<std::pair<const char*, Values>> results;  // programmed getters
  std::vector<Call> calls;                              // what Execute calls, in order
  int historyKind;                                      // kNoEntry: the command leaves none
};

// clang-format off
const std::vector<CommandCase> kCommands = {
  {"ReceiveOnOffAction", {{"PellamGetStart", {1}}}, {{"PellamGetStart", {}}, {"PellamSetStart", {0}}}, kNoEntry},
  {"ReceiveOnOffAction", {{"PellamGetStart", {0}}}, {{"PellamGetStart", {}}, {"PellamSetStart", {1}}}, kNoEntry},
  {"PointerTransmissionOnAction", {{"PellamGetPointerTransmissionOn", {0}}},
   {{"PellamGetPointerTransmissionOn", {}}, {"PellamSetPointerTransmissionOn", {1}}}, kNoEntry},
  {"RaiseOnAction", {{"PellamGetRaiseOn", {1}}}, {{"PellamGetRaiseOn", {}}, {"PellamSetRaiseOn", {0}}}, kNoEntry},
  {"DrawLocusOnAction", {{"PellamGetDrawLocusOn", {0}}},
   {{"PellamGetDrawLocusOn", {}}, {"PellamSetDrawLocusOn", {1}}}, kNoEntry},
  {"FitVideoToWindowAction", {}, {{"PellamSetVideoWindowPolicy", {0}}, {"PellamComputeVideoWindow", {}}}, 0},
  {"KeepVideoAspectAction", {{"PellamGetKeepVideoAspect", {1}}},
   {{"PellamGetKeepVideoAspect", {}}, {"PellamSetKeepVideoAspect", {0}}, {"PellamComputeVideoWindow", {}}}, 0},
  {"OriginalVideoSizeAction", {}, {{"PellamSetVideoWindowPolicy", {1}}, {"PellamComputeVideoWindow", {}}}, 0},
  {"FitWindowToVideoAction", {{"PellamGetFitWindowToVideo", {0}}},
   {{"PellamGetFitWindowToVideo", {}}, {"PellamSetFitWindowToVideo", {1}}, {"PellamComputeVideoWindow", {}}}, 0},
  {"LoudmeterShowAction", {}, {}, kNoEntry},
  {"PointerAutoConfigOnAction", {{"PellamGetPointerAutomaticSetupOn", {0}}},
   {{"PellamGetPointerAutomaticSetupOn", {}}, {"PellamSetPointerAutomaticSetupOn", {1}}}, -1},
  {"GeneralPointerNoneAction", {}, {{"PellamSetGeneralPointer", {12345}}}, 2},
  {"GeneralPointerStandardAction", {}, {{"PellamSetGeneralPointer", {0}}}, 2},
  {"GeneralPointerArrowAction", {}, {{"PellamSetGeneralPointer", {1}}}, 2},
  {"GeneralPointerCircleAction", {}, {{"PellamSetGeneralPointer", {2}}}, 2},
  {"GeneralPointerRectangleAction", {}, {{"PellamSetGeneralPointer", {3}}}, 2},
  {"GeneralPointerTargetAction", {}, {{"PellamSetGeneralPointer", {4}}}, 2},
  {"GeneralPointerStarAction", {}, {{"PellamSetGeneralPointer", {5}}}, 2},
  {"GeneralPointerDetailAction", {}, {{"PellamSetGeneralPointer", {6}}}, 2},
  {"RaisePointer1Action", {}, {{"PellamSetRaisePointer", {9}}}, 3},
  {"RaisePointer2Action", {}, {{"PellamSetRaisePointer", {10}}}, 3},
  {"RaisePointer3Action", {}, {{"PellamSetRaisePointer", {11}}}, 3},
  {"RaisePointerDetailAction", {}, {{"PellamSetRaisePointer", {12}}}, 3},
  {"LocusPointer1Action", {}, {{"PellamSetLocusPointer", {6}}}, 4},
  {"LocusPointer2Action", {}, {{"PellamSetLocusPointer", {7}}}, 4},
  {"LocusPointer3Action", {}, {{"PellamSetLocusPointer", {8}}}, 4},
  {"LocusPointerDetailAction", {}, {{"PellamSetLocusPointer", {9}}}, 4},
  {"ReceiveMonitorShowAction", {}, {}, 5},
  {"PointerCoordinateDesktopWindowAction", {}, {{"PellamSetPointerCoordinate", {0}}}, kNoEntry},
  {"PointerCoordinateVideoWindowAction", {}, {{"PellamSetPointerCoordinate", {1}}}, kNoEntry},
  {"SynchronizeSenderAddressOnAction", {{"PellamGetSynchronizeSenderAddressOn", {1}}},
   {{"PellamGetSynchronizeSenderAddressOn", {}}, {"PellamSetSynchronizeSenderAddressOn", {0}}}, kNoEntry},
};
// clang-format on

std::string describe(const std::vector<Call>& calls) {
  // Flattens a call list into one string so that a mismatch prints both sequences side by side.
  // For example, {{"PellamSetGeneralPointer", {3}}} becomes `PellamSetGeneralPointer(3) `.
  // Integers are printed bare and strings in double quotes, with a call's arguments written back
  // to back.
  std::string text;
  for (const Call& c : calls) {
    text += c.entry + "(";
    for (const auto& v : c.arguments)
      text += std::holds_alternative<std::int64_t>(v) ? std::to_string(std::get<std::int64_t>(v))
                                                      : '"' + std::get<std::string>(v) + '"';
    text += ") ";
  }
  return text;
}

// Walks the table through one started program. Each row sees only the calls of its own trigger.
// Rows share the history, so the no-entry check compares counts instead of expecting zero.
TEST_F(Commands, EachCommandMakesItsCallsAndRecordsItsKind) {
  start();
  for (const CommandCase& c : kCommands) {
    platform::gui::Action* a = action(c.action);
    ASSERT_NE(a, nullptr) << c.action;
    // The fake is reset before this row's results are programmed. Otherwise earlier rows' calls
    // and answers would leak into this row, and programming first would have them wiped.
    flat_fake::reset();
    for (const auto& [entry, values] : c.results) flat_fake::setResult(entry, values);
    // Read before the trigger, because earlier rows have already left entries.
    const int entriesBefore = dm().CommandHistory->count();
    a->trigger();  // as its menu item or button does
    EXPECT_EQ(describe(flat_fake::calls()), describe(c.calls)) << c.action;
    if (c.historyKind == kNoEntry) {
      EXPECT_EQ(dm().CommandHistory->count(), entriesBefore) << c.action;
    } else {
      // Entry 0 is the newest, so the triggered action must be on top with the row's kind.
      EXPECT_EQ(dm().CommandHistory->actionAt(0), a) << c.action;
      EXPECT_EQ(dm().CommandHistory->kindAt(0), c.historyKind) << c.action;
    }
  }
  // The two Show-window commands make no engine call. Their effect is checked here instead: after
  // the loop, both windows are visible.
  EXPECT_TRUE(_form->LoudmeterForm->isVisible());
  EXPECT_TRUE(_form->ReceiveMonitorForm->isVisible());
}

// What the shape submenus show: one check on the engine's value, all of
// them disabled while the engine sets the shapes up itself.
TEST_F(Commands, ShapeSubmenusFollowTheEngine) {
  // menu is a member pointer, so one loop serves all three submenus. value is what the shape
  // getter answers. automatic is the answer of PellamGetPointerAutomaticSetupOn.
  struct Case {
    QMenu* TMainDataModule::*menu;
    const char* getter;
    int value;
    bool automatic;
    const char* checked;  // the one checked action, or ""
  };
  using M = TMainDataModule;
  // Values map to the numbers the commands send. 5 checks Star and 12345 checks None. 7 matches no
  // General action, so nothing is checked. Raise 11 is RaisePointer3. Locus 4 matches none, since
  // the Locus actions send 6 to 9.
  const Case cases[] = {
      {&M::GeneralPointerMenuItem, "PellamGetGeneralPointer", 5, false, "GeneralPointerStarAction"},
      {&M::GeneralPointerMenuItem, "PellamGetGeneralPointer", 12345, false, "GeneralPointerNoneAction"},
      {&M::GeneralPointerMenuItem, "PellamGetGeneralPointer", 7, false, ""},
      {&M::GeneralPointerMenuItem, "PellamGetGeneralPointer", 0, true, "GeneralPointerStandardAction"},
      {&M::RaisePointerMenuItem, "PellamGetRaisePointer", 11, false, "RaisePointer3Action"},
      {&M::RaisePointerMenuItem, "PellamGetRaisePointer", 12, true, "RaisePointerDetailAction"},
      {&M::LocusPointerMenuItem, "PellamGetLocusPointer", 6, false, "LocusPointer1Action"},
      {&M::LocusPointerMenuItem, "PellamGetLocusPointer", 4, true, ""},
  };
  start();
  for (const Case& c : cases) {
    flat_fake::reset();
    flat_fake::setResult(c.getter, {c.value});
    flat_fake::setResult("PellamGetPointerAutomaticSetupOn", {c.automatic});
    // Opening runs the submenu's update. That update must ask exactly the shape getter and then
    // the automatic-setup getter, as entries() is compared next.
    QMenu* menu = dm().*c.menu;
    open(menu);
    EXPECT_EQ(entries(), (std::vector<std::string>{c.getter, "PellamGetPointerAutomaticSetupOn"})) << c.getter;
    for (QAction* item : menu->actions()) {
      auto* a = platform::gui::Action::of(item);
      // An item is checked only if its name equals c.checked. With "", no item has that name, so
      // all are unchecked. The check follows the value even while automatic setup disables the
      // items (case 4 keeps Standard checked).
      EXPECT_EQ(a->checked(), a->objectName() == c.checked) << a->objectName().toStdString() << " " << c.value;
      EXPECT_EQ(a->isEnabled(), !c.automatic) << a->objectName().toStdString();
    }
  }
  // The settings dialog stays reachable while the shapes are automatic.
  open(dm().PointerMenuItem);
  // The last case left automatic setup on. The Pointer menu then shows the auto-config check and
  // still enables the settings dialog.
  EXPECT_TRUE(dm().PointerSettingAction->isEnabled());
  EXPECT_TRUE(dm().PointerAutoConfigOnAction->checked());
}

// The Show group: each switch is offered (and asked) only under its policy.
TEST_F(Commands, ShowMenuFollowsTheVideoWindowPolicy) {
  // policy is the getter's answer, and asked is the exact getter sequence expected on opening.
  // Policy 0 checks Fit and reads keep-aspect. Policy 1 checks Original and reads fit-window. Any
  // other value, such as 5, reads only the policy and leaves every switch unchecked and disabled.
  struct Case {
    int policy;
    std::vector<std::string> asked;
    bool fit, keepEnabled, keep, original, fitWindowEnabled, fitWindow;
  } cases[] = {
      {0, {"PellamGetVideoWindowPolicy", "PellamGetKeepVideoAspect"}, true, true, true, false, false, false},
      {1, {"PellamGetVideoWindowPolicy", "PellamGetFitWindowToVideo"}, false, false, false, true, true, true},
      {5, {"PellamGetVideoWindowPolicy"}, false, false, false, false, false, false},
  };
  start();
  for (const Case& c : cases) {
    flat_fake::reset();
    // Both secondary getters answer 1 in every case. An unchecked switch therefore means its
    // getter was not asked, not that the engine reported 0.
    flat_fake::setResult("PellamGetVideoWindowPolicy", {c.policy});
    flat_fake::setResult("PellamGetKeepVideoAspect", {1});
    flat_fake::setResult("PellamGetFitWindowToVideo", {1});
    open(dm().ShowMenuItem);
    EXPECT_EQ(entries(), c.asked) << c.policy;
    EXPECT_EQ(dm().FitVideoToWindowAction->checked(), c.fit) << c.policy;
    EXPECT_EQ(dm().KeepVideoAspectAction->isEnabled(), c.keepEnabled) << c.policy;
    EXPECT_EQ(dm().KeepVideoAspectAction->checked(), c.keep) << c.policy;
    EXPECT_EQ(dm().OriginalVideoSizeAction->checked(), c.original) << c.policy;
    EXPECT_EQ(dm().FitWindowToVideoAction->isEnabled(), c.fitWindowEnabled) << c.policy;
    EXPECT_EQ(dm().FitWindowToVideoAction->checked(), c.fitWindow) << c.policy;
  }
}

// The Operation menu's update reads the start state and the pointer switches. RaiseOn is left
// unprogrammed here and is expected unchecked.
TEST_F(Commands, OperationMenuShowsTheEnginesSwitches) {
  start("en");
  flat_fake::setResult("PellamGetStart", {1});
  flat_fake::setResult("PellamGetPointerTransmissionOn", {1});
  flat_fake::setResult("PellamGetDrawLocusOn", {1});
  open(dm().OperationMenuItem);
  // The caption offers the opposite of the engine state: a running engine (1) gives "&Stop", a
  // stopped one (0) gives "&Start".
  EXPECT_EQ(dm().ReceiveOnOffAction->caption(), "&Stop");
  EXPECT_TRUE(dm().PointerTransmissionOnAction->checked());
  EXPECT_FALSE(dm().RaiseOnAction->checked());
  EXPECT_TRUE(dm().DrawLocusOnAction->checked());
  flat_fake::setResult("PellamGetStart", {0});
  open(dm().OperationMenuItem);
  EXPECT_EQ(dm().ReceiveOnOffAction->caption(), "&Start");
  // Only the panel build has the remote-exit action; the desk's pointer is null.
  EXPECT_EQ(dm().ExitRemoteAction != nullptr, kPellamPanel);
}

// The close is deferred: the form is still visible right after the trigger and is gone only once
// queued events have run. So the menu item's handler returns before the form closes.
TEST_F(Commands, ExitClosesTheMainFormOnceItsItemHasReturned) {
  start();
  dm().ExitAction->trigger();
  EXPECT_TRUE(_form->isVisible());
  QApplication::processEvents();
  EXPECT_FALSE(_form->isVisible());
}

// The handler is registered before the trigger because the modal box blocks inside it. The handler
// records modality and the name label, then clicks OK to end the box. The final count shows that
// the about box records no history entry.
TEST_F(Commands, AboutBoxShowsModallyAndItsButtonClosesIt) {
  start("en");
  bool modal = false;
  QString name;
  vz_gui_test::whenShown<QDialog>([&](QDialog* box) {
    modal = box->isModal();
    name = box->findChild<QLabel*>("VersionInfoSoftwareNameLabel")->text();
    box->findChild<QPushButton*>("VersionInfoOKButton")->click();
  });
  dm().VersionInfoAction->trigger();
  EXPECT_TRUE(modal);
  EXPECT_EQ(name, kPellamPanel ? "Varzel Software v1.0 (Remote Receiver)" : "Varzel Software v1.0 (Receiver)");
  EXPECT_FALSE(_form->VersionInfoForm->isVisible());
  EXPECT_EQ(dm().CommandHistory->count(), 0);
}

// The helpers arm a handler for the next dialog or message box. Each must be called before the
// action that opens that dialog.
class SettingsFiles : public ReceiverProgram {
 protected:
  // Creates an empty file so that the open dialog can select a path that exists. The file closes
  // when f leaves scope.
  QString file(const char* name) {
    const QString path = _dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    return path;
  }
  // Chooses `path` in the next file dialog (cancels it for an empty path).
  static void choose(const QString& path) {
    // The path is captured by value because the handler runs later, while the dialog is shown.
    vz_gui_test::whenShown<QFileDialog>([path](QFileDialog* d) {
      // An empty path rejects, as a user's cancel would.
      if (path.isEmpty()) return d->reject();
      d->selectFile(path);
      // QFileDialog declares accept as protected. The cast calls it through QDialog's public
      // accept, and virtual dispatch still runs the file dialog's own accept.
      static_cast<QDialog*>(d)->accept();
    });
  }
  // Expects the next message box to say `text` and closes it.
  static void expectBox(QString* text) {
    vz_gui_test::whenShown<QMessageBox>([text](QMessageBox* box) {
      *text = box->windowTitle() + "|" + box->text() + "|" + QString::number(box->icon());
      box->accept();
    });
  }
};

TEST_F(SettingsFiles, ReadAndWrittenFilesBecomeReplayEntries) {
  start("en");
  const QString a = file("a.ini");
  // Not created, so saving raises no overwrite question.
  const QString b = _dir.filePath("b.ini");  // a new file: no question to overwrite
  flat_fake::setResult("PellamReadIniFile", {1});
  flat_fake::setResult("PellamWriteIniFile", {1});
  choose(a);
  dm().ReadIniFileAction->trigger();
  choose(a);
  // The same file a second time: the history later merges it into one entry.
  dm().ReadIniFileAction->trigger();  // the same file again: still one entry
  choose(b);
  dm().WriteIniFileAction->trigger();
  EXPECT_EQ(flat_fake::calls("PellamReadIniFile").size(), 2u);
  EXPECT_EQ(flat_fake::lastCall("PellamReadIniFile"), (Values{a.toStdString()}));
  EXPECT_EQ(flat_fake::lastCall("PellamWriteIniFile"), (Values{b.toStdString()}));

  PellamCommandHistory& history = *dm().CommandHistory;
  open(dm().OperationMenuItem);
  // Entries are added raw and merged only when the menu opens. Three commands therefore leave two
  // entries: save (kind 7) on top, and one load (kind 6) below it.
  ASSERT_EQ(history.count(), 2);
  EXPECT_EQ(history.kindAt(0), 7);
  EXPECT_EQ(history.kindAt(1), 6);
  const QList<QAction*> items = dm().OperationMenuItem->actions();
  // The items after this marker are the history entries, newest first.
  const int begin = static_cast<int>(items.indexOf(dm().OperationHistoryBeginMenuItem));
  EXPECT_EQ(items[begin + 1]->text(), "Save Setting \"" + b + "\"");
  EXPECT_EQ(items[begin + 2]->text(), "Load Setting \"" + a + "\"");

  // Replaying the read entry reads the file again and puts it on top.
  flat_fake::clearCalls();
  // The count reads 3 because no menu has been opened since this entry was added, so the older
  // duplicate of a is still there.
  items[begin + 2]->trigger();
  EXPECT_EQ(flat_fake::lastCall("PellamReadIniFile"), (Values{a.toStdString()}));
  EXPECT_EQ(history.count(), 3);
  EXPECT_EQ(history.kindAt(0), 6);
  // A file entry's action carries the file path as its caption.
  EXPECT_EQ(history.actionAt(0)->caption(), a);
}

// An entry replays its file as the dialog's command does: a failure shows
// the dialog's box (naming the call that stayed unanswered, never one lost
// and asked again) and puts no entry on top; a success says nothing and
// comes first. (A failed replay said nothing and came first all the same.)
TEST_F(SettingsFiles, EntriesReplayTheirFileAsTheDialogDoes) {
  // Each case adds a file entry and then a Fit command. The Fit command puts a kind-0 entry on
  // top, so the file entry is always the second item after the begin marker.
  start("en");
  const struct {
    const char* name;
    bool read;
    bool done;
    flat_fake::Events raised;
    const char* box;
    bool remote = false;
  } cases[] = {
      {"read done", true, true, {}, ""},
      {"read failed", true, false, {}, "Failed to Load setting."},
      {"read failed, reply lost and asked again", true, false,
       {{"InvokeFailed", "getRaiseOn"}, {"InvokeSucceeded", "getRaiseOn"}}, "Failed to Load setting.", true},
      {"read failed, reply lost", true, false, {{"InvokeFailed", "getRaiseOn"}},
       "Failed to Load setting.\nThere is no response. (getRaiseOn)", true},
      {"written", false, true, {}, ""},
      {"write failed", false, false, {}, "Failed to Save setting."},
      {"write failed, reply lost and asked again", false, false,
       {{"InvokeFailed", "getRaiseOn"}, {"InvokeSucceeded", "getRaiseOn"}}, "Failed to Save setting.", true},
  };
  PellamCommandHistory& history = *dm().CommandHistory;
  for (const auto& c : cases) {
    // Lost replies come from the proxy only, so the desk skips these cases.
    if (c.remote && !kPellamPanel) continue;
    SCOPED_TRACE(c.name);
    const char* entry = c.read ? "PellamReadIniFile" : "PellamWriteIniFile";
    const QString path = _dir.filePath("a.ini");
    if (c.read)
      history.addReadIniFile(path);
    else
      history.addWriteIniFile(path);
    dm().FitVideoToWindowAction->trigger();
    open(dm().OperationMenuItem);
    const QList<QAction*> items = dm().OperationMenuItem->actions();
    QAction* replayed = items[items.indexOf(dm().OperationHistoryBeginMenuItem) + 2];
    // The fake raises the listed events during the call, then answers 1 or 0.
    flat_fake::answerRaising(entry, c.raised, {c.done ? 1 : 0});
    QString box;
    if (*c.box != '\0') expectBox(&box);
    // A failed replay must add nothing. A successful one adds one entry before the next opening
    // merges duplicates.
    const int before = history.count();
    replayed->trigger();
    // Cleared so that the scripted answer does not carry into the next case.
    flat_fake::setAnswer(entry, nullptr);
    EXPECT_EQ(flat_fake::lastCall(entry), (Values{path.toStdString()}));
    EXPECT_EQ(box, *c.box == '\0' ? QString() : "Error|" + QString(c.box) + "|" + QString::number(QMessageBox::Critical));
    EXPECT_EQ(history.count(), before + (c.done ? 1 : 0));
    // On success the replay tops the list as 6 (read) or 7 (write). On failure the Fit command's
    // kind 0 stays on top.
    EXPECT_EQ(history.kindAt(0), c.done ? (c.read ? 6 : 7) : 0);
  }
}

// A read that fails names what the engine or the receiver's proxy reported
// inside it: the first setting not taken (a value the load refused, or one
// the remote engine did not hold), else, in the remote control, the call
// that got no reply.
TEST_F(SettingsFiles, AFailedReadNamesTheSettingNotTakenElseTheUnansweredCall) {
  start("en");
  const struct {
    flat_fake::Events raised;
    const char* shown;
    bool remote = false;  // raised by the proxy alone
  } cases[] = {
      {{{"SettingNotApplied", "PointerGeneralPointer"}},
       "Failed to Load setting.\nThe setting was not applied. (PointerGeneralPointer)"},
      {{{"InvokeFailed", "getRaiseOn"},
        {"SettingNotApplied", "RejectionAddress1"},
        {"SettingNotApplied", "PointerCoordinate"}},
       "Failed to Load setting.\nThe setting was not applied. (RejectionAddress1)",
       true},
      {{{"InvokeFailed", "getRaiseOn"}}, "Failed to Load setting.\nThere is no response. (getRaiseOn)", true},
      // A reply lost and asked again is no cause of the failure.
      {{{"InvokeFailed", "getRaiseOn"}, {"InvokeSucceeded", "getRaiseOn"}}, "Failed to Load setting.", true},
  };
  // In the second case the unanswered call comes first, yet the box names RejectionAddress1. A
  // setting not taken outranks a lost reply, and only the first such setting is named.
  for (const auto& c : cases) {
    if (c.remote && !kPellamPanel) continue;
    SCOPED_TRACE(c.shown);
    flat_fake::answerRaising("PellamReadIniFile", c.raised, {0});
    QString box;
    choose(file("bad.ini"));
    expectBox(&box);
    dm().ReadIniFileAction->trigger();
    EXPECT_EQ(box, "Error|" + QString(c.shown) + "|" + QString::number(QMessageBox::Critical));
  }
  // None of the failed reads left an entry.
  EXPECT_EQ(dm().CommandHistory->count(), 0);
}

// A save that fails names its cause: in the remote control the call that
// stayed unanswered, else what the errno its entry left names of the file
// (it was the failed-save message alone); a reply lost and asked again is
// no cause. From the dialog and from the recent entry alike.
TEST_F(SettingsFiles, AFailedSaveNamesItsCause) {
  // A successful save first creates a recent entry. Each failing cause is then tried through the
  // dialog and through that entry, and both must show the same box.
  start("en");
  const QString path = _dir.filePath("saved.ini");
  flat_fake::setResult("PellamWriteIniFile", {1});
  choose(path);
  dm().WriteIniFileAction->trigger();
  open(dm().OperationMenuItem);
  const QList<QAction*> items = dm().OperationMenuItem->actions();
  QAction* recent = items[items.indexOf(dm().OperationHistoryBeginMenuItem) + 1];
  for (const vz_gui_test::SaveCause& c : vz_gui_test::saveCauses("getRaiseOn")) {
    if (c.remote && !kPellamPanel) continue;
    SCOPED_TRACE(c.shown.toStdString());
    // Makes the write raise the cause's events, leave its errno, and fail.
    flat_fake::answerFailing("PellamWriteIniFile", c.raised, c.error);
    const QString box = "Error|" + c.shown + "|" + QString::number(QMessageBox::Critical);
    QString shown;
    choose(path);
    expectBox(&shown);
    dm().WriteIniFileAction->trigger();
    EXPECT_EQ(shown, box);
    expectBox(&shown);
    recent->trigger();
    EXPECT_EQ(shown, box) << "the recent entry";
  }
  flat_fake::setAnswer("PellamWriteIniFile", nullptr);
  // Only the first, successful save is in the history; no failure added one.
  EXPECT_EQ(dm().CommandHistory->count(), 1);
}

TEST_F(SettingsFiles, AFailureIsShownAndLeavesNoEntry) {
  start("en");
  QString box;
  flat_fake::setResult("PellamReadIniFile", {0});
  choose(file("bad.ini"));
  expectBox(&box);
  dm().ReadIniFileAction->trigger();
  EXPECT_EQ(box, "Error|Failed to Load setting.|" + QString::number(QMessageBox::Critical));
  flat_fake::setResult("PellamWriteIniFile", {0});
  // The fake's 0 makes this save fail; the readonly directory is never created.
  choose(_dir.filePath("readonly/x.ini"));
  expectBox(&box);
  dm().WriteIniFileAction->trigger();
  EXPECT_EQ(box, "Error|Failed to Save setting.|" + QString::number(QMessageBox::Critical));
  EXPECT_EQ(dm().CommandHistory->count(), 0);

  // A cancelled dialog does nothing.
  flat_fake::clearCalls();
  // An empty path cancels the dialog. No engine call may follow.
  choose({});
  dm().ReadIniFileAction->trigger();
  EXPECT_TRUE(entries().empty());
}

TEST_F(SettingsFiles, DialogsTakeTheLanguagesTitlesAndFilters) {
  start("en");
  EXPECT_EQ(dm().IniFileOpenDialog.Title, "Load Setting File");
  EXPECT_EQ(dm().IniFileSaveDialog.Filter, "Setting File|*.ini");
  // Switches to the first built-in set. Titles follow the language, while DefaultExt stays "ini".
  language().menuItemClick(language().getMenuItem(0));
  EXPECT_EQ(dm().IniFileOpenDialog.Title, "設定を読込む");
  EXPECT_EQ(dm().IniFileSaveDialog.Title, "設定を保存");
  EXPECT_EQ(dm().IniFileOpenDialog.DefaultExt, "ini");
}

TEST_F(Commands, HistoryKeepsTheTwentyNewestWithKindTexts) {
  start("en");
  // 25 commands, alternating so that each leaves an entry.
  for (int i = 0; i < 25; ++i)
    (i % 2 == 0 ? dm().GeneralPointerStarAction : dm().FitVideoToWindowAction)->trigger();
  // Nothing has been trimmed yet. Opening the menu cuts the list down to kCapacity.
  EXPECT_EQ(dm().CommandHistory->count(), 25);
  open(dm().OperationMenuItem);
  ASSERT_EQ(dm().CommandHistory->count(), PellamCommandHistory::kCapacity);
  const QList<QAction*> items = dm().OperationMenuItem->actions();
  const int begin = static_cast<int>(items.indexOf(dm().OperationHistoryBeginMenuItem));
  // The newest entry is from i = 24, an even index, so Star is on top and Fit is next.
  EXPECT_EQ(items[begin + 1]->text(), "General Pointer Shape \"Sta&r\"");
  EXPECT_EQ(items[begin + 2]->text(), "Show \"&Fit Video to Window\"");
  // Twenty entries sit between the begin and end markers.
  EXPECT_EQ(items[begin + 21], dm().OperationHistoryEndMenuItem);

  // The kind texts follow the language at the next opening; kind -1 has none.
  dm().PointerAutoConfigOnAction->trigger();
  language().menuItemClick(language().getMenuItem(0));
  open(dm().OperationMenuItem);
  EXPECT_EQ(dm().OperationMenuItem->actions()[begin + 1]->text(), " \"ポインタ形状自動設定(&A)\"");
  EXPECT_EQ(dm().OperationMenuItem->actions()[begin + 2]->text(), "通常のポインタ形状 \"星(&B)\"");
  // Kinds outside the known set, including -1 and 8 or higher, give an empty text.
  for (int kind : {-1, 8, 100}) EXPECT_EQ(dm().CommandHistory->getKindText(kind), "") << kind;
}

#ifdef PELLAM_FLAT_PROXY

// The remote quit pauses the status tick for a second without holding up the GUI.
TEST_F(Commands, RemoteExitRestsTheTickWhileTheGuiRuns) {
  // The trigger must return within 200 ms and send only PellamQuit. The status tick is switched
  // off at once and returns after at least a second. The remote exit leaves no history entry.
  start();
  const auto begin = std::chrono::steady_clock::now();
  dm().ExitRemoteAction->trigger();
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(200));
  EXPECT_EQ(entries(), (std::vector<std::string>{"PellamQuit"}));
  EXPECT_FALSE(_form->ReceiverTimer.enabled());
  EXPECT_EQ(dm().CommandHistory->count(), 0);
  EXPECT_TRUE(QTest::qWaitFor([this] { return _form->ReceiverTimer.enabled(); }, 3000));
  EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(1000));
}

#endif

}  // namespace
}  // namespace pellamui_test
