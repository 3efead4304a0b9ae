/*
 * Builds the receiver's actions and menus. Each Create*Actions method adds actions to a named
 * ActionList and gives them Execute handlers, which call the Pellam library and often record the
 * action in the command history, and Update handlers, which read engine state back into Checked,
 * Enabled or the caption. CreateMenus then places those existing actions into submenus of the main
 * menu, so it must run after all of them are created. The history is built last because it is
 * given the two marker items that CreateMenus inserts. The pointer-setting and multicast-setting
 * lists are only created here, and settings files pass through SettingsFileRun.
 */
#include "TMainDataModule.h"

#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include "PellamCommandHistory.h"
#include "PellamIfSettings.h"
#include "PellamLanguage.h"
#include "TLoudmeterForm.h"
#include "TMulticastSettingForm.h"
#include "TPointerSettingForm.h"
#include "TReceiveMonitorForm.h"
#include "TReceiverMainForm.h"
#include "TVersionInfoForm.h"
#include "menu_span.h"
#include "pellam_build.h"

namespace {

using platform::gui::Action;

// A command of a shape submenu: the action and the value its Execute sets.
struct ShapeCommand {
  // Address of the data module's member pointer, so the helper stores the created action straight
  // into that named field.
  Action** action;
  const char* name;
  // Passed to the setter on Execute and compared with the getter's result on Update; the item
  // whose value equals the engine's is the one checked.
  int value;
};

// The toggle of a switch: the setter with the negation of the getter.
template <class Set, class Get>
void toggle(Set set, Get get) {
  set(!get());
}

}  // namespace

// The two monitor timers have this module as their Qt parent and are deleted with it;
// ReceiverTimer only refers to the main form's timer and is not owned.
TMainDataModule::TMainDataModule(TReceiverMainForm& mainForm)
    : ProgramDataModule(mainForm, mainForm.Answers),
      MainForm(mainForm),
      ReceiverTimer(mainForm.ReceiverTimer),
      ReceiveMonitorTimer(new QTimer(this)),
      MulticastSettingTimer(new QTimer(this)) {
  // Both tick every 500 ms; the multicast settings form starts MulticastSettingTimer in its
  // showEvent and stops it in its hideEvent.
  ReceiveMonitorTimer->setInterval(500);
  MulticastSettingTimer->setInterval(500);

  // Every action must exist before CreateMenus, which only places them; CreateOperationActions
  // also runs CreateExitActions, whose result decides whether the remote exit item appears.
  CreateOperationActions();
  CreateShowActions();
  CreateOptionActions();

  // The lambda reads MainForm.VersionInfoForm each time it is called, not once at construction.
  CreateHelpActions([this] { return MainForm.VersionInfoForm.get(); });

  // These actions get no handlers here; the dialogs attach them, as the multicast form's
  // constructor does for the second list.
  PointerSettingActionList = new ActionList("PointerSettingActionList", this);
  PointerCoordinateDesktopWindowAction = PointerSettingActionList->add("PointerCoordinateDesktopWindowAction");
  PointerCoordinateVideoWindowAction = PointerSettingActionList->add("PointerCoordinateVideoWindowAction");
  PointerColorChooseAction = PointerSettingActionList->add("PointerColorChooseAction");

  MulticastSettingActionList = new ActionList("MulticastSettingActionList", this);
  SynchronizeSenderAddressOnAction = MulticastSettingActionList->add("SynchronizeSenderAddressOnAction");
  CreateIPv6AddressAction = MulticastSettingActionList->add("CreateIPv6AddressAction");
  CreateIPv4AddressAction = MulticastSettingActionList->add("CreateIPv4AddressAction");
  AddressUpdateAction = MulticastSettingActionList->add("AddressUpdateAction");
  TTLUpdateAction = MulticastSettingActionList->add("TTLUpdateAction");
  AddRejectionAddressAction = MulticastSettingActionList->add("AddRejectionAddressAction");
  RemoveRejectionAddressAction = MulticastSettingActionList->add("RemoveRejectionAddressAction");

  // PellamCommandHistory is given the begin and end markers that CreateMenus inserts, so it is
  // built afterwards; until then CommandHistory is null and any handler that uses it must not run.
  CreateMenus();
  CommandHistory = std::make_unique<PellamCommandHistory>(OperationHistoryBeginMenuItem,
                                                          OperationHistoryEndMenuItem, MainForm);
  // Started last, once the actions, menus and history are in place.
  ReceiverTimer.setEnabled(true);
}

// The history is released explicitly before the menus, whose marker items it was given, are
// destroyed with the rest of the module.
TMainDataModule::~TMainDataModule() { CommandHistory.reset(); }

void TMainDataModule::CreateOperationActions() {
  OperationActionList = new ActionList("OperationActionList", this);
  OperationAction = OperationActionList->add("OperationAction");
  // Executing the Operation menu's own action has the history update its items between the
  // markers.
  OperationAction->setOnExecute([this](Action&) { CommandHistory->update(); });

  ReceiveOnOffAction = OperationActionList->add("ReceiveOnOffAction");
  // Flips reception: when PellamGetStart returns true it calls PellamSetStart(false), and the
  // reverse.
  ReceiveOnOffAction->setOnExecute([](Action&) { toggle(PellamSetStart, PellamGetStart); });
  ReceiveOnOffAction->setOnUpdate([this](Action& a) {
    const PellamLanguage& language = *MainForm.Language;
    // The caption names what a click would do: Stop while receiving, Start otherwise, in the
    // current language.
    a.setCaption(language.getMessage(PellamGetStart() ? language.DW_STOP : language.DW_START));
  });

  PointerTransmissionOnAction = OperationActionList->add("PointerTransmissionOnAction");
  PointerTransmissionOnAction->setOnExecute(
      [](Action&) { toggle(PellamSetPointerTransmissionOn, PellamGetPointerTransmissionOn); });
  PointerTransmissionOnAction->setOnUpdate([](Action& a) { a.setChecked(PellamGetPointerTransmissionOn()); });

  RaiseOnAction = OperationActionList->add("RaiseOnAction");
  RaiseOnAction->setOnExecute([](Action&) { toggle(PellamSetRaiseOn, PellamGetRaiseOn); });
  RaiseOnAction->setOnUpdate([](Action& a) { a.setChecked(PellamGetRaiseOn()); });

  DrawLocusOnAction = OperationActionList->add("DrawLocusOnAction");
  DrawLocusOnAction->setOnExecute([](Action&) { toggle(PellamSetDrawLocusOn, PellamGetDrawLocusOn); });
  DrawLocusOnAction->setOnUpdate([](Action& a) { a.setChecked(PellamGetDrawLocusOn()); });

  // Both run the file dialogs; it is the path overloads that add the history entry.
  ReadIniFileAction = OperationActionList->add("ReadIniFileAction");
  ReadIniFileAction->setOnExecute([this](Action&) { ReadIniFile(); });
  WriteIniFileAction = OperationActionList->add("WriteIniFileAction");
  WriteIniFileAction->setOnExecute([this](Action&) { WriteIniFile(); });

#ifdef PELLAM_FLAT_PROXY
  CreateExitActions(OperationActionList, ReceiverTimer, PellamQuit);
#else
  CreateExitActions(OperationActionList, ReceiverTimer, nullptr);
#endif
}

void TMainDataModule::CreateShowActions() {
  ShowActionList = new ActionList("ShowActionList", this);
  ShowAction = ShowActionList->add("ShowAction");

  // Each command changes the policy, then lays the video out again.
  auto showCommand = [this](const char* name, std::function<void()> change) {
    Action* action = ShowActionList->add(name);
    action->setOnExecute([this, change = std::move(change)](Action& a) {
      change();
      PellamComputeVideoWindow();
      CommandHistory->add(&a, 0);
    });
    return action;
  };
  // Policy 0 is the one FitVideoToWindowAction selects and 1 the one OriginalVideoSizeAction
  // selects; the other two commands only toggle a switch.
  FitVideoToWindowAction = showCommand("FitVideoToWindowAction", [] { PellamSetVideoWindowPolicy(0); });
  KeepVideoAspectAction =
      showCommand("KeepVideoAspectAction", [] { toggle(PellamSetKeepVideoAspect, PellamGetKeepVideoAspect); });
  OriginalVideoSizeAction = showCommand("OriginalVideoSizeAction", [] { PellamSetVideoWindowPolicy(1); });
  FitWindowToVideoAction =
      showCommand("FitWindowToVideoAction", [] { toggle(PellamSetFitWindowToVideo, PellamGetFitWindowToVideo); });

  // The whole group from the policy; each switch only asked under its policy.
  FitVideoToWindowAction->setOnUpdate([this](Action& a) {
    const int policy = PellamGetVideoWindowPolicy();
    a.setChecked(policy == 0);
    KeepVideoAspectAction->setEnabled(policy == 0);
    KeepVideoAspectAction->setChecked(policy == 0 && PellamGetKeepVideoAspect());
    OriginalVideoSizeAction->setChecked(policy == 1);
    FitWindowToVideoAction->setEnabled(policy == 1);
    FitWindowToVideoAction->setChecked(policy == 1 && PellamGetFitWindowToVideo());
  });

  LoudmeterShowAction = ShowActionList->add("LoudmeterShowAction");
  // The loudness meter is shown and raised without a history entry.
  LoudmeterShowAction->setOnExecute([this](Action&) {
    MainForm.LoudmeterForm->show();
    MainForm.LoudmeterForm->raise();
  });
}

void TMainDataModule::CreateOptionActions() {
  OptionActionList = new ActionList("OptionActionList", this);
  OptionAction = OptionActionList->add("OptionAction");
  PointerAction = OptionActionList->add("PointerAction");

  PointerAutoConfigOnAction = OptionActionList->add("PointerAutoConfigOnAction");
  // Toggles automatic pointer setup and records the action with -1; while it is on, the Update
  // handlers below disable all three shape groups.
  PointerAutoConfigOnAction->setOnExecute([this](Action& a) {
    toggle(PellamSetPointerAutomaticSetupOn, PellamGetPointerAutomaticSetupOn);
    CommandHistory->add(&a, -1);
  });
  PointerAutoConfigOnAction->setOnUpdate([](Action& a) { a.setChecked(PellamGetPointerAutomaticSetupOn()); });

  // A shape submenu: each command sets its value; the first one's Update
  // checks the engine's value and disables the group while the shapes are
  // set up automatically.
  auto shapeGroup = [this](const char* head, Action** headAction, std::initializer_list<ShapeCommand> commands,
                           void (*set)(int), int (*get)(), int kind) {
    *headAction = OptionActionList->add(head);
    // The action and value pairs are copied into the Update handler, so they stay valid after this
    // lambda returns.
    std::vector<std::pair<Action*, int>> group;
    for (const ShapeCommand& c : commands) {
      *c.action = OptionActionList->add(c.name);
      (*c.action)->setOnExecute([this, set, kind, value = c.value](Action& a) {
        set(value);
        CommandHistory->add(&a, kind);
      });
      group.emplace_back(*c.action, c.value);
    }
    // Only the group's first command gets the Update handler, which refreshes the whole group at
    // once; commands must not be empty, since front() is taken.
    group.front().first->setOnUpdate([group, get](Action&) {
      const int value = get();
      const bool automatic = PellamGetPointerAutomaticSetupOn();
      for (const auto& [action, commandValue] : group) {
        // Exactly the items whose value equals the engine's are checked; if the engine holds a
        // value that no item has, none is checked.
        action->setChecked(value == commandValue);
        action->setEnabled(!automatic);
      }
    });
  };
  // The none entry takes the engine's kGeneralPointerNone constant and the others 0 to 6; every
  // command of this group is recorded with 2.
  shapeGroup("GeneralPointerAction", &GeneralPointerAction,
             {{&GeneralPointerNoneAction, "GeneralPointerNoneAction", engine_settings::pellam::kGeneralPointerNone},
              {&GeneralPointerStandardAction, "GeneralPointerStandardAction", 0},
              {&GeneralPointerArrowAction, "GeneralPointerArrowAction", 1},
              {&GeneralPointerCircleAction, "GeneralPointerCircleAction", 2},
              {&GeneralPointerRectangleAction, "GeneralPointerRectangleAction", 3},
              {&GeneralPointerTargetAction, "GeneralPointerTargetAction", 4},
              {&GeneralPointerStarAction, "GeneralPointerStarAction", 5},
              {&GeneralPointerDetailAction, "GeneralPointerDetailAction", 6}},
             PellamSetGeneralPointer, PellamGetGeneralPointer, 2);
  shapeGroup("RaisePointerAction", &RaisePointerAction,
             {{&RaisePointer1Action, "RaisePointer1Action", 9},
              {&RaisePointer2Action, "RaisePointer2Action", 10},
              {&RaisePointer3Action, "RaisePointer3Action", 11},
              {&RaisePointerDetailAction, "RaisePointerDetailAction", 12}},
             PellamSetRaisePointer, PellamGetRaisePointer, 3);
  // Values are compared only within a group, against that group's own getter, so the same number
  // in two groups causes no clash.
  shapeGroup("LocusPointerAction", &LocusPointerAction,
             {{&LocusPointer1Action, "LocusPointer1Action", 6},
              {&LocusPointer2Action, "LocusPointer2Action", 7},
              {&LocusPointer3Action, "LocusPointer3Action", 8},
              {&LocusPointerDetailAction, "LocusPointerDetailAction", 9}},
             PellamSetLocusPointer, PellamGetLocusPointer, 4);

  // The dialogs' commands enter the history once the dialog has closed.
  PointerSettingAction = OptionActionList->add("PointerSettingAction");
  PointerSettingAction->setOnExecute([this](Action& a) {
    MainForm.PointerSettingForm->exec();
    CommandHistory->add(&a, 1);
  });
  MulticastAction = OptionActionList->add("MulticastAction");
  MulticastSettingAction = OptionActionList->add("MulticastSettingAction");
  MulticastSettingAction->setOnExecute([this](Action& a) {
    MainForm.MulticastSettingForm->exec();
    CommandHistory->add(&a, 5);
  });
  ReceiveMonitorShowAction = OptionActionList->add("ReceiveMonitorShowAction");
  // The receive monitor is shown modeless, so its history entry is added as soon as it appears,
  // with the same 5 as the multicast settings.
  ReceiveMonitorShowAction->setOnExecute([this](Action& a) {
    MainForm.ReceiveMonitorForm->show();
    MainForm.ReceiveMonitorForm->raise();
    CommandHistory->add(&a, 5);
  });
}

void TMainDataModule::CreateMenus() {
  CreateMenuBar();
  OperationMenuItem = addSubmenu(MainMenu.data(), "OperationMenuItem", OperationAction);
  OperationMenuItem->addAction(ReceiveOnOffAction);
  OperationMenuItem->addSeparator();
  OperationMenuItem->addActions({PointerTransmissionOnAction, RaiseOnAction, DrawLocusOnAction});
  OperationMenuItem->addSeparator();
  OperationMenuItem->addActions({ReadIniFileAction, WriteIniFileAction});
  OperationMenuItem->addSeparator();
  // The two markers start out adjacent, so the history area is empty until PellamCommandHistory,
  // which receives both, adds items.
  OperationHistoryBeginMenuItem = platform::gui::addMarker(OperationMenuItem, "OperationHistoryBeginMenuItem");
  OperationHistoryEndMenuItem = platform::gui::addMarker(OperationMenuItem, "OperationHistoryEndMenuItem");
  OperationMenuItem->addSeparator();
  // When CreateExitActions has left ExitRemoteAction null, the remote exit and its separator are
  // omitted.
  if (ExitRemoteAction != nullptr) {
    OperationMenuItem->addAction(ExitRemoteAction);
    OperationMenuItem->addSeparator();
  }
  OperationMenuItem->addAction(ExitAction);

  ShowMenuItem = addSubmenu(MainMenu.data(), "ShowMenuItem", ShowAction);
  ShowMenuItem->addActions(
      {FitVideoToWindowAction, KeepVideoAspectAction, OriginalVideoSizeAction, FitWindowToVideoAction});
  ShowMenuItem->addSeparator();
  ShowMenuItem->addAction(LoudmeterShowAction);

  OptionMenuItem = addSubmenu(MainMenu.data(), "OptionMenuItem", OptionAction);
  PointerMenuItem = addSubmenu(OptionMenuItem, "PointerMenuItem", PointerAction);
  PointerMenuItem->addAction(PointerAutoConfigOnAction);
  PointerMenuItem->addSeparator();
  // The three shape submenus hang under the pointer menu, each headed by the action that
  // shapeGroup created for it.
  GeneralPointerMenuItem = addSubmenu(PointerMenuItem, "GeneralPointerMenuItem", GeneralPointerAction);
  GeneralPointerMenuItem->addActions({GeneralPointerNoneAction, GeneralPointerStandardAction,
                                      GeneralPointerArrowAction, GeneralPointerCircleAction,
                                      GeneralPointerRectangleAction, GeneralPointerTargetAction,
                                      GeneralPointerStarAction, GeneralPointerDetailAction});
  RaisePointerMenuItem = addSubmenu(PointerMenuItem, "RaisePointerMenuItem", RaisePointerAction);
  RaisePointerMenuItem->addActions(
      {RaisePointer1Action, RaisePointer2Action, RaisePointer3Action, RaisePointerDetailAction});
  LocusPointerMenuItem = addSubmenu(PointerMenuItem, "LocusPointerMenuItem", LocusPointerAction);
  LocusPointerMenuItem->addActions(
      {LocusPointer1Action, LocusPointer2Action, LocusPointer3Action, LocusPointerDetailAction});
  PointerMenuItem->addSeparator();
  PointerMenuItem->addAction(PointerSettingAction);
  MulticastMenuItem = addSubmenu(OptionMenuItem, "MulticastMenuItem", MulticastAction);
  MulticastMenuItem->addAction(MulticastSettingAction);
  MulticastMenuItem->addSeparator();
  MulticastMenuItem->addAction(ReceiveMonitorShowAction);

  // The Language and Help menus come after the Option menu.
  CreateLanguageAndHelpMenus();
}

void TMainDataModule::ReadIniFile() {
  // A cancelled dialog does nothing; a chosen file goes to the path overload, which history
  // entries also call.
  if (IniFileOpenDialog.Execute(&MainForm)) ReadIniFile(IniFileOpenDialog.FileName);
}

void TMainDataModule::WriteIniFile() {
  if (IniFileSaveDialog.Execute(&MainForm)) WriteIniFile(IniFileSaveDialog.FileName);
}

void TMainDataModule::ReadIniFile(const QString& path) {
  // The lambda reports failure by returning false to SettingsFileRun, which gets the read error
  // message, the unanswered-call handler and the not-applied setting; only a successful read adds
  // a history entry.
  SettingsFileRun(
      path, *MainForm.Language, MainForm.Language->DW_READINIFILEERROR, MainForm.UnansweredCall,
      [this](const QString& file) {
        // The path reaches the library as UTF-8.
        if (!PellamReadIniFile(file.toUtf8().constData())) return false;
        CommandHistory->addReadIniFile(file);
        return true;
      },
      &MainForm.NotAppliedSetting);
}

void TMainDataModule::WriteIniFile(const QString& path) {
  // Unlike reading, writing passes no not-applied setting.
  SettingsFileRun(path, *MainForm.Language, MainForm.Language->DW_WRITEINIFILEERROR, MainForm.UnansweredCall,
                  [this](const QString& file) {
                    if (!PellamWriteIniFile(file.toUtf8().constData())) return false;
                    CommandHistory->addWriteIniFile(file);
                    return true;
                  });
}
