#include "TReceiverMainForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>

#include <algorithm>
#include <array>
#include <functional>
#include <string_view>
#include <utility>

#include "PellamLanguage.h"
#include "TErrorMessageForm.h"
#include "TLoudmeterForm.h"
#include "TMainDataModule.h"
#include "TMulticastSettingForm.h"
#include "TPointerSettingForm.h"
#include "TReceiveMonitorForm.h"
#include "TVersionInfoForm.h"
#include "gui_program.h"
#include "native_video_panel.h"
#include "pellam_build.h"
#include "pellam_flat_replies.h"
#include "plain_label.h"
#include "qt_message_box.h"
#include "signal_end.h"
#include "tick_walk.h"

namespace {

// The display times as "LoudmeterDisplayTime" stores them, by index.
constexpr const char* kDisplayTimes[] = {"60s", "20s", "10s", "5s", "2s", "1s"};
constexpr int kDefaultDisplayTime = 3;

// The UI callback registered with the library: the main form is the user pointer.
int UICallback(const char* event, std::intptr_t datum, void* user) {
  if (user != nullptr) static_cast<TReceiverMainForm*>(user)->HandleUIEvent(event, datum);
  return 0;
}

QString readRegistry(const char* key, const QString& defaultValue) {
  char value[VZ_FLAT_REGISTRY_VALUE_SIZE] = "";
  PellamReadRegistry(kPellamGuiSection, key, defaultValue.toUtf8().constData(), value);
  value[sizeof value - 1] = '\0';
  return QString::fromUtf8(value);
}

void writeRegistry(const char* key, const QString& value) {
  PellamWriteRegistry(kPellamGuiSection, key, value.toUtf8().constData());
}

int displayTimeIndexOf(const QString& text) {
  for (int i = 0; i < static_cast<int>(std::size(kDisplayTimes)); ++i)
    if (text.compare(kDisplayTimes[i], Qt::CaseInsensitive) == 0) return i;
  return kDefaultDisplayTime;
}

QString displayTimeTextOf(int index) {
  return index >= 0 && index < static_cast<int>(std::size(kDisplayTimes)) ? kDisplayTimes[index]
                                                                          : kDisplayTimes[kDefaultDisplayTime];
}

// The desk's video panel, which reports its resizes.
class VideoPanel : public platform::gui::NativeVideoPanel {
 public:
  explicit VideoPanel(QWidget* parent, std::function<void()> onResize)
      : NativeVideoPanel(parent), _onResize(std::move(onResize)) {}

 protected:
  void resizeEvent(QResizeEvent* event) override {
    NativeVideoPanel::resizeEvent(event);
    _onResize();
  }

 private:
  std::function<void()> _onResize;
};

// A status bar panel of a given width, or as wide as the longest text it
// shows in the current language; clipped where the window is narrower (a
// window fitted to a small video).
class StatusPanel : public PlainLabel {
 public:
  StatusPanel(QWidget* parent, int width) : PlainLabel(parent), _design(width), _width(width) {
    setMaximumWidth(width);
  }
  QSize sizeHint() const override { return {_width, PlainLabel::sizeHint().height()}; }
  QSize minimumSizeHint() const override { return {0, PlainLabel::minimumSizeHint().height()}; }
  void holdTexts(const QStringList& texts) {
    _width = std::max(_design, WidthForTexts(this, texts));
    setMaximumWidth(_width);
    updateGeometry();
  }

 private:
  int _design;
  int _width;
};

StatusPanel* addPanel(QStatusBar* bar, const char* name, int width) {
  auto* panel = new StatusPanel(bar, width);
  panel->setObjectName(name);
  bar->addWidget(panel);
  return panel;
}

}  // namespace

TReceiverMainForm::TReceiverMainForm()
    : Answers([] { PellamGetValid(); }, &pellam_flat::waitsForReply),
      ReceiverTick([this] { ShowEngineBusy(); }, kPellamPanel ? EngineTick::Mode::Inline : EngineTick::Mode::OffThread),
      VolumeTick([this] { ShowEngineBusy(); }, kPellamPanel ? EngineTick::Mode::Inline : EngineTick::Mode::OffThread) {
  setObjectName("ReceiverMainForm");
  setAttribute(Qt::WA_QuitOnClose, false);
  auto* statusBar = new QStatusBar(this);
  statusBar->setObjectName("StatusBar");
  statusBar->setSizeGripEnabled(!kPellamPanel);
  StatusPanel0 = addPanel(statusBar, "StatusPanel0", 200);
  StatusPanel1 = addPanel(statusBar, "StatusPanel1", 140);
  setStatusBar(statusBar);
  ReceiverTimer.setOnTick([this] { ReceiverTimerTimer(); });

  if constexpr (kPellamPanel) {
    // Only the menu and the status bar, at a fixed size.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    auto* client = new QWidget(this);
    client->setFixedHeight(0);
    setCentralWidget(client);
  } else {
    VideoRenderPanel = new VideoPanel(this, [this] { VideoRenderPanelResize(); });
    VideoRenderPanel->setObjectName("VideoRenderPanel");
    VideoRenderPanel->setColor(QColor(0, 0, 128));
    setCentralWidget(VideoRenderPanel);
    resize(366, 344);
  }
}

std::unique_ptr<TReceiverMainForm> TReceiverMainForm::create(const QString& programPath) {
  std::unique_ptr<TReceiverMainForm> form(new TReceiverMainForm);
  if (!form->FormCreate(programPath)) return nullptr;
  return form;
}

bool TReceiverMainForm::FormCreate(const QString& programPath) {
  // A box the engine's start raises speaks the language stored at the last Exit.
  platform::gui::setMessageBoxLanguage(readRegistry("Language", kFirstLanguage));
  // The engine's video window lives in the panel's native window, which
  // therefore exists before the engine starts.
#ifdef PELLAM_FLAT_PROXY
  _initialized = PellamInitialize();
#else
  _initialized = PellamInitialize(VideoRenderPanel->nativeId());
#endif
  if (!_initialized) return false;

  ErrorMessageForm = std::make_unique<TErrorMessageForm>();
  MainDataModule = std::make_unique<TMainDataModule>(*this);
  setMenuBar(MainDataModule->MainMenu);
  PointerSettingForm = std::make_unique<TPointerSettingForm>(*MainDataModule);
  MulticastSettingForm = std::make_unique<TMulticastSettingForm>(*MainDataModule);
  ReceiveMonitorForm = std::make_unique<TReceiveMonitorForm>(*MainDataModule);
  LoudmeterForm = std::make_unique<TLoudmeterForm>();
  VersionInfoForm = std::make_unique<TVersionInfoForm>(TVersionInfoForm::Design{
      kPellamPanel ? "ReceiverRemoteIconImage" : "ReceiverIconImage",
      kPellamPanel ? "ReceiverRemoteIconBorderPanel" : "ReceiverIconBorderPanel",
      drawProgramIcon(QColor(0, 128, 64), 'R')});
  platform::gui::bindButton(VersionInfoForm->VersionInfoOKButton, MainDataModule->VersionInfoOKAction);


  Language = std::make_unique<PellamLanguage>(*this, programPath);
  Language->addAfterApply([this] { FitToTexts(); });
  Resizing = false;
  NoResponse = false;
  PellamSetCallbackFunction(UICallback, this);
  LoudmeterForm->OnGetVolume = [this](int* levels, int evaluationTimeMs) {
    LoudmeterGetVolume(levels, evaluationTimeMs);
  };

  // The built-in Japanese texts are the windows' design captions; a stored
  // code that no language offers then applies nothing.
  Language->applyJapanese();
  Language->selectCode(readRegistry("Language", Language->getCode(0)));
  // Centred at their sizes with the texts of the language just applied.
  for (QWidget* window : Windows()) CenterOnDesktop(window);
  LoudmeterForm->SetDisplayTimeIndex(
      displayTimeIndexOf(readRegistry("LoudmeterDisplayTime", displayTimeTextOf(LoudmeterForm->GetDisplayTimeIndex()))));
  return true;
}

TReceiverMainForm::~TReceiverMainForm() {
  FormClose();
  PellamShutdown();  // also after a failed Initialize: it releases what Initialize made
}

void TReceiverMainForm::closeEvent(QCloseEvent* event) {
  FormClose();
  QMainWindow::closeEvent(event);
}

void TReceiverMainForm::FormClose() {
  if (_closed || !_initialized) return;
  _closed = true;
  Events.close();  // engine events no longer reach the windows freed below
  ReceiverTimer.setEnabled(false);
  ReceiverTick.close();  // each waits for a tick still asking
  VolumeTick.close();
  writeRegistry("Language", Language->getCurrentCode());
  writeRegistry("LoudmeterDisplayTime", displayTimeTextOf(LoudmeterForm->GetDisplayTimeIndex()));
  Language.reset();
  VersionInfoForm.reset();
  LoudmeterForm.reset();
  ReceiveMonitorForm.reset();
  MulticastSettingForm.reset();
  PointerSettingForm.reset();
  MainDataModule.reset();
  ErrorMessageForm.reset();
}

void TReceiverMainForm::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_E && (event->modifiers() & Qt::ControlModifier) && ErrorMessageForm) {
    ErrorMessageForm->show();
    ErrorMessageForm->raise();
    return;
  }
  QMainWindow::keyReleaseEvent(event);
}

void TReceiverMainForm::showEvent(QShowEvent* event) {
  if constexpr (kPellamPanel)
    FitPanelToContent();
  else
    GrowToContents(this);  // the status bar's size grip, shown with it
  QMainWindow::showEvent(event);
}

void TReceiverMainForm::FitPanelToContent() {
  setFixedSize(466, menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
  GrowToContents(this);  // a menu bar wider than that
}

std::array<QWidget*, 7> TReceiverMainForm::Windows() {
  return {this, ErrorMessageForm.get(), PointerSettingForm.get(), MulticastSettingForm.get(),
          ReceiveMonitorForm.get(), LoudmeterForm.get(), VersionInfoForm.get()};
}

void TReceiverMainForm::FitToTexts() {
  FitStatusPanels();
  if constexpr (kPellamPanel) FitPanelToContent();  // the menu's new captions
  // Windows grow where the new texts need more room; the desk then lays its
  // video out once, in the new sizes.
  Growing = true;
  for (QWidget* window : Windows()) GrowToContents(window);
  Growing = false;
  if constexpr (!kPellamPanel) PellamComputeVideoWindow();
}

void TReceiverMainForm::VideoRenderPanelResize() {
  if (!PellamIsInitialized() || Growing) return;
  Resizing = true;
  PellamComputeVideoWindow();
  Resizing = false;
}

void TReceiverMainForm::FitToVideo(unsigned width, unsigned height) {
  // A window no X server makes (nor a video any sender sends) is left alone.
  constexpr unsigned kLargest = 32767;
  if (Resizing || width == 0 || height == 0 || width > kLargest || height > kLargest) return;
  // The menu bar and the status bar keep their heights around the video,
  // and their widths: a smaller video lies inside the panel, where the
  // engine places it at its own size.
  resize(std::max(static_cast<int>(width), BarsWidth(this)),
         static_cast<int>(height) + this->height() - VideoRenderPanel->height());
}

void TReceiverMainForm::NoteNotApplied(std::intptr_t datum) {
  if (datum != 0 && NotAppliedSetting.isEmpty())
    NotAppliedSetting = QString::fromUtf8(reinterpret_cast<const char*>(datum));
}

int TReceiverMainForm::HandleUIEvent(const char* event, std::intptr_t datum) {
  if (event == nullptr) return 0;
  const std::string_view name(event);
  if constexpr (kPellamPanel) {
    // Raised on the GUI thread inside the remote call it reports.
    if (name == "InvokeSucceeded") {
      NoResponse = false;
      Answers.note(true, reinterpret_cast<const char*>(datum));
    } else if (name == "InvokeFailed") {
      NoResponse = true;
      Answers.note(false, reinterpret_cast<const char*>(datum));
      UnansweredCall = datum != 0 ? QString::fromUtf8(reinterpret_cast<const char*>(datum)) : QString();
    } else if (name == "SettingNotApplied") {
      NoteNotApplied(datum);
    }
  } else {
    // Any thread: the pause takes effect before the engine goes on.
    if (name == "SettingNotApplied") {
      // Raised inside the settings file read the GUI thread called.
      NoteNotApplied(datum);
    } else if (name == "TimerStop") {
      ReceiverTimer.pause();
    } else if (name == "TimerStart") {
      ReceiverTimer.resume();
    } else if (name == "ResizeForm") {
      // The video's size travels in the datum itself.
      Events.deliver([this, width = VZ_RESIZE_FORM_WIDTH(datum), height = VZ_RESIZE_FORM_HEIGHT(datum)] {
        FitToVideo(width, height);
      });
    }
  }
  return 0;
}

void TReceiverMainForm::LoudmeterGetVolume(int* levels, int evaluationTimeMs) {
  // Pellamdesk shows the levels of the last answer, a turn late.
  VolumeTick.start([this, evaluationTimeMs] {
    std::array<int, 2> asked = _volume;
    PellamSetVolumeEvaluationTime(evaluationTimeMs);
    Answers.ask([&asked] { PellamGetVolume(&asked[0], &asked[1]); });
    // A lost reply keeps the last levels; a gone engine is silent.
    if (StopAsking()) asked = EngineGone() ? kSilence : _volume;
    return [this, asked] { _volume = asked; };
  });
  levels[0] = _volume[0];
  levels[1] = _volume[1];
}

QString TReceiverMainForm::StatusText(int panel) const { return (panel == 0 ? StatusPanel0 : StatusPanel1)->text(); }

void TReceiverMainForm::FitStatusPanels() {
  const PellamLanguage& l = *Language;
  QString receiving = l.getMessage(l.DW_STATUSRECEIVE) + ": ";
  for (int stream : {l.DW_STATUSVIDEO, l.DW_STATUSAUDIO, l.DW_STATUSFOCUS})
    receiving += "(" + l.getMessage(stream) + ")";
  static_cast<StatusPanel*>(StatusPanel0)->holdTexts(
      {receiving, l.getMessage(l.DW_STATUSRECEIVE) + ": (" + l.getMessage(l.DW_STATUSNODATA) + ")",
       l.getMessage(l.DW_STATUSSTANDBY) + ": ", l.getMessage(l.DW_STATUSSTOP) + ": ",
       l.getMessage(kPellamPanel ? l.DW_REMOTEINVOKETIMEOUT : l.DW_ENGINEBUSY)});
  static_cast<StatusPanel*>(StatusPanel1)->holdTexts({l.getMessage(l.DW_STATUSFAILEDCONFIG)});
}

void TReceiverMainForm::SetStatusText(int panel, const QString& text) {
  (panel == 0 ? StatusPanel0 : StatusPanel1)->setText(text);
}

bool TReceiverMainForm::StopAsking() const {
  return kPellamPanel && (NoResponse || platform::gui::SignalEnd::pending());
}

bool TReceiverMainForm::EngineGone() { return kPellamPanel && NoResponse && Answers.gone(); }

bool TReceiverMainForm::Unanswered() {
  if (!StopAsking()) return false;
  if (EngineGone()) SetStatusText(0, Language->getMessage(Language->DW_REMOTEINVOKETIMEOUT));
  return true;
}

bool TReceiverMainForm::ModalWindowOpen() const {
  // A modal window's handler returns into the windows a close would free:
  // the three dialogs, but also a file dialog or a message box.
  return VersionInfoForm->isVisible() || MulticastSettingForm->isVisible() || PointerSettingForm->isVisible() ||
         QApplication::activeModalWidget() != nullptr;
}

void TReceiverMainForm::ShowEngineBusy() {
  if (!kPellamPanel && Language) SetStatusText(0, Language->getMessage(Language->DW_ENGINEBUSY));
}

void TReceiverMainForm::ReceiverTimerTimer() {
  if (_closed) return;
  ReceiverTick.start([this, readError = _invalidSeen] {
    return [this, state = AskReceiverState(readError)] {
      ShowReceiverState(state);
      // An open dialog's list follows the engine's at each tick it answered,
      // and the values it shows none of are asked again.
      if (state.answered && !state.quit && !_closed) {
        MulticastSettingForm->FollowRejectionAddresses();
        PointerSettingForm->FillWaitingFields();
      }
    };
  });
}

TReceiverMainForm::ReceiverState TReceiverMainForm::AskReceiverState(bool readError) {
  // Pellampanel asks a lost reply again within the tick's time and stops at
  // the call that stays unanswered, so a silent engine costs a call's tries
  // per tick, not every call's (one time-out once it is gone), and stops
  // once the program is ending.
  ReceiverState s;
  const auto until = platform::gui::TickWalk::Clock::now() + platform::gui::TickWalk::kPanelBudget;
  auto answered = [&s, this] { return s.answered = !StopAsking(); };
#ifndef PELLAM_FLAT_PROXY
  // A remote quit waits until no modal window is open; nothing else is asked.
  s.quit = PellamCheckQuit();
  if (s.quit) return s;
#endif
  s.valid = Answers.ask(PellamGetValid, until);
  if (!answered()) return s;
  s.senderData = Answers.ask(PellamReceiveSenderData, until);
  if (!answered()) return s;
  s.started = Answers.ask(PellamGetStart, until);
  if (!answered()) return s;
  if constexpr (!kPellamPanel) {
    PellamComputePointerRegion();
    PellamUpdateCaption();
  }
  if (s.started && s.senderData) {
    bool (*const receiving[])() = {PellamReceiveVideo, PellamReceiveAudio, PellamReceivePointerFocus};
    for (std::size_t i = 0; i < s.streams.size(); ++i) {
      s.streams[i] = Answers.ask(receiving[i], until);
      if (!answered()) return s;
    }
  }
  if (!s.valid && readError) {
    char text[VZ_FLAT_ERROR_TEXT_SIZE] = "";
    Answers.ask([&s, &text] { PellamGetErrorMessage(&s.errorCount, &s.errorCategory, text); }, until);
    if (!answered()) return s;
    text[sizeof text - 1] = '\0';
    s.errorText = text;
    s.errorRead = true;
  }
  return s;
}

void TReceiverMainForm::ShowReceiverState(const ReceiverState& s) {
  if (_closed) return;
  if (s.quit) {
    if (!ModalWindowOpen()) close();
    return;
  }
  if (!s.answered) {
    Unanswered();
    return;
  }
  const PellamLanguage& l = *Language;
  QString state;
  if (!s.started) {
    state = l.getMessage(l.DW_STATUSSTOP) + ": ";
  } else if (!s.senderData) {
    state = l.getMessage(l.DW_STATUSSTANDBY) + ": ";
  } else {
    state = l.getMessage(l.DW_STATUSRECEIVE) + ": ";
    const int names[] = {l.DW_STATUSVIDEO, l.DW_STATUSAUDIO, l.DW_STATUSFOCUS};
    for (std::size_t i = 0; i < s.streams.size(); ++i)
      if (s.streams[i]) state += "(" + l.getMessage(names[i]) + ")";
    if (std::find(s.streams.begin(), s.streams.end(), true) == s.streams.end())
      state += "(" + l.getMessage(l.DW_STATUSNODATA) + ")";
  }
  SetStatusText(0, state);

  if (s.valid) {
    _invalidSeen = false;
    SetStatusText(1, QString());
    return;
  }
  // A failure shows once it outlasts a tick: a build made before a received
  // stream settled (a desk joining a running sender) is cleared by the
  // rebuild the settled stream asks for, well within a tick.
  if (!std::exchange(_invalidSeen, true) || !s.errorRead) return;
  SetStatusText(1, l.getMessage(l.DW_STATUSFAILEDCONFIG));
  ErrorMessageForm->AddErrorMessage(s.errorCount, s.errorCategory, QString::fromUtf8(s.errorText.c_str()));
}
