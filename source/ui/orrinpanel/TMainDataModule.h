// The sender panel's data module: everything of the program that is not a
// window. It holds the main menu, every action of the program (menu
// commands and the commands of the dialogs' buttons and check boxes), the
// status, monitor and detection timers, the four file dialogs, the recent
// clip, sound-file and caption lists, the encoder index lists and the
// command history.
//
// Every action follows one rule: Execute makes the remote change (a toggle
// first reads the current value) and then, where it has a history kind,
// adds a command-history entry; Update reads the engine into Enabled,
// Checked or Caption. Updates run when a menu is about to open (each is a
// remote call), never on idle; a group of exclusive choices is updated as
// a whole by its first action. A menu that lists engine state rebuilds its
// items from the Execute of its own action, which runs each time it opens:
// source and encoder lists are read whole at every opening, so that a menu
// shows the sender's list as it stands however it changed (another sender
// answering, the sender started again), and rebuilt where that differs from
// the items or where marked dirty (at start, after any "InvokeFailed", and
// for encoders after a change of EncoderShowControl); otherwise opening only
// moves the check marks. A menu open meanwhile stays as it opened.
//
// Generated items live between two hidden marker items; every walk over
// them stays between the markers, whatever the engine reports meanwhile.
//
// GUI thread only. The module is made by the main form after the error
// window and before every other window, and freed by the main form's close.
#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

#include "action.h"
#include "menu_span.h"
#include "status_timer.h"
#include "tick_walk.h"

class OrrinCommandHistory;
class QFileDialog;
class QMenu;
class QMenuBar;
class QTimer;

class TMainDataModule : public QObject {
 public:
  using Action = platform::gui::Action;
  using ActionList = platform::gui::ActionList;
  using MenuSpan = platform::gui::MenuSpan;

  enum EncoderShowControlEnum { Recommend = 0, Require = 1, All = 2 };
  // Entries of each recent list.
  static constexpr int kRecentCapacity = 10;

  // DataModuleCreate: reads the engine's lists and this machine's registry
  // values, builds the generated menus, enables the status timer.
  TMainDataModule();
  // DataModuleDestroy: writes the registry values back.
  ~TMainDataModule() override;
  TMainDataModule(const TMainDataModule&) = delete;
  TMainDataModule& operator=(const TMainDataModule&) = delete;

  // The action of that name in any list, or null.
  Action* findAction(const QString& name) const;

  // A file dialog's filters from the language texts' form ("name|*.a;*.b|...").
  static QStringList FileDialogFilters(const QString& filter);

  // Rates of the all-streams presets, bit/s.
  static const std::array<int, 7> kTransmissionRates;

  // --- Actions -----------------------------------------------------------
  ActionList* OperationActionList;
  Action* OperationAction;
  Action* TransmissionOnOffAction;
  Action* ReadIniFileAction;
  Action* WriteIniFileAction;
  Action* ExitRemoteAction;
  Action* ExitAction;

  ActionList* ShowActionList;
  Action* ShowAction;
  std::array<Action*, 4> FocusDisplayActions;  // None, PartialZoom, Bulgelens, ImageCompound
  Action* FocusDisplaySettingAction;
  Action* FitVideoToWindowAction;
  Action* KeepVideoAspectAction;
  Action* OriginalVideoSizeAction;
  Action* FitWindowToVideoAction;
  Action* LoudmeterShowAction;

  ActionList* OptionActionList;
  Action* OptionAction;
  Action* ResolutionAction;
  std::array<Action*, 17> ResolutionActions;  // by VideoResolutionEnum
  Action* MulticastAction;
  Action* VideoTransmissionOnAction;
  Action* AudioTransmissionOnAction;
  Action* FocusTransmissionOnAction;
  Action* TransmissionRateAction;
  std::array<Action*, 7> TransmissionRateActions;  // by kTransmissionRates
  Action* TransmissionCountAction;
  std::array<Action*, 4> TransmissionCountActions;  // counts 1 to 4
  Action* MulticastSettingAction;
  Action* TransmissionMonitorShowAction;
  Action* SourceAction;
  Action* VideoSourceAction;
  Action* VideoClipInsertAction;
  Action* AudioSourceAction;
  Action* SoundFileInsertAction;
  Action* CaptionSettingAction;
  Action* SourceSettingAction;
  Action* EncoderAction;
  Action* VideoEncoderAction;
  Action* AudioEncoderAction;
  Action* RecommendEncoderShowAction;
  Action* RequireEncoderShowAction;
  Action* AllEncoderShowAction;

  ActionList* LanguageActionList;
  Action* LanguageAction;
  ActionList* HelpActionList;
  Action* HelpAction;
  Action* VersionInfoAction;

  // Bound to the dialogs' controls.
  ActionList* FocusDisplaySettingActionList;
  Action* ShowFocusFrameAction;
  Action* FocusCoordinateDesktopWindowAction;
  Action* FocusCoordinateVideoWindowAction;
  ActionList* MulticastSettingActionList;
  Action* CreateIPv6AddressAction;
  Action* CreateIPv4AddressAction;
  Action* AddressUpdateAction;
  Action* TTLUpdateAction;
  Action* PacketSizeUpdateAction;
  ActionList* SourceSettingActionList;
  Action* VideoSourcePropertyAction;
  Action* AudioSourcePropertyAction;
  Action* DirectVideoModeAction;
  Action* DVInterleavedModeAction;
  ActionList* CaptionSettingActionList;
  Action* CaptionSettingOKAction;
  Action* CaptionSettingCancelAction;
  Action* CaptionOffAction;
  ActionList* VersionInfoActionList;
  Action* VersionInfoOKAction;

  // --- Menus (the main form shows MainMenu; the module frees it) ---------
  QPointer<QMenuBar> MainMenu;
  QMenu* OperationMenuItem;
  QMenu* ShowMenuItem;
  QMenu* OptionMenuItem;
  QMenu* ResolutionMenuItem;
  QMenu* MulticastMenuItem;
  QMenu* TransmissionRateMenuItem;
  QMenu* TransmissionCountMenuItem;
  QMenu* SourceMenuItem;
  QMenu* VideoSourceMenuItem;
  QMenu* AudioSourceMenuItem;
  QMenu* EncoderMenuItem;
  QMenu* VideoEncoderMenuItem;
  QMenu* AudioEncoderMenuItem;
  QMenu* LanguageMenuItem;
  QMenu* HelpMenuItem;

  // The generated items, each between its two markers.
  std::unique_ptr<MenuSpan> OperationHistoryItems;
  std::unique_ptr<MenuSpan> VideoSourceItems;
  std::unique_ptr<MenuSpan> VideoClipHistoryItems;
  std::unique_ptr<MenuSpan> AudioSourceItems;
  std::unique_ptr<MenuSpan> SoundFileHistoryItems;
  std::unique_ptr<MenuSpan> CaptionHistoryItems;
  std::unique_ptr<MenuSpan> VideoEncoderItems;
  std::unique_ptr<MenuSpan> AudioEncoderItems;

  // --- Timers and file dialogs ------------------------------------------
  platform::gui::StatusTimer SenderTimer{1000};  // the main form's status display
  QTimer* TransmissionMonitorTimer;              // 500 ms, while the monitor shows
  QTimer* MulticastDetectionTimer;               // 1000 ms, while the multicast dialog shows
  std::unique_ptr<QFileDialog> IniFileOpenDialog;
  std::unique_ptr<QFileDialog> IniFileSaveDialog;
  std::unique_ptr<QFileDialog> VideoClipOpenDialog;
  std::unique_ptr<QFileDialog> SoundFileOpenDialog;

  // --- State ---------------------------------------------------------------
  QStringList VideoClipHistory;  // newest first, at most kRecentCapacity
  QStringList SoundFileHistory;
  QStringList CaptionHistory;
  std::vector<int> VideoEncoderIndexes;  // engine index of each encoder item, in menu order
  std::vector<int> AudioEncoderIndexes;
  std::unique_ptr<OrrinCommandHistory> CommandHistory;
  bool VideoSourceMenuDirty = true;
  bool AudioSourceMenuDirty = true;
  bool VideoEncoderMenuDirty = true;
  bool AudioEncoderMenuDirty = true;
  EncoderShowControlEnum EncoderShowControl = Require;

  // Marks the four engine-list menus for reading again ("InvokeFailed").
  void SetAllMenusDirty();

  // A settings file read or written, from its dialog or a history entry:
  // the menus' checks and a history entry once done, else the error box.
  void ReadIniFile(const QString& path);
  void WriteIniFile(const QString& path);

  // --- Resolution and multicast menus ------------------------------------
  void SetAllMaxTransmissionRates(int bitsPerSecond);
  void UpdateTransmissionRateChecks();

  // --- Source and encoder menus ------------------------------------------
  void UpdateVideoSourceMenu();
  void UpdateAudioSourceMenu();
  void CheckVideoSourceMenu();
  void CheckAudioSourceMenu();
  void VideoSourceMenuItemClick(QAction* item);
  void AudioSourceMenuItemClick(QAction* item);
  void UpdateVideoEncoderMenu();
  void UpdateAudioEncoderMenu();
  void CheckVideoEncoderMenu();
  void CheckAudioEncoderMenu();
  void VideoEncoderMenuItemClick(QAction* item);
  void AudioEncoderMenuItemClick(QAction* item);
  // The four checks, after a settings file changed the engine.
  void CheckAllSourceAndEncoderMenus();
  // A history entry of `kind` (a source or encoder list's) selecting engine
  // entry `index`: only while the sender still lists the entry's `caption`
  // there (stillListed), confirmed (selectConfirmed). Whether the sender
  // shows it selected.
  bool SelectHistoryEntry(int kind, int index, const QString& caption);

  void UpdateVideoClipHistoryMenu();
  void UpdateSoundFileHistoryMenu();
  void UpdateCaptionHistoryMenu();
  void VideoClipHistoryMenuItemClick(QAction* item);
  void SoundFileHistoryMenuItemClick(QAction* item);
  void CaptionHistoryMenuItemClick(QAction* item);

  // Plays a file on the sender; an error box when it cannot.
  void PlayVideoClip(const QString& path);
  void PlaySoundFile(const QString& path);
  // Sets the caption and its switch (the caption dialog's off box) and
  // puts the text first in the caption list.
  void ApplyCaption(const QString& text);

  // Puts `text` first: an equal entry (letter case aside) moves up with the
  // new spelling; a new one drops the oldest beyond kRecentCapacity.
  static void InsertRecent(QStringList& list, const QString& text);

  // --- Timer handlers -------------------------------------------------------
  void SenderTimerTimer();
  void TransmissionMonitorTimerTimer();
  void MulticastDetectionTimerTimer();

 private:
  // The flat entries of one of the engine's lists.
  struct EngineList {
    int (*count)();
    int (*selected)();
    void (*select)(int);
    const char* (*name)(int);
    int (*priority)(int);  // encoders only
  };
  static const EngineList kVideoSources, kAudioSources, kVideoEncoders, kAudioEncoders;

  void createOperationActions();
  void createShowActions();
  void createOptionActions();
  void createSourceActions();
  void createEncoderActions();
  void createDialogActions();
  void buildMainMenu();
  void createFileDialogs();

  void updateSourceMenu(const EngineList& list, MenuSpan& items, bool& dirty, void (TMainDataModule::*click)(QAction*));
  void checkSourceMenu(const EngineList& list, MenuSpan& items);
  // The clicked item's engine index once selected (selectConfirmed), after
  // moving the check mark; -1 when it is not among the engine's entries or
  // no longer its entry there (stillListed), or was not selected.
  int clickSourceItem(const EngineList& list, MenuSpan& items, QAction* item, bool& dirty,
                      void (TMainDataModule::*update)());
  void updateEncoderMenu(const EngineList& list, MenuSpan& items, std::vector<int>& indexes, bool& dirty,
                         void (TMainDataModule::*click)(QAction*));
  void checkEncoderMenu(const EngineList& list, MenuSpan& items, const std::vector<int>& indexes);
  int clickEncoderItem(const EngineList& list, MenuSpan& items, const std::vector<int>& indexes, QAction* item,
                       bool& dirty, void (TMainDataModule::*update)());
  // A choice goes to the engine by index: whether the engine answers at
  // `index` now the name its item or history entry shows as `caption`. A
  // lost reply: false and a box saying there is no response. Another name:
  // false, the menu read again at once (`update` with `dirty` set) and a
  // box saying the list changed.
  bool stillListed(const EngineList& list, int index, const QString& caption, bool& dirty,
                   void (TMainDataModule::*update)());
  // Selects engine entry `index` of `list` (a one-way call nothing
  // confirms) and reads the selection back until the sender shows it,
  // selecting again while it answers another; a box when it still shows
  // another, none while its answers are lost. Whether it shows it.
  bool selectConfirmed(const EngineList& list, int index);
  // The box of a reply lost however often asked (none while ending).
  static void noResponse();
  // A choice refused: the menu read again at once, then the box.
  void listChanged(bool& dirty, void (TMainDataModule::*update)());
  void updateHistoryMenu(const QStringList& list, MenuSpan& items, void (TMainDataModule::*click)(QAction*));
  // The clicked item's entry in `list`, or -1.
  static int historyEntryOf(const QStringList& list, const MenuSpan& items, QAction* item);
  void setEncoderShowControl(EncoderShowControlEnum value, Action& sender);

  void readRecentLists();
  void writeRecentLists() const;

  // Shows `dialog`; the chosen file, or empty when cancelled.
  static QString chooseFile(QFileDialog& dialog);
  // What a remote procedure left to say: the remote call that went
  // unanswered, the setting the sender did not take, the errno its failure
  // left.
  struct Unfinished {
    QString call;
    QString setting;
    int error;  // 0: none
  };
  // The message, and the setting not taken or else the remote call that went
  // unanswered, or else, after a failed save (DW_WRITEINIFILEERROR), the
  // cause its errno names (saveCause), when there is one.
  static void showError(int messageIndex, const Unfinished& unfinished = {});
  // A settings-file procedure on `path`, and what it left unfinished.
  static bool settingsFileDone(bool (*procedure)(const char*), const QString& path, Unfinished& unfinished);

  std::vector<ActionList*> _lists;  // every list, for findAction
  // Where the transmission monitor's next turn goes on (it stops at a lost reply).
  platform::gui::TickWalk _monitorFigures{platform::gui::TickWalk::kWhole};
};
