// The data module's creation and destruction, its menu tree, and the
// operation, show, language and help menus.
#include "dialog_fields.h"
#include "TMainDataModule.h"

#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>

#include <cerrno>

#include "OrrinCommandHistory.h"
#include "OrrinLanguage.h"
#include "TFocusDisplaySettingForm.h"
#include "TLoudmeterForm.h"
#include "TSenderMainForm.h"
#include "TVersionInfoForm.h"
#include "data_module_parts.h"
#include "dialog_fields.h"
#include "orrin_flat.h"
#include "orrinpanel_forms.h"
#include "panel_flat.h"

using namespace orrinpanel::data_module;
using orrinpanel::message;
using orrinpanel::toFlat;
using platform::gui::addMarker;
using Kind = OrrinCommandHistory::Kind;

// Creation runs in dependency order. The actions come first because buildMainMenu adds them to
// menus. buildMainMenu comes before the command history because that history is given
// OperationHistoryItems, which only buildMainMenu creates. The status timer is enabled on the last
// line, so its first tick finds every menu, list and history already in place.
TMainDataModule::TMainDataModule() {
  setObjectName("MainDataModule");
  createOperationActions();
  createShowActions();
  createOptionActions();
  createSourceActions();
  createEncoderActions();
  createDialogActions();
  buildMainMenu();
  createFileDialogs();

  // Both QTimers are only created and connected here, not started. Each timeout calls its handler
  // on the GUI thread through a lambda that captures this, and the timers die with the module as
  // their parent.
  TransmissionMonitorTimer = new QTimer(this);
  TransmissionMonitorTimer->setInterval(500);
  connect(TransmissionMonitorTimer, &QTimer::timeout, this, [this] { TransmissionMonitorTimerTimer(); });
  MulticastDetectionTimer = new QTimer(this);
  MulticastDetectionTimer->setInterval(1000);
  connect(MulticastDetectionTimer, &QTimer::timeout, this, [this] { MulticastDetectionTimerTimer(); });
  // Only the callback is registered here. The status timer stays off until the end of the
  // constructor and is switched off again first thing in the destructor.
  SenderTimer.setOnTick([this] { SenderTimerTimer(); });

  // Remote reads before the UI callback is registered: a sender that does
  // not answer leaves these menus empty until they open.
  CommandHistory = std::make_unique<OrrinCommandHistory>(OperationHistoryItems->begin(), OperationHistoryItems->end());
  EncoderShowControl = Require;
  // The four engine-list menus start dirty, so the Update calls below rebuild their items from the
  // engine's lists instead of only moving check marks over an empty span.
  SetAllMenusDirty();
  UpdateVideoSourceMenu();
  UpdateAudioSourceMenu();
  // The registry word is matched case-insensitively. For example, "ALL" gives All and "recommend"
  // gives Recommend. A missing value reads as the default "Require", and any other word also falls
  // back to Require.
  const QString show = orrinpanel::readRegistry("EncoderShowControl", "Require");
  EncoderShowControl = show.compare("recommend", Qt::CaseInsensitive) == 0 ? Recommend
                       : show.compare("all", Qt::CaseInsensitive) == 0     ? All
                                                                           : Require;
  // The encoder menus are read only after EncoderShowControl holds the stored value, because which
  // encoders they list depends on it.
  UpdateVideoEncoderMenu();
  UpdateAudioEncoderMenu();
  // The recent lists are loaded before the three history menus below, which build their items from
  // VideoClipHistory, SoundFileHistory and CaptionHistory.
  readRecentLists();
  UpdateVideoClipHistoryMenu();
  UpdateSoundFileHistoryMenu();
  UpdateCaptionHistoryMenu();
  SenderTimer.setEnabled(true);
}

// The status timer is stopped first so that no tick runs while the module tears down. kShowWords
// is indexed by the enum value (0 Recommend, 1 Require, 2 All), so the written word is one that
// the constructor's matching reads back as the same choice. The command history is released while
// the menu whose span it was given still exists. MainMenu is a QPointer, so if the bar is already
// gone, data() is null and the delete does nothing.
TMainDataModule::~TMainDataModule() {
  SenderTimer.setEnabled(false);
  static constexpr const char* kShowWords[] = {"Recommend", "Require", "All"};
  orrinpanel::writeRegistry("EncoderShowControl", kShowWords[EncoderShowControl]);
  writeRecentLists();
  CommandHistory.reset();
  delete MainMenu.data();  // the main form shows it; the items go with it
}

void TMainDataModule::SetAllMenusDirty() {
  VideoSourceMenuDirty = AudioSourceMenuDirty = VideoEncoderMenuDirty = AudioEncoderMenuDirty = true;
}

// The lists are searched in the order they were pushed into _lists, and the first match wins. A
// name present in two lists therefore resolves to the list created earlier; null comes back when
// no list has it.
Action* TMainDataModule::findAction(const QString& name) const {
  for (const ActionList* list : _lists)
    if (Action* action = list->find(name)) return action;
  return nullptr;
}

void TMainDataModule::createOperationActions() {
  OperationActionList = new ActionList("OperationActionList", this);
  _lists.push_back(OperationActionList);
  // The Operation menu's own action rebuilds the history items each time the menu opens, through
  // CommandHistory->update().
  OperationAction = addAction(OperationActionList, "OperationAction", [this](Action&) { CommandHistory->update(); });
  // The toggle reads the sender's current state and sends its opposite. Its Update shows the stop
  // text while transmission runs and the start text otherwise.
  TransmissionOnOffAction = addAction(
      OperationActionList, "TransmissionOnOffAction", [](Action&) { OrrinSetStart(!OrrinGetStart()); },
      [](Action& a) { a.setCaption(message(OrrinGetStart() ? DW_STOP : DW_START)); });
  ReadIniFileAction = addAction(OperationActionList, "ReadIniFileAction", [this](Action&) {
    const QString path = chooseFile(*IniFileOpenDialog);
    // chooseFile returns an empty path on cancel, so a cancelled dialog reads nothing and adds no
    // history entry.
    if (!path.isEmpty()) ReadIniFile(path);
  });
  WriteIniFileAction = addAction(OperationActionList, "WriteIniFileAction", [this](Action&) {
    const QString path = chooseFile(*IniFileSaveDialog);
    if (!path.isEmpty()) WriteIniFile(path);
  });
  // The status display pauses while the sender's host ends; the pause
  // runs on a timer, so the program stays responsive meanwhile.
  ExitRemoteAction = addAction(OperationActionList, "ExitRemoteAction", [this](Action&) {
    OrrinQuit();
    SenderTimer.restFor(1000);
  });
  ExitAction = addAction(OperationActionList, "ExitAction", [](Action&) {
    // Does nothing when there is no main form. Otherwise the form is closed through
    // closeWhenReturned rather than directly.
    if (SenderMainForm != nullptr) platform::gui::closeWhenReturned(SenderMainForm);
  });
}

void TMainDataModule::createShowActions() {
  ShowActionList = new ActionList("ShowActionList", this);
  _lists.push_back(ShowActionList);
  ShowAction = addAction(ShowActionList, "ShowAction");

  static constexpr const char* kFocusDisplayNames[] = {"FocusDisplayNoneAction", "FocusDisplayPartialZoomAction",
                                                       "FocusDisplayBulgelensAction",
                                                       "FocusDisplayImageCompoundAction"};
  // Each lambda captures its own value from 0 to 3. A pick sets the focus display, recomputes the
  // video window and records a history entry of KindNone.
  for (int value = 0; value < 4; ++value) {
    FocusDisplayActions[value] = addAction(ShowActionList, kFocusDisplayNames[value], [this, value](Action& a) {
      OrrinSetFocusDisplay(value);
      OrrinComputeVideoWindow();
      CommandHistory->add(&a, Kind::KindNone);
    });
  }
  // Only the first action has an Update, and it refreshes the whole group: the one whose value
  // equals the engine's current display is checked. While direct video mode is on, all four and
  // the settings action are disabled. FocusDisplaySettingAction is assigned further down, but this
  // lambda only runs when the menu opens, by which time the pointer is set.
  FocusDisplayActions[0]->setOnUpdate([this](Action&) {
    const int current = OrrinGetFocusDisplay();
    const bool enabled = !OrrinGetDirectVideoModeOn();
    for (int value = 0; value < 4; ++value) {
      FocusDisplayActions[value]->setChecked(current == value);
      FocusDisplayActions[value]->setEnabled(enabled);
    }
    FocusDisplaySettingAction->setEnabled(enabled);
  });
  // Runs the dialog modally and records a KindFocusDisplay history entry once it closes, whatever
  // button closed it. Nothing happens when the form does not exist.
  FocusDisplaySettingAction = addAction(ShowActionList, "FocusDisplaySettingAction", [this](Action& a) {
    if (FocusDisplaySettingForm == nullptr) return;
    FocusDisplaySettingForm->exec();
    CommandHistory->add(&a, Kind::KindFocusDisplay);
  });

  FitVideoToWindowAction = addAction(
      ShowActionList, "FitVideoToWindowAction",
      [this](Action& a) {
        OrrinSetVideoWindowPolicy(flat::VideoWindowPolicyFitToWindow);
        OrrinComputeVideoWindow();
        CommandHistory->add(&a, Kind::KindShow);
      },
      [this](Action&) {
        const int policy = OrrinGetVideoWindowPolicy();
        const bool fit = policy == flat::VideoWindowPolicyFitToWindow;
        const bool original = policy == flat::VideoWindowPolicyOriginalSize;
        FitVideoToWindowAction->setChecked(fit);
        KeepVideoAspectAction->setEnabled(fit);
        KeepVideoAspectAction->setChecked(fit && OrrinGetKeepVideoAspect());
        OriginalVideoSizeAction->setChecked(original);
        FitWindowToVideoAction->setEnabled(original);
        FitWindowToVideoAction->setChecked(original && OrrinGetFitWindowToVideo());
      });
  KeepVideoAspectAction = addAction(ShowActionList, "KeepVideoAspectAction", [this](Action& a) {
    // Each toggle reads the engine's flag and sends its opposite, then recomputes the window
    // before recording the KindShow entry.
    OrrinSetKeepVideoAspect(!OrrinGetKeepVideoAspect());
    OrrinComputeVideoWindow();
    CommandHistory->add(&a, Kind::KindShow);
  });
  OriginalVideoSizeAction = addAction(ShowActionList, "OriginalVideoSizeAction", [this](Action& a) {
    OrrinSetVideoWindowPolicy(flat::VideoWindowPolicyOriginalSize);
    OrrinComputeVideoWindow();
    CommandHistory->add(&a, Kind::KindShow);
  });
  FitWindowToVideoAction = addAction(ShowActionList, "FitWindowToVideoAction", [this](Action& a) {
    OrrinSetFitWindowToVideo(!OrrinGetFitWindowToVideo());
    OrrinComputeVideoWindow();
    CommandHistory->add(&a, Kind::KindShow);
  });
  LoudmeterShowAction = addAction(ShowActionList, "LoudmeterShowAction", [this](Action& a) {
    if (LoudmeterForm == nullptr) return;
    // The loudmeter is shown without a modal loop, and raise() brings it forward when it is
    // already open behind other windows.
    LoudmeterForm->show();
    LoudmeterForm->raise();
    CommandHistory->add(&a, Kind::KindNone);
  });

  // The language and help lists are also created here, before buildMainMenu. LanguageAction and
  // HelpAction have no Execute of their own.
  LanguageActionList = new ActionList("LanguageActionList", this);
  _lists.push_back(LanguageActionList);
  LanguageAction = addAction(LanguageActionList, "LanguageAction");
  HelpActionList = new ActionList("HelpActionList", this);
  _lists.push_back(HelpActionList);
  HelpAction = addAction(HelpActionList, "HelpAction");
  VersionInfoAction = addAction(HelpActionList, "VersionInfoAction", [](Action&) {
    if (VersionInfoForm != nullptr) VersionInfoForm->exec();
  });
}

void TMainDataModule::buildMainMenu() {
  MainMenu = new QMenuBar();
  MainMenu->setObjectName("MainMenu");

  OperationMenuItem = addSubmenu(MainMenu.data(), "OperationMenuItem", OperationAction);
  OperationMenuItem->addAction(TransmissionOnOffAction);
  OperationMenuItem->addSeparator();
  OperationMenuItem->addAction(ReadIniFileAction);
  OperationMenuItem->addAction(WriteIniFileAction);
  OperationMenuItem->addSeparator();
  // The two markers are added one after the other, so the span starts empty and generated history
  // items are inserted between them, above the separator added next.
  QAction* historyBegin = addMarker(OperationMenuItem, "OperationHistoryBeginMenuItem");
  QAction* historyEnd = addMarker(OperationMenuItem, "OperationHistoryEndMenuItem");
  OperationHistoryItems = std::make_unique<MenuSpan>(OperationMenuItem, historyBegin, historyEnd);
  OperationMenuItem->addSeparator();
  OperationMenuItem->addAction(ExitRemoteAction);
  OperationMenuItem->addSeparator();
  OperationMenuItem->addAction(ExitAction);

  ShowMenuItem = addSubmenu(MainMenu.data(), "ShowMenuItem", ShowAction);
  for (Action* action : FocusDisplayActions) ShowMenuItem->addAction(action);
  ShowMenuItem->addSeparator();
  ShowMenuItem->addAction(FocusDisplaySettingAction);
  ShowMenuItem->addSeparator();
  ShowMenuItem->addAction(FitVideoToWindowAction);
  ShowMenuItem->addAction(KeepVideoAspectAction);
  ShowMenuItem->addSeparator();
  ShowMenuItem->addAction(OriginalVideoSizeAction);
  ShowMenuItem->addAction(FitWindowToVideoAction);
  ShowMenuItem->addSeparator();
  ShowMenuItem->addAction(LoudmeterShowAction);

  OptionMenuItem = addSubmenu(MainMenu.data(), "OptionMenuItem", OptionAction);
  ResolutionMenuItem = addSubmenu(OptionMenuItem, "ResolutionMenuItem", ResolutionAction);
  for (Action* action : ResolutionActions) ResolutionMenuItem->addAction(action);
  MulticastMenuItem = addSubmenu(OptionMenuItem, "MulticastMenuItem", MulticastAction);
  MulticastMenuItem->addAction(VideoTransmissionOnAction);
  MulticastMenuItem->addAction(AudioTransmissionOnAction);
  MulticastMenuItem->addAction(FocusTransmissionOnAction);
  MulticastMenuItem->addSeparator();
  TransmissionRateMenuItem = addSubmenu(MulticastMenuItem, "TransmissionRateMenuItem", TransmissionRateAction);
  for (Action* action : TransmissionRateActions) TransmissionRateMenuItem->addAction(action);
  TransmissionCountMenuItem = addSubmenu(MulticastMenuItem, "TransmissionCountMenuItem", TransmissionCountAction);
  for (Action* action : TransmissionCountActions) TransmissionCountMenuItem->addAction(action);
  MulticastMenuItem->addSeparator();
  MulticastMenuItem->addAction(MulticastSettingAction);
  MulticastMenuItem->addSeparator();
  MulticastMenuItem->addAction(TransmissionMonitorShowAction);

  // Generated items between markers: a list's items, then its separator and command.
  auto span = [](QMenu* menu, const char* begin, const char* end) {
    QAction* b = addMarker(menu, begin);
    QAction* e = addMarker(menu, end);
    return std::make_unique<MenuSpan>(menu, b, e);
  };
  SourceMenuItem = addSubmenu(OptionMenuItem, "SourceMenuItem", SourceAction);
  VideoSourceMenuItem = addSubmenu(SourceMenuItem, "VideoSourceMenuItem", VideoSourceAction);
  VideoSourceItems = span(VideoSourceMenuItem, "VideoSourceBeginMenuItem", "VideoSourceEndMenuItem");
  VideoSourceMenuItem->addSeparator();
  VideoSourceMenuItem->addAction(VideoClipInsertAction);
  VideoSourceMenuItem->addSeparator();
  VideoClipHistoryItems = span(VideoSourceMenuItem, "VideoClipHistoryBeginMenuItem", "VideoClipHistoryEndMenuItem");
  AudioSourceMenuItem = addSubmenu(SourceMenuItem, "AudioSourceMenuItem", AudioSourceAction);
  AudioSourceItems = span(AudioSourceMenuItem, "AudioSourceBeginMenuItem", "AudioSourceEndMenuItem");
  AudioSourceMenuItem->addSeparator();
  AudioSourceMenuItem->addAction(SoundFileInsertAction);
  AudioSourceMenuItem->addSeparator();
  SoundFileHistoryItems = span(AudioSourceMenuItem, "SoundFileHistoryBeginMenuItem", "SoundFileHistoryEndMenuItem");
  SourceMenuItem->addSeparator();
  SourceMenuItem->addAction(CaptionSettingAction);
  SourceMenuItem->addSeparator();
  CaptionHistoryItems = span(SourceMenuItem, "CaptionHistoryBeginMenuItem", "CaptionHistoryEndMenuItem");
  SourceMenuItem->addSeparator();
  SourceMenuItem->addAction(SourceSettingAction);

  EncoderMenuItem = addSubmenu(OptionMenuItem, "EncoderMenuItem", EncoderAction);
  VideoEncoderMenuItem = addSubmenu(EncoderMenuItem, "VideoEncoderMenuItem", VideoEncoderAction);
  VideoEncoderItems = span(VideoEncoderMenuItem, "VideoEncoderBeginMenuItem", "VideoEncoderEndMenuItem");
  AudioEncoderMenuItem = addSubmenu(EncoderMenuItem, "AudioEncoderMenuItem", AudioEncoderAction);
  AudioEncoderItems = span(AudioEncoderMenuItem, "AudioEncoderBeginMenuItem", "AudioEncoderEndMenuItem");
  EncoderMenuItem->addSeparator();
  EncoderMenuItem->addAction(RecommendEncoderShowAction);
  EncoderMenuItem->addAction(RequireEncoderShowAction);
  EncoderMenuItem->addAction(AllEncoderShowAction);

  LanguageMenuItem = addSubmenu(MainMenu.data(), "LanguageMenuItem", LanguageAction);
  HelpMenuItem = addSubmenu(MainMenu.data(), "HelpMenuItem", HelpAction);
  HelpMenuItem->addAction(VersionInfoAction);
}

namespace {

std::unique_ptr<QFileDialog> fileDialog(const char* name, QFileDialog::AcceptMode mode, const char* suffix,
                                        const QString& filter, const QString& title) {
  auto dialog = std::make_unique<QFileDialog>();
  dialog->setObjectName(name);
  // In open mode only an existing file can be chosen, while save mode accepts any name. The
  // default suffix is added to a typed name that has none, and the language-text filter is
  // converted by FileDialogFilters.
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setAcceptMode(mode);
  dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog->setDefaultSuffix(suffix);
  dialog->setNameFilters(TMainDataModule::FileDialogFilters(filter));
  dialog->setWindowTitle(title);
  return dialog;
}

}  // namespace

void TMainDataModule::createFileDialogs() {
  // The texts until a language is applied.
  IniFileOpenDialog =
      fileDialog("IniFileOpenDialog", QFileDialog::AcceptOpen, "ini", "設定ファイル|*.ini", "設定ファイルを読込む");
  IniFileSaveDialog =
      fileDialog("IniFileSaveDialog", QFileDialog::AcceptSave, "ini", "設定ファイル|*.ini", "現在の設定を保存");
  VideoClipOpenDialog = fileDialog("VideoClipOpenDialog", QFileDialog::AcceptOpen, "avi",
                                   "ビデオクリップ|*.avi;*.mpg;*.*", "ビデオクリップを読込む");
  SoundFileOpenDialog = fileDialog("SoundFileOpenDialog", QFileDialog::AcceptOpen, "wav",
                                   "サウンドファイル|*.wav;*.mp3", "サウンドファイルを読込む");
}

// The parts are read as name/pattern pairs, with ';' in the patterns turned into spaces. For
// example, "Clips|*.avi;*.mpg;*.*" becomes "Clips (*.avi *.mpg *.*)". An odd, non-empty trailing
// part gets "(*)", so "A|*.a|Rest" gives "A (*.a)" and "Rest (*)". An empty filter splits into one
// empty part and yields no filters.
QStringList TMainDataModule::FileDialogFilters(const QString& filter) {
  const QStringList parts = filter.split('|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
    filters << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
  if (parts.size() % 2 == 1 && !parts.back().isEmpty()) filters << parts.back() + " (*)";
  return filters;
}

void TMainDataModule::ReadIniFile(const QString& path) {
  // On failure the error box is shown and nothing else happens: the window is not recomputed, the
  // menus are not rechecked and no history entry is added.
  if (Unfinished unfinished{}; !settingsFileDone(OrrinReadIniFile, path, unfinished)) {
    showError(DW_READINIFILEERROR, unfinished);
    return;
  }
  OrrinComputeVideoWindow();
  CheckAllSourceAndEncoderMenus();
  CommandHistory->addReadIniFile(path);
}

void TMainDataModule::WriteIniFile(const QString& path) {
  if (Unfinished unfinished{}; !settingsFileDone(OrrinWriteIniFile, path, unfinished)) {
    showError(DW_WRITEINIFILEERROR, unfinished);
    return;
  }
  CommandHistory->addWriteIniFile(path);
}

QString TMainDataModule::chooseFile(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted) return {};
  // value(0) yields an empty string if the dialog accepted without a selected file, and callers
  // treat that the same as a cancel.
  return dialog.selectedFiles().value(0);
}

bool TMainDataModule::settingsFileDone(bool (*procedure)(const char*), const QString& path, Unfinished& unfinished) {
  if (SenderMainForm != nullptr) {
    // The main form's leftovers are cleared first, so that only what this procedure leaves
    // unanswered or not applied is reported. Without a main form, call and setting stay as the
    // caller's value-initialised Unfinished made them.
    SenderMainForm->UnansweredCall.clear();
    SenderMainForm->NotAppliedSetting.clear();
  }
  // errno is reset before the call so a stale value from earlier work is never reported. It is
  // kept only when the procedure fails, so success always leaves error at 0.
  errno = 0;
  const bool done = procedure(toFlat(path).constData());
  unfinished.error = done ? 0 : errno;
  // A reply lost on the way and asked again is no cause: only one that stayed unanswered is.
  if (SenderMainForm != nullptr) {
    unfinished.call = SenderMainForm->Answers.answered() ? QString() : SenderMainForm->UnansweredCall;
    unfinished.setting = SenderMainForm->NotAppliedSetting;
  }
  return done;
}

void TMainDataModule::showError(int messageIndex, const Unfinished& unfinished) {
  // Only a failed write adds a cause from its errno through saveCause; a failed read passes an
  // empty string there. The box is parented to whichever window is active.
  showMessage(QMessageBox::Critical, message(DW_ERROR),
              withSettingNotApplied(message(messageIndex), message(DW_SETTINGNOTAPPLIED), unfinished.setting,
                                    message(DW_REMOTEINVOKETIMEOUT), unfinished.call,
                                    messageIndex == DW_WRITEINIFILEERROR
                                        ? saveCause(unfinished.error, message(DW_FILENOTTEXT), message(DW_FILENOTWRITTEN))
                                        : QString()),
              QMessageBox::Ok, QApplication::activeWindow());
}
