// The receiver programs' data module: the main menu, the actions behind
// every command with their Execute and Update handlers, the monitor
// timers, the settings-file and colour dialogs and the command history.
// An action's Execute makes its calls into the linked library and, for
// most commands, records itself in the history; its Update reads the
// engine's state back into Checked, Enabled or the caption when its menu
// opens. Nothing here keeps engine state of its own.
//
// The actions of the pointer settings and multicast settings dialogs live
// in their lists here; each dialog gives them their handlers.
//
// GUI thread only.
#pragma once

#include <memory>

#include "program_data_module.h"

class QTimer;
class PellamCommandHistory;
class TReceiverMainForm;
namespace platform::gui {
class StatusTimer;
}

class TMainDataModule : public ProgramDataModule {
 public:
  // DataModuleCreate: actions, menus, dialogs, history; the status timer on.
  explicit TMainDataModule(TReceiverMainForm& mainForm);
  // DataModuleDestroy: the history, then the menus.
  ~TMainDataModule() override;

  TReceiverMainForm& MainForm;
  platform::gui::StatusTimer& ReceiverTimer;  // the main form's (it outlives the library)
  QTimer* ReceiveMonitorTimer;                // 500 ms while the receive monitor is open
  QTimer* MulticastSettingTimer;              // 500 ms while the multicast settings show
  ColorChooser ColorDialog;
  std::unique_ptr<PellamCommandHistory> CommandHistory;

  QMenu* OperationMenuItem;
  QMenu* ShowMenuItem;
  QMenu* OptionMenuItem;
  QMenu* PointerMenuItem;
  QMenu* GeneralPointerMenuItem;
  QMenu* RaisePointerMenuItem;
  QMenu* LocusPointerMenuItem;
  QMenu* MulticastMenuItem;
  QAction* OperationHistoryBeginMenuItem;
  QAction* OperationHistoryEndMenuItem;

  ActionList* OperationActionList;
  Action* OperationAction;
  Action* ReceiveOnOffAction;
  Action* PointerTransmissionOnAction;
  Action* RaiseOnAction;
  Action* DrawLocusOnAction;
  Action* ReadIniFileAction;
  Action* WriteIniFileAction;

  ActionList* ShowActionList;
  Action* ShowAction;
  Action* FitVideoToWindowAction;
  Action* KeepVideoAspectAction;
  Action* OriginalVideoSizeAction;
  Action* FitWindowToVideoAction;
  Action* LoudmeterShowAction;

  ActionList* OptionActionList;
  Action* OptionAction;
  Action* PointerAction;
  Action* PointerAutoConfigOnAction;
  Action* GeneralPointerAction;
  Action* GeneralPointerNoneAction;
  Action* GeneralPointerStandardAction;
  Action* GeneralPointerArrowAction;
  Action* GeneralPointerCircleAction;
  Action* GeneralPointerRectangleAction;
  Action* GeneralPointerTargetAction;
  Action* GeneralPointerStarAction;
  Action* GeneralPointerDetailAction;
  Action* RaisePointerAction;
  Action* RaisePointer1Action;
  Action* RaisePointer2Action;
  Action* RaisePointer3Action;
  Action* RaisePointerDetailAction;
  Action* LocusPointerAction;
  Action* LocusPointer1Action;
  Action* LocusPointer2Action;
  Action* LocusPointer3Action;
  Action* LocusPointerDetailAction;
  Action* PointerSettingAction;
  Action* MulticastAction;
  Action* MulticastSettingAction;
  Action* ReceiveMonitorShowAction;

  // Handlers given by the pointer settings dialog.
  ActionList* PointerSettingActionList;
  Action* PointerCoordinateDesktopWindowAction;
  Action* PointerCoordinateVideoWindowAction;
  Action* PointerColorChooseAction;

  // Handlers given by the multicast settings dialog.
  ActionList* MulticastSettingActionList;
  Action* SynchronizeSenderAddressOnAction;
  Action* CreateIPv6AddressAction;
  Action* CreateIPv4AddressAction;
  Action* AddressUpdateAction;
  Action* TTLUpdateAction;
  Action* AddRejectionAddressAction;
  Action* RemoveRejectionAddressAction;

 public:
  // A settings file read or written, from its dialog or a history entry: a
  // history entry once done, else the error box.
  void ReadIniFile(const QString& path);
  void WriteIniFile(const QString& path);

 private:
  void CreateOperationActions();
  void CreateShowActions();
  void CreateOptionActions();
  void CreateMenus();
  // Settings file read or written through a dialog.
  void ReadIniFile();
  void WriteIniFile();
};
