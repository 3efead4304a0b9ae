// The multi-stream programs' data module: the main menu, the actions
// behind every command with their Execute and Update handlers, the
// settings-file dialogs, the receive monitor's timer and the selected
// stream. An action's Execute makes its calls into the linked library; its
// Update reads the engine's state back into Checked or Enabled when its
// menu opens or its dialog shows. Nothing here keeps engine state.
//
// The actions of the add dialog and of the multicast settings dialog live
// in their lists here; each dialog binds its buttons to them.
//
// GUI thread only.
#pragma once

#include <QString>

#include <array>
#include <vector>

#include "program_data_module.h"
#include "tick_walk.h"

class QTimer;
class TMultiReceiverMainForm;
namespace platform::gui {
class StatusTimer;
}

class TMainDataModule : public ProgramDataModule {
 public:
  // DataModuleCreate: actions, menus and dialogs; the status timer on.
  explicit TMainDataModule(TMultiReceiverMainForm& mainForm);
  // DataModuleDestroy: the status timer off, the menus freed.
  ~TMainDataModule() override;

  // The receive monitor's tick: the selected stream's figures and the
  // totals of every streaming one (in Tesselpanel of each stream's figures
  // last answered: a turn asks the streams for a limited time, and stops at
  // a lost reply; all are 0 once the engine is gone).
  void ReceiveMonitorTimerTimer();
  // The delete command (action and Delete key): asks, then removes the
  // selected stream (Tesselpanel: only while the desk still lists it at its
  // index); the selection is cleared whatever the removal gives.
  void DeleteSelectedReceiver();

  TMultiReceiverMainForm& MainForm;
  // The stream selected in the grid or among the panels; -1: none. The
  // desk moves it with its panel when an earlier stream is removed.
  int SelectedIndex = -1;
  // Tesselpanel: the address the grid showed in the selected row when it
  // was clicked, which the delete command removes or nothing.
  QString SelectedAddress;
  platform::gui::StatusTimer& MultiReceiverTimer;  // the main form's (it outlives the library)
  QTimer* ReceiveMonitorTimer;                     // 500 ms while the receive monitor shows

  QMenu* FileMenuItem;
  QMenu* ShowMenuItem;
  QMenu* MulticastMenuItem;
  // The item of the video selection command: its caption is its own (the
  // action's stays), its state the action's.
  QAction* ShowVideoSelectionPanel;

  ActionList* FileActionList;
  Action* FileAction;
  Action* ReadIniFileAction;
  Action* WriteIniFileAction;

  ActionList* MulticastActionList;
  Action* MulticastAction;
  Action* MulticastAddMediaAction;
  Action* MulticastDeleteMediaAction;
  Action* MulticastShowReceiveMonitorAction;
  Action* MulticastRemoteSettingAction;
  Action* AddMediaOKAction;
  Action* AddMediaCancelAction;

  ActionList* ShowActionList;
  Action* ShowAction;
  Action* ShowVideoSelectionPanelAction;
  Action* ShowOriginalVideoSizeAction;
  Action* ShowMinVideoSizeAction;

  ActionList* MulticastSettingActionList;
  Action* CreateIPv6AddressAction;
  Action* CreateIPv4AddressAction;
  Action* AddressUpdateAction;
  Action* TTLUpdateAction;

 private:
  void CreateFileActions();
  void CreateMulticastActions();
  void CreateShowActions();
  void CreateMenus();
  void ReadIniFile();
  void WriteIniFile();
  // In Tesselpanel, after a remote call: true when it went unanswered, or
  // when the program is ending (a signal came).
  bool Unanswered() const;

  // The receive monitor's walk over the streams, each one's last figures
  // towards the totals (zeros while it does not receive) and the selected
  // stream's last figures; the monitor's query only (ReceiveMonitorTick,
  // one at a time).
  platform::gui::TickWalk _monitorStreams;
  std::vector<std::array<int, 4>> _streamFigures;
  std::array<int, 5> _selectedFigures{};
};
