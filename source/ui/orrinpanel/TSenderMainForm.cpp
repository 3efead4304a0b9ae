#include "TSenderMainForm.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>

#include <array>
#include <cstring>

#include "OrrinLanguage.h"
#include "TCaptionSettingForm.h"
#include "TErrorMessageForm.h"
#include "TFocusDisplaySettingForm.h"
#include "TLoudmeterForm.h"
#include "TMainDataModule.h"
#include "TMulticastSettingForm.h"
#include "TSourceSettingForm.h"
#include "TTransmissionMonitorForm.h"
#include "TVersionInfoForm.h"
#include "gui_program.h"
#include "orrin_flat.h"
#include "orrin_flat_replies.h"
#include "orrinpanel_forms.h"
#include "panel_flat.h"
#include "plain_label.h"
#include "qt_message_box.h"
#include "tick_walk.h"

TSenderMainForm* SenderMainForm = nullptr;
TErrorMessageForm* ErrorMessageForm = nullptr;
TMainDataModule* MainDataModule = nullptr;
TFocusDisplaySettingForm* FocusDisplaySettingForm = nullptr;
TMulticastSettingForm* MulticastSettingForm = nullptr;
TTransmissionMonitorForm* TransmissionMonitorForm = nullptr;
TSourceSettingForm* SourceSettingForm = nullptr;
TCaptionSettingForm* CaptionSettingForm = nullptr;
TLoudmeterForm* LoudmeterForm = nullptr;
TVersionInfoForm* VersionInfoForm = nullptr;

using orrinpanel::message;
using orrinpanel::readRegistry;
using orrinpanel::writeRegistry;

namespace {

// "LoudmeterDisplayTime": the words of the volume window's display times.
constexpr std::array<const char*, 6> kDisplayTimeWords = {"60s", "20s", "10s", "5s", "2s", "1s"};
constexpr int kDefaultDisplayTimeIndex = 3;

QString displayTimeWord(int index) {
  return index >= 0 && index < static_cast<int>(kDisplayTimeWords.size()) ? kDisplayTimeWords[index]
                                                                          : kDisplayTimeWords[kDefaultDisplayTimeIndex];
}

int displayTimeIndexOf(const QString& word) {
  for (int i = 0; i < static_cast<int>(kDisplayTimeWords.size()); ++i)
    if (word.compare(kDisplayTimeWords[i], Qt::CaseInsensitive) == 0) return i;
  return kDefaultDisplayTimeIndex;
}

template <class T>
void freeForm(T*& form) {
  delete form;
  form = nullptr;
}

}  // namespace

QPixmap TSenderMainForm::ProgramIcon() { return drawProgramIcon(QColor(0, 96, 160), 'S'); }

std::unique_ptr<TSenderMainForm> TSenderMainForm::create(const QString& programPath) {
  // A box the engine's start raises speaks the language stored at the last Exit.
  platform::gui::setMessageBoxLanguage(readRegistry("Language", kFirstLanguage));
  if (!OrrinInitialize()) {
    OrrinShutdown();  // the proxy object stays after a failed start until this
    return nullptr;
  }
  return std::unique_ptr<TSenderMainForm>(new TSenderMainForm(programPath));
}

TSenderMainForm::TSenderMainForm(const QString& programPath)
    : QMainWindow(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                               Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      Answers([] { OrrinGetValid(); }, &orrin_flat::waitsForReply),
      StatusBar(new QStatusBar(this)) {
  setObjectName("SenderMainForm");
  SenderMainForm = this;
  StatusBar->setObjectName("StatusBar");
  StatusBar->setSizeGripEnabled(false);
  for (int i = 0; i < 2; ++i) {
    StatusPanels[i] = new PlainLabel(StatusBar);
    StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    StatusPanels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  }
  // The transmission state takes the room the failure text leaves.
  StatusPanels[0]->setMinimumWidth(270);
  StatusPanels[1]->setFixedWidth(140);
  StatusBar->addWidget(StatusPanels[0], 1);
  StatusBar->addWidget(StatusPanels[1]);
  setStatusBar(StatusBar);
  FormCreate(programPath);
}

TSenderMainForm::~TSenderMainForm() {
  FormClose();
  SenderMainForm = nullptr;
  OrrinShutdown();  // FormDestroy
}

void TSenderMainForm::FormCreate(const QString& programPath) {
  ErrorMessageForm = new TErrorMessageForm();
  MainDataModule = new TMainDataModule();
  FocusDisplaySettingForm = new TFocusDisplaySettingForm();
  MulticastSettingForm = new TMulticastSettingForm();
  TransmissionMonitorForm = new TTransmissionMonitorForm();
  SourceSettingForm = new TSourceSettingForm();
  CaptionSettingForm = new TCaptionSettingForm();
  LoudmeterForm = new TLoudmeterForm();
  VersionInfoForm = new TVersionInfoForm({"SenderRemoteIconImage", "SenderRemoteIconBorderPanel", ProgramIcon()});
  platform::gui::bindButton(VersionInfoForm->VersionInfoOKButton, MainDataModule->VersionInfoOKAction);
  setMenuBar(MainDataModule->MainMenu);

  Language = std::make_unique<OrrinLanguage>(MainDataModule->LanguageMenuItem, programPath);
  NoResponse = false;
  OrrinSetUICallbackFunction(&TSenderMainForm::UICallback, this);
  LoudmeterForm->OnGetVolume = [this](int* levels, int evaluationTimeMs) {
    LoudmeterGetVolume(levels, evaluationTimeMs);
  };

  // A stored language that is no longer listed falls back to the first,
  // so that the windows never stay without their texts.
  const QString code = readRegistry("Language", Language->getCode(0));
  bool listed = false;
  for (int i = 0; i < Language->getCount(); ++i) listed |= Language->getCode(i).compare(code, Qt::CaseInsensitive) == 0;
  Language->selectCode(listed ? code : Language->getCode(0));
  LoudmeterForm->SetDisplayTimeIndex(
      displayTimeIndexOf(readRegistry("LoudmeterDisplayTime", displayTimeWord(LoudmeterForm->GetDisplayTimeIndex()))));

  // Centred at their sizes with the texts of the language just applied; a
  // later language grows them where its texts need more room.
  FitStatusPanels();
  setFixedSize(481, menuBar()->sizeHint().height() + std::max(21, StatusBar->sizeHint().height()));
  for (QWidget* window : Windows()) {
    GrowToContents(window);
    CenterOnDesktop(window);
  }
  Language->addAfterApply([this] {
    FitStatusPanels();
    for (QWidget* window : Windows()) GrowToContents(window);
  });
}

void TSenderMainForm::FitStatusPanels() {
  const QString sending = message(DW_STATUSTRANSMIT) + ": (" + message(DW_STATUSVIDEO) + ")(" +
                          message(DW_STATUSAUDIO) + ")(" + message(DW_STATUSFOCUS) + ") (" +
                          message(DW_STATUSPLAYSOUNDFILE) + ")";
  StatusPanels[0]->setMinimumWidth(
      std::max(270, WidthForTexts(StatusPanels[0], {sending, message(DW_REMOTEINVOKETIMEOUT)})));
  StatusPanels[1]->setFixedWidth(std::max(140, WidthForTexts(StatusPanels[1], {message(DW_STATUSFAILEDCONFIG)})));
}

std::array<QWidget*, 9> TSenderMainForm::Windows() {
  return {this, ErrorMessageForm, FocusDisplaySettingForm, MulticastSettingForm, TransmissionMonitorForm,
          SourceSettingForm, CaptionSettingForm, LoudmeterForm, VersionInfoForm};
}

void TSenderMainForm::FormClose() {
  if (_closed) return;
  _closed = true;
  MainDataModule->SenderTimer.setEnabled(false);
  writeRegistry("Language", Language ? Language->getCurrentCode() : QString());
  writeRegistry("LoudmeterDisplayTime", displayTimeWord(LoudmeterForm->GetDisplayTimeIndex()));
  Language.reset();
  freeForm(VersionInfoForm);
  freeForm(LoudmeterForm);
  freeForm(CaptionSettingForm);
  freeForm(SourceSettingForm);
  freeForm(TransmissionMonitorForm);
  freeForm(MulticastSettingForm);
  freeForm(FocusDisplaySettingForm);
  freeForm(MainDataModule);  // writes its registry values
  freeForm(ErrorMessageForm);
}

void TSenderMainForm::closeEvent(QCloseEvent* event) {
  FormClose();
  event->accept();
}

void TSenderMainForm::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_E && (event->modifiers() & Qt::ControlModifier)) {
    ShowErrorWindow();
    return;
  }
  QMainWindow::keyReleaseEvent(event);
}

void TSenderMainForm::ShowErrorWindow() {
  if (ErrorMessageForm == nullptr) return;
  ErrorMessageForm->show();
  ErrorMessageForm->raise();
}

int TSenderMainForm::UICallback(const char* event, intptr_t datum, void*) {
  return SenderMainForm != nullptr ? SenderMainForm->HandleUIEvent(event, datum) : 0;
}

int TSenderMainForm::HandleUIEvent(const char* event, intptr_t datum) {
  if (event == nullptr) return 0;
  if (std::strcmp(event, "InvokeSucceeded") == 0) {
    NoResponse = false;
    Answers.note(true, reinterpret_cast<const char*>(datum));
  } else if (std::strcmp(event, "InvokeFailed") == 0) {
    NoResponse = true;
    Answers.note(false, reinterpret_cast<const char*>(datum));
    if (datum != 0) UnansweredCall = QString::fromUtf8(reinterpret_cast<const char*>(datum));
    if (MainDataModule != nullptr) MainDataModule->SetAllMenusDirty();
  } else if (std::strcmp(event, "SettingNotApplied") == 0) {
    if (datum != 0 && NotAppliedSetting.isEmpty())
      NotAppliedSetting = QString::fromUtf8(reinterpret_cast<const char*>(datum));
  }
  return 0;
}

void TSenderMainForm::LoudmeterGetVolume(int* levels, int evaluationTimeMs) {
  OrrinSetVolumeEvaluationTime(evaluationTimeMs);
  std::array<int, 2> asked{};
  Answers.ask([&asked] { OrrinGetVolume(&asked[0], &asked[1]); });
  // A lost reply keeps the last levels; a gone sender is silent.
  if (!NoResponse)
    _volume = asked;
  else if (Answers.gone())
    _volume = kSilence;
  levels[0] = _volume[0];
  levels[1] = _volume[1];
}

// Audio goes out while its switch is on and an audio source is selected (the
// engine builds no audio path without one, as on a machine without a sound card).
bool TSenderMainForm::SendsAudio(platform::gui::AnswerWatch::Clock::time_point until) {
  if (!Answers.ask(OrrinGetAudioTransmissionOn, until) || NoResponse) return false;
  const int source = Answers.ask(OrrinGetAudioSource, until);
  return !NoResponse && source >= 0 && source < Answers.ask(OrrinGetNumAudioSources, until);
}

bool TSenderMainForm::Unanswered() {
  if (!NoResponse) return false;
  if (Answers.gone()) StatusPanels[0]->setText(message(DW_REMOTEINVOKETIMEOUT));
  return true;
}

void TSenderMainForm::ShowStatus() {
  // A lost reply is asked again within the tick's time; the call that stays
  // unanswered ends the tick, so lost replies change nothing shown. The
  // status bar says there is no response once the sender is gone.
  const auto until = platform::gui::TickWalk::Clock::now() + platform::gui::TickWalk::kPanelBudget;
  const bool valid = Answers.ask(OrrinGetValid, until);
  if (Unanswered()) return;
  if (valid) {
    ShowMendedFailure(until);
    if (Unanswered()) return;
  }
  const bool started = Answers.ask(OrrinGetStart, until);
  if (Unanswered()) return;
  QString text = message(DW_STATUSSTOP);
  if (valid && started) {
    const bool video = Answers.ask(OrrinGetVideoTransmissionOn, until);
    if (Unanswered()) return;
    const bool audio = SendsAudio(until);
    if (Unanswered()) return;
    const bool focus = Answers.ask(OrrinGetFocusTransmissionOn, until);
    if (Unanswered()) return;
    const bool soundFile = Answers.ask(OrrinIsPlaySoundFile, until);
    if (Unanswered()) return;
    QString streams;
    if (video) streams += "(" + message(DW_STATUSVIDEO) + ")";
    if (audio) streams += "(" + message(DW_STATUSAUDIO) + ")";
    if (focus) streams += "(" + message(DW_STATUSFOCUS) + ")";
    if (streams.isEmpty()) streams = "(" + message(DW_STATUSNODATA) + ")";
    text = message(DW_STATUSTRANSMIT) + ": " + streams;
    if (soundFile) text += " (" + message(DW_STATUSPLAYSOUNDFILE) + ")";
  }
  StatusPanels[0]->setText(text);
  if (valid) {
    StatusPanels[1]->clear();
    return;
  }
  StatusPanels[1]->setText(message(DW_STATUSFAILEDCONFIG));
  int count = 0, category = 0;
  char step[VZ_FLAT_ERROR_TEXT_SIZE] = {};
  Answers.ask([&] { OrrinGetErrorMessage(&count, &category, step); }, until);
  // An unanswered query holds no failure: it must not reach the window.
  if (Unanswered()) return;
  _failuresHeard = count;
  if (ErrorMessageForm != nullptr) ErrorMessageForm->AddErrorMessage(count, category, QString::fromUtf8(step));
}

// A failure counted while the sender holds is one it mended itself (an
// encoder that did not take the picture gave way to the one before): it
// goes to the error window too. Those counted before the panel first heard
// the sender are its past, and stay out.
void TSenderMainForm::ShowMendedFailure(platform::gui::AnswerWatch::Clock::time_point until) {
  int count = 0, category = 0;
  char step[VZ_FLAT_ERROR_TEXT_SIZE] = {};
  Answers.ask([&] { OrrinGetErrorMessage(&count, &category, step); }, until);
  if (Unanswered()) return;
  const bool mended = _failuresHeard >= 0 && count > _failuresHeard;
  _failuresHeard = count;
  if (mended && ErrorMessageForm != nullptr)
    ErrorMessageForm->AddErrorMessage(count, category, QString::fromUtf8(step));
}

QString TSenderMainForm::statusText(int panel) const {
  return panel >= 0 && panel < 2 ? StatusPanels[panel]->text() : QString();
}
