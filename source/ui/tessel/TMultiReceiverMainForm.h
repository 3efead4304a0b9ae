// The main form of the multi-stream programs, and with it the program
// flow: start and stop of the linked library, the language's registry
// value, the library's UI events, the rules for adding and removing a
// stream and the status tick. Tesselpanel shows the remote engine's streams
// as a grid, one row each; Tesseldesk shows each stream in a video panel of
// its own inside a scroll box (panel i belongs to the engine's stream i).
//
// The form owns every other window of the program (created by FormCreate,
// freed by FormClose) and, for the whole life of the library, the status
// timer and the port that hands engine events to the GUI thread.
//
// The desk carries out the streams a remote control asks for (the engine's
// request queues) from its status tick on: removals first, then additions,
// in short slices with the window system's turn between two. Such a
// request that fails is told in the status bar and the error window, not
// by a message box each, so that a flood of them cannot hold the desk up.
// A stream the engine could not start takes its panel along, so panel i
// stays stream i's.
//
// Tesseldesk asks the engine for its status tick and its receive monitor
// off the GUI thread (MultiReceiverTick, ReceiveMonitorTick; the queued
// requests are taken on the GUI thread, each as it is carried out): a tick
// that finds the last one still waiting for the engine says "Engine busy"
// instead. Tesselpanel asks on the GUI thread, where its proxy reports
// each call's outcome; a turn of either tick asks the streams only for a
// limited time, the next going on where it stopped (TickWalk), so a desk
// that answers late holds the windows up no longer than that. Rows of the
// grid not read yet come in turns a moment apart.
//
// Threads: GUI thread, except HandleUIEvent in Tesseldesk, which the
// engine calls on the thread doing the work (the ticks' own included); off
// the GUI thread it only pauses or resumes the status timer (atomic) or
// delivers to the GUI thread.
#pragma once

#include <QMainWindow>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "answer_watch.h"
#include "engine_event_port.h"
#include "engine_tick.h"
#include "status_timer.h"
#include "tick_walk.h"

class QLabel;
class QTableWidget;
class TAddMediaForm;
class TErrorMessageForm;
class TMainDataModule;
class TMulticastSettingForm;
class TReceiveMonitorForm;
class TVersionInfoForm;
class TVideoSelectionForm;
class TesselLanguage;
class VideoPanel;
class VideoScrollBox;
class vzFlowLayout;

class TMultiReceiverMainForm : public QMainWindow {
 public:
  // How the add and remove rules tell a failure: a message box (the user's
  // own commands) or the status bar and the error window (queued requests).
  enum class Failure { Box, Report };
  // The error window's kind of a failed queued request.
  static constexpr int kRemoteRequestKind = 6;
  // At most this many requests of each queue are carried out per tick (what
  // the engine's queue holds); more wait for the next tick.
  static constexpr int kMaxRequestsPerTick = 64;
  // Requests are carried out in slices of about this long; the window
  // system has its turn between two (an add starts a stream's graph).
  static constexpr int kRequestSliceMs = 50;

  // Starts the linked library and builds the program's windows; null when
  // the library does not start (the program then ends, nothing written).
  // `programPath` names the program for its language files (default: the
  // running program).
  static std::unique_ptr<TMultiReceiverMainForm> create(const QString& programPath = {});
  // FormClose when it has not run, then the library's Shutdown (FormDestroy).
  ~TMultiReceiverMainForm() override;

  // The add rule: refuses what is no multicast group and an address listed
  // already (compared byte for byte), then adds (desk) or asks the remote
  // engine to add (panel: asked again while a lost reply leaves the desk's
  // list without it, then followed until the list shows it, SettleOutcomes).
  bool AddReceiver(const QString& address, Failure failure = Failure::Box);
  // The remove rule: removes (desk) or asks to remove (panel) stream `index`.
  bool RemoveReceiver(int index, Failure failure = Failure::Box);
  // Tesselpanel's removal of a stream the grid listed: asked for only when
  // the desk answers `address` at `index` just before (it then takes the
  // stream that check found, or refuses once it went), else a box says why
  // and the grid is read again; followed until the list shows it done
  // (SettleOutcomes). A refusal is a failure only while the list shows it.
  bool RemoveListedReceiver(int index, const QString& address);
  // How long a request the panel asked for may wait for the desk's tick.
  static constexpr std::chrono::seconds kRequestPending{10};
  // Tesselpanel: reads the desk's list for each add or removal the panel
  // asked for that it has not seen done (the desk queued it, or a lost reply
  // leaves that open): one whose stream shows (an add) or is gone (a
  // removal) went through, unsaid; one still not so once kRequestPending
  // passed (the desk restarted without it, or could not add it), or whose
  // desk is gone, is told failed in a box. The status tick calls it.
  void SettleOutcomes(std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());
  // The engine's streams, as many as it can hold: in Tesselpanel the count
  // is a reply, which a broken desk or any host on the group may forge.
  static int StreamCount();
  // The linked library's UI events (any thread in Tesseldesk); returns 0.
  int HandleUIEvent(const char* event, std::intptr_t datum);
  // The status tick (MultiReceiverTimer).
  void MultiReceiverTimerTimer();
  // Tesseldesk: whether a round of queued requests goes on after the tick.
  bool CarryingOutRequests() const { return _round.running; }

  // Tesseldesk's panels.
  VideoPanel* CreateVideoPanel(const QString& address);
  // The panel fitted to its stream's video (an index without panel: nothing).
  void ResizeVideoPanel(int index);
  // Every panel fitted, then laid out.
  void ResizeAllVideoPanels();
  // After a library call that may add streams: takes out the panels of
  // those the engine did not keep (adds that failed), which are the last.
  void TrimVideoPanels();
  // Scrolls panel `index` into view and selects it alone.
  void SelectVideoPanel(int index);
  void VideoPanelClick(VideoPanel* panel);
  void VideoRenderBaseScrollBoxClick();
  void VideoRenderBaseScrollBoxResize();
  // Tesselpanel's grid.
  void VideoStringGridClick(int row);

  QString StatusText() const;

  QLabel* StatusPanel0;                                // 300 pixels, wider for a longer text
  QTableWidget* VideoStringGrid = nullptr;             // Tesselpanel only
  VideoScrollBox* VideoRenderBaseScrollBox = nullptr;  // Tesseldesk only

  std::unique_ptr<TesselLanguage> Language;
  std::unique_ptr<vzFlowLayout> FlowLayout;  // Tesseldesk only
  bool NoResponse = false;                   // Tesselpanel: the last remote call went unanswered
  platform::gui::AnswerWatch Answers;        // Tesselpanel: whether the engine answers, from each call's outcome
  QString UnansweredCall;                    // Tesselpanel: the name of the last remote call that went unanswered
  QString NotAppliedSetting;                 // the first stream of a settings file not added

  // The program's windows and data module, from FormCreate to FormClose.
  std::unique_ptr<TErrorMessageForm> ErrorMessageForm;  // Tesseldesk only
  std::unique_ptr<TMainDataModule> MainDataModule;
  std::unique_ptr<TAddMediaForm> AddMediaForm;
  std::unique_ptr<TVideoSelectionForm> VideoSelectionForm;  // Tesseldesk only
  std::unique_ptr<TReceiveMonitorForm> ReceiveMonitorForm;
  std::unique_ptr<TMulticastSettingForm> MulticastSettingForm;
  std::unique_ptr<TVersionInfoForm> VersionInfoForm;

  // The data module's status timer and the engine's event port, kept until
  // after Shutdown.
  platform::gui::StatusTimer MultiReceiverTimer{1000};
  platform::gui::EngineEventPort Events;
  // Where the status tick (Tesseldesk) and the receive monitor ask the engine.
  EngineTick MultiReceiverTick;
  EngineTick ReceiveMonitorTick;
  // The status bar says a tick found the engine busy (Tesseldesk).
  void ShowEngineBusy();
  // In Tesselpanel, after an unanswered call: whether the engine is gone
  // (nothing answered for a while, Answers), so that what the panel shows
  // of it reads as an unanswered engine gives; a lost reply alone changes
  // nothing shown.
  bool EngineGone();

 protected:
  void closeEvent(QCloseEvent* event) override;     // FormClose
  void keyReleaseEvent(QKeyEvent* event) override;  // FormKeyUp, the grid's KeyUp
  void resizeEvent(QResizeEvent* event) override;   // FormResize (Tesselpanel)

 private:
  TMultiReceiverMainForm();
  bool FormCreate(const QString& programPath);
  void FormClose();
  // "AddMediaReceiver": a panel for the stream the engine is about to add.
  void AddMediaReceiverEvent(void* info);
  void RemoveMediaReceiverEvent(int index);
  void LayOut();
  // The status lines a panel may show in the current language.
  QStringList StatusLines() const;
  // Every panel fitted again to its video and the current language's lines, then laid out.
  void RefitVideoPanels();
  // Lays the panels out after their sizes changed: the window grows (never
  // shrinks) to show them whole, as far as the screen has room.
  void LayOutGrown();
#ifdef TESSEL_FLAT_PROXY
  // Asks the rows of a turn (AskRows), and the next turn soon where the
  // desk is gone or rows were not read yet.
  void PanelTick();
  // Asks the count and the rows of a turn (TickWalk); the others keep their
  // last values, and so do all after a lost reply.
  void AskRows();
  // The grid of an engine that answers nothing: one empty row.
  void ShowNoStreams();
  // Whether a row of the grid stands for a stream not read yet (a stream's
  // address is never empty).
  bool RowsUnread() const;
  // After a turn: the selection stays with the stream clicked where a row
  // read since the count changed shows it, and goes once every row was
  // read and none does.
  void FollowSelection();
  bool _streamsListed = false;  // the rows stand for the desk's streams
  std::vector<bool> _rowsRead;  // each row read since the desk's count last changed
  // Between two turns over rows not read yet: the windows' turn, not a second.
  static constexpr int kRowsSoonMs = 20;
  // Between two ticks that ask a gone desk.
  static constexpr int kGoneAskMs = 500;
  platform::gui::TickWalk _panelRows;  // where the next status tick goes on
#else
  // What a desk tick learns of the engine.
  struct StreamState {
    bool socketOpen = false;
    bool streaming = false;
    std::string caption;  // asked while streaming
    std::string address;
  };
  struct DeskState {
    bool quit = false;
    std::vector<StreamState> streams;
  };
  void DeskTick();
  // The quit flag, then each stream's state.
  static DeskState AskDeskState();
  void ShowDeskState(DeskState state);
  // Takes the queued requests and carries each out at once, removals
  // first, for one slice; the round goes on after the window system's turn.
  void CarryOutRequests();
#endif
  void Fail(int message, const QString& detail, Failure failure);
  // Tesselpanel: Fail for a call that went unanswered, naming it in a box;
  // nothing once the program is ending.
  void FailUnanswered(int message, const QString& detail, Failure failure);
  // In Tesselpanel, after a remote call: true when it went unanswered, and
  // then the status bar says so (the tick ends there), or when the program
  // is ending (a signal came: its end runs once the GUI thread is back).
  bool Unanswered();
  bool ModalWindowOpen() const;

  // Whether the desk lists `address` now; none when a reply to the reading
  // stayed lost (Tesselpanel) or an end is pending.
  std::optional<bool> Lists(const QString& address);
  // Tesselpanel: an add or removal asked for, until the desk's list shows
  // what became of it.
  struct Outcome {
    bool add;
    QString address;
    std::chrono::steady_clock::time_point until;  // still not so then: failed
  };
  enum class Verdict { Done, Failed, FailedUnanswered, Open };
  // What a status tick read of the desk's list: its count, and the
  // addresses of the rows it read.
  struct ListRead {
    bool counted = false;
    int count = 0;
    std::vector<std::optional<QString>> addresses;
  };
  ListRead _tickRead;
  // The desk's list as it stands, asking what `known` lacks; none when a
  // reply to the reading stayed lost or an end is pending.
  std::optional<std::vector<QString>> ReadList(const ListRead* known = nullptr);
  void SettleOutcomes(std::chrono::steady_clock::time_point now, const ListRead* known);
  // What `list` says of it.
  Verdict Judge(const Outcome& outcome, const std::optional<std::vector<QString>>& list,
                std::chrono::steady_clock::time_point now);
  // A failure is told in a box.
  void Tell(const Outcome& outcome, Verdict verdict);
  // Judges it now and keeps it while open: true once it went through.
  bool Settle(const Outcome& outcome);
  std::vector<Outcome> _outcomes;  // open ones, oldest first
  bool _initialized = false;  // the library's Initialize succeeded
  bool _closed = false;       // FormClose has run
  int _reportedFailures = 0;  // failed queued requests, for the error window
  // The round of queued requests a tick started.
  struct RequestRound {
    bool running = false;  // a slice is to follow
    int removals = 0;      // carried out (at most kMaxRequestsPerTick)
    int additions = 0;
    bool failed = false;
  } _round;
};
