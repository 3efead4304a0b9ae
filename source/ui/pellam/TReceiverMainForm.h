// The main form of the receiver programs, and with it the program flow:
// start and stop of the linked library, its UI events, the volume
// window's level getter, the programs' own registry values and the status
// tick. Pellampanel's form is only a menu and a status bar; Pellamdesk's
// holds the video panel the engine renders into above its status bar.
//
// The form owns every other window of the program (created by FormCreate,
// freed by FormClose) and, for the whole life of the library, the status
// timer and the port that hands engine events to the GUI thread, which
// engine threads may reach until Shutdown has returned.
//
// Pellamdesk asks the engine for its status ticks and the volume window's
// levels off the GUI thread (ReceiverTick, VolumeTick): a tick that finds the last one still waiting for the
// engine says "Engine busy" instead. Pellampanel asks on the GUI thread,
// where its proxy reports each call's outcome.
//
// Threads: GUI thread, except HandleUIEvent in Pellamdesk, which the
// engine calls on the thread doing the work (the status tick's own
// included); it then only pauses or resumes the status timer (atomic) or
// delivers to the GUI thread.
#pragma once

#include <QMainWindow>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "TLoudmeterForm.h"
#include "answer_watch.h"
#include "engine_event_port.h"
#include "engine_tick.h"
#include "status_timer.h"

class QLabel;
class PellamLanguage;
class TErrorMessageForm;
class TMainDataModule;
class TMulticastSettingForm;
class TPointerSettingForm;
class TReceiveMonitorForm;
class TVersionInfoForm;
namespace platform::gui {
class NativeVideoPanel;
}

class TReceiverMainForm : public QMainWindow {
 public:
  // Starts the linked library and builds the program's windows; null when
  // the library does not start (the program then ends, nothing written).
  // `programPath` names the program for its language files (default: the
  // running program).
  static std::unique_ptr<TReceiverMainForm> create(const QString& programPath = {});
  // FormClose when it has not run, then the library's Shutdown (FormDestroy).
  ~TReceiverMainForm() override;

  // The linked library's UI events (any thread in Pellamdesk); returns 0.
  int HandleUIEvent(const char* event, std::intptr_t datum);
  // Keeps the first setting a settings file read reports as not taken.
  void NoteNotApplied(std::intptr_t datum);
  // The status tick (the data module's ReceiverTimer): asks the engine
  // through ReceiverTick, and shows the answer when it comes.
  void ReceiverTimerTimer();
  // The status bar says a tick found the engine busy (Pellamdesk).
  void ShowEngineBusy();
  // The volume window's level getter: levels[0] left, levels[1] right (in
  // Pellamdesk those of the last answer).
  void LoudmeterGetVolume(int* levels, int evaluationTimeMs);

  QString StatusText(int panel) const;

  QLabel* StatusPanel0;  // reception state, 200 pixels
  QLabel* StatusPanel1;  // configuration failure, 140 pixels
  platform::gui::NativeVideoPanel* VideoRenderPanel = nullptr;  // Pellamdesk only

  std::unique_ptr<PellamLanguage> Language;
  bool Resizing = false;    // while VideoRenderPanelResize runs
  bool Growing = false;     // while FitToTexts grows the windows
  bool NoResponse = false;  // Pellampanel: the last remote call went unanswered
  QString UnansweredCall;   // Pellampanel: the name of the last remote call that went unanswered
  QString NotAppliedSetting;  // the first setting of a settings file the engine did not take
  // In Pellampanel, after a remote call: whether a walk of calls stops
  // here, the call unanswered or the program ending (a signal came: its
  // end runs once the GUI thread is back).
  bool StopAsking() const;
  // In Pellampanel, after an unanswered call: whether the engine is gone
  // (nothing answered for a while, Answers), so that what the panel shows
  // of it reads as an unanswered engine gives; a lost reply alone changes
  // nothing shown.
  bool EngineGone();
  // Pellampanel: whether the engine answers, from each call's outcome.
  platform::gui::AnswerWatch Answers;

  // The program's windows and data module, from FormCreate to FormClose.
  std::unique_ptr<TErrorMessageForm> ErrorMessageForm;
  std::unique_ptr<TMainDataModule> MainDataModule;
  std::unique_ptr<TPointerSettingForm> PointerSettingForm;
  std::unique_ptr<TMulticastSettingForm> MulticastSettingForm;
  std::unique_ptr<TReceiveMonitorForm> ReceiveMonitorForm;
  std::unique_ptr<TLoudmeterForm> LoudmeterForm;
  std::unique_ptr<TVersionInfoForm> VersionInfoForm;

  // The data module's status timer and the engine's event port, kept until
  // after Shutdown.
  platform::gui::StatusTimer ReceiverTimer{1000};
  platform::gui::EngineEventPort Events;
  // Where the status tick and the volume window ask the engine: off the
  // GUI thread in Pellamdesk.
  EngineTick ReceiverTick;
  EngineTick VolumeTick;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;     // FormClose
  void keyReleaseEvent(QKeyEvent* event) override;  // FormKeyUp

 private:
  TReceiverMainForm();
  bool FormCreate(const QString& programPath);
  void FormClose();
  void VideoRenderPanelResize();
  // Pellampanel: the window holds just its menu and its status bar.
  void FitPanelToContent();
  // "ResizeForm": the client area fitted to the video and the status bar,
  // never narrower than the menu bar and the status bar need.
  void FitToVideo(unsigned width, unsigned height);
  // In Pellampanel, after a remote call: true when it went unanswered (the
  // tick ends there; the status bar says so once the engine is gone), or
  // when the program is ending.
  bool Unanswered();
  bool ModalWindowOpen() const;
  void SetStatusText(int panel, const QString& text);
  // Widens the status panels to the longest texts of the current language.
  void FitStatusPanels();
  // Fits the windows to the texts of the language just applied.
  void FitToTexts();
  std::array<QWidget*, 7> Windows();

  // What a status tick learns of the engine.
  struct ReceiverState {
    bool quit = false;
    bool answered = true;  // Pellampanel: no call went unanswered
    bool valid = false;
    bool senderData = false;
    bool started = false;
    std::array<bool, 3> streams{};  // video, audio, focus (asked while receiving)
    bool errorRead = false;
    int errorCount = 0;
    int errorCategory = 0;
    std::string errorText;
  };
  // Asks the engine; the error only when `readError` (a failure outlasted a tick).
  ReceiverState AskReceiverState(bool readError);
  void ShowReceiverState(const ReceiverState& state);

  bool _initialized = false;  // the library's Initialize succeeded
  bool _closed = false;       // FormClose has run
  bool _invalidSeen = false;  // the last tick found the engine invalid
  static constexpr std::array<int, 2> kSilence{TLoudmeterForm::kSilence, TLoudmeterForm::kSilence};
  std::array<int, 2> _volume{kSilence};  // the last levels answered
};
