// The sender panel's main form: the data module's menu and a status bar of
// two panels that shows once a second whether the remote sender transmits,
// what it transmits, whether its media graph failed, and whether it
// answers at all. It owns the program flow: the start of the proxy
// library, the creation of every other window, the language object, the UI
// callback, its registry values ("Language", "LoudmeterDisplayTime" of
// "SenderRemote"), and the orderly stop.
//
// The proxy raises "InvokeSucceeded" and "InvokeFailed" inside every
// remote call, on the GUI thread (the program makes every call there); the
// form only notes the outcome (NoResponse, the menus to read again) and
// never calls the proxy from the callback.
//
// GUI thread only.
#pragma once

#include <QMainWindow>
#include <QPixmap>

#include <array>
#include <memory>

#include "TLoudmeterForm.h"
#include "answer_watch.h"

class OrrinLanguage;
class QLabel;
class QStatusBar;

class TSenderMainForm : public QMainWindow {
 public:
  // OrrinInitialize, then the form with every window of the program; null
  // (after OrrinShutdown, no window made, no registry value read) when the
  // proxy could not open its channel. `programPath` names the program whose
  // language files are read (the running one when empty).
  static std::unique_ptr<TSenderMainForm> create(const QString& programPath = {});
  // The program's 64 x 64 icon.
  static QPixmap ProgramIcon();
  // FormClose when the form was not closed, then FormDestroy (OrrinShutdown).
  ~TSenderMainForm() override;
  TSenderMainForm(const TSenderMainForm&) = delete;
  TSenderMainForm& operator=(const TSenderMainForm&) = delete;

  // The UI callback registered with the proxy (user: the form).
  static int UICallback(const char* event, intptr_t datum, void* user);
  int HandleUIEvent(const char* event, intptr_t datum = 0);
  // The volume window's level getter.
  void LoudmeterGetVolume(int* levels, int evaluationTimeMs);
  // One tick of the status display (the data module's SenderTimer).
  void ShowStatus();
  // Whether the sender sends audio: its switch is on and an audio source is
  // selected (asked up to the first unanswered call, a lost reply asked
  // again until `until`).
  bool SendsAudio(platform::gui::AnswerWatch::Clock::time_point until);
  // A failure the sender counted while its graph holds, to the error window.
  void ShowMendedFailure(platform::gui::AnswerWatch::Clock::time_point until);
  // Shows the error window (Ctrl+E).
  void ShowErrorWindow();

  QString statusText(int panel) const;

  std::unique_ptr<OrrinLanguage> Language;
  bool NoResponse = false;  // the last remote call got no reply
  platform::gui::AnswerWatch Answers;  // whether the sender answers, from each call's outcome
  QString UnansweredCall;   // the name of the last remote call that got no reply
  QString NotAppliedSetting;  // the first setting of a settings file the sender did not take
  QStatusBar* StatusBar;
  QLabel* StatusPanels[2];

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  explicit TSenderMainForm(const QString& programPath);
  void FormCreate(const QString& programPath);
  void FormClose();
  // The main form and every window it made, in the order it made them.
  std::array<QWidget*, 9> Windows();
  // Widens the status panels to the longest texts of the current language.
  void FitStatusPanels();
  // After a call of the status tick: true when it went unanswered (the tick
  // ends there, the rest as it was), and then the status bar says so once
  // the sender is gone.
  bool Unanswered();

  bool _closed = false;  // FormClose ran
  int _failuresHeard = -1;  // the sender's failure count last answered; -1 none yet
  static constexpr std::array<int, 2> kSilence{TLoudmeterForm::kSilence, TLoudmeterForm::kSilence};
  std::array<int, 2> _volume{kSilence};  // the last levels answered
};
