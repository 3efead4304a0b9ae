#include "TMainDataModule.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>

#include <array>

#include "dialog_fields.h"
#include "TAddMediaForm.h"
#include "TMulticastSettingForm.h"
#include "TMultiReceiverMainForm.h"
#include "TReceiveMonitorForm.h"
#include "TVersionInfoForm.h"
#include "TVideoSelectionForm.h"
#include "TesselLanguage.h"
#include "dialog_fields.h"
#include "tessel_build.h"

namespace {

using platform::gui::Action;

// A submenu of the menu bar following `action`.
QMenu* addSubmenu(QMenuBar* bar, const char* name, Action* action) {
  auto* menu = new QMenu(bar);
  menu->setObjectName(name);
  bar->addMenu(menu);
  platform::gui::bindSubmenu(menu, action);
  return menu;
}

// The message, and the remote call that went unanswered when one did.
void showError(QWidget* parent, const TesselLanguage& language, int message, const QString& unansweredCall = {}) {
  showMessage(QMessageBox::Critical, language.getMessage(language.DW_ERROR),
              withUnansweredCall(language.getMessage(message), language.getMessage(language.DW_REMOTEINVOKETIMEOUT),
                                 unansweredCall),
              QMessageBox::Ok, parent);
}

}  // namespace

TMainDataModule::TMainDataModule(TMultiReceiverMainForm& mainForm)
    : QObject(nullptr),
      MainForm(mainForm),
      MultiReceiverTimer(mainForm.MultiReceiverTimer),
      ReceiveMonitorTimer(new QTimer(this)) {
  setObjectName("MainDataModule");
  ReceiveMonitorTimer->setInterval(500);
  connect(ReceiveMonitorTimer, &QTimer::timeout, this, [this] { ReceiveMonitorTimerTimer(); });

  setUpSettingsFileDialogs(IniFileOpenDialog, IniFileSaveDialog);

  CreateFileActions();
  CreateMulticastActions();
  CreateShowActions();

  // Handlers given by the multicast settings dialog.
  MulticastSettingActionList = new ActionList("MulticastSettingActionList", this);
  CreateIPv6AddressAction = MulticastSettingActionList->add("CreateIPv6AddressAction");
  CreateIPv4AddressAction = MulticastSettingActionList->add("CreateIPv4AddressAction");
  AddressUpdateAction = MulticastSettingActionList->add("AddressUpdateAction");
  TTLUpdateAction = MulticastSettingActionList->add("TTLUpdateAction");

  LanguageActionList = new ActionList("LanguageActionList", this);
  LanguageAction = LanguageActionList->add("LanguageAction");
  HelpActionList = new ActionList("HelpActionList", this);
  HelpAction = HelpActionList->add("HelpAction");
  VersionInfoActionList = new ActionList("VersionInfoActionList", this);
  VersionInfoAction = VersionInfoActionList->add("VersionInfoAction");
  VersionInfoAction->setOnExecute([this](Action&) { MainForm.VersionInfoForm->exec(); });
  VersionInfoOKAction = VersionInfoActionList->add("VersionInfoOKAction");
  VersionInfoOKAction->setOnExecute([this](Action&) { MainForm.VersionInfoForm->accept(); });

  CreateMenus();
  MultiReceiverTimer.setEnabled(true);
}

TMainDataModule::~TMainDataModule() {
  MultiReceiverTimer.setEnabled(false);
  delete MainMenu.data();
}

void TMainDataModule::CreateFileActions() {
  FileActionList = new ActionList("FileActionList", this);
  FileAction = FileActionList->add("FileAction");
  ReadIniFileAction = FileActionList->add("ReadIniFileAction");
  ReadIniFileAction->setOnExecute([this](Action&) { ReadIniFile(); });
  WriteIniFileAction = FileActionList->add("WriteIniFileAction");
  WriteIniFileAction->setOnExecute([this](Action&) { WriteIniFile(); });
#ifdef TESSEL_FLAT_PROXY
  // The remote engine's host only sees a quit flag it polls; the status
  // tick rests for a second meanwhile, without holding up the GUI.
  ExitRemoteAction = FileActionList->add("ExitRemoteAction");
  ExitRemoteAction->setOnExecute([this](Action&) {
    TesselQuit();
    MultiReceiverTimer.restFor(1000);
  });
#endif
  // The form closes once this item's trigger has returned: closing frees
  // the data module and with it this action.
  ExitAction = FileActionList->add("ExitAction");
  ExitAction->setOnExecute(
      [this](Action&) { QTimer::singleShot(0, &MainForm, [form = &MainForm] { form->close(); }); });
}

void TMainDataModule::CreateMulticastActions() {
  MulticastActionList = new ActionList("MulticastActionList", this);
  MulticastAction = MulticastActionList->add("MulticastAction");
  MulticastAddMediaAction = MulticastActionList->add("MulticastAddMediaAction");
  MulticastAddMediaAction->setOnExecute([this](Action&) { MainForm.AddMediaForm->exec(); });
  MulticastDeleteMediaAction = MulticastActionList->add("MulticastDeleteMediaAction");
  MulticastDeleteMediaAction->setOnExecute([this](Action&) { DeleteSelectedReceiver(); });
  MulticastDeleteMediaAction->setOnUpdate([this](Action& a) { a.setEnabled(SelectedIndex != -1); });
  MulticastShowReceiveMonitorAction = MulticastActionList->add("MulticastShowReceiveMonitorAction");
  MulticastShowReceiveMonitorAction->setOnExecute([this](Action&) {
    MainForm.ReceiveMonitorForm->show();
    MainForm.ReceiveMonitorForm->raise();
  });
  MulticastRemoteSettingAction = MulticastActionList->add("MulticastRemoteSettingAction");
  MulticastRemoteSettingAction->setOnExecute([this](Action&) { MainForm.MulticastSettingForm->exec(); });
  // Handlers given by the add dialog.
  AddMediaOKAction = MulticastActionList->add("AddMediaOKAction");
  AddMediaCancelAction = MulticastActionList->add("AddMediaCancelAction");
}

void TMainDataModule::CreateShowActions() {
  ShowActionList = new ActionList("ShowActionList", this);
  ShowAction = ShowActionList->add("ShowAction");
  ShowVideoSelectionPanelAction = ShowActionList->add("ShowVideoSelectionPanelAction");
  ShowVideoSelectionPanelAction->setCaption("ビデオ選択パネルの表示(&V)");
  if constexpr (kTesselPanel) {
    ShowVideoSelectionPanelAction->setEnabled(false);
  } else {
    ShowVideoSelectionPanelAction->setOnExecute([this](Action&) {
      MainForm.VideoSelectionForm->show();
      MainForm.VideoSelectionForm->raise();
    });
  }
  ShowOriginalVideoSizeAction = ShowActionList->add("ShowOriginalVideoSizeAction");
  ShowOriginalVideoSizeAction->setOnExecute([](Action&) { TesselSetVideoWindowMinimize(false); });
  ShowOriginalVideoSizeAction->setOnUpdate([](Action& a) { a.setChecked(!TesselGetVideoWindowMinimize()); });
  ShowMinVideoSizeAction = ShowActionList->add("ShowMinVideoSizeAction");
  ShowMinVideoSizeAction->setOnExecute([](Action&) { TesselSetVideoWindowMinimize(true); });
  ShowMinVideoSizeAction->setOnUpdate([](Action& a) { a.setChecked(TesselGetVideoWindowMinimize()); });
}

void TMainDataModule::CreateMenus() {
  MainMenu = new QMenuBar;
  MainMenu->setObjectName("MainMenu");
  FileMenuItem = addSubmenu(MainMenu.data(), "FileMenuItem", FileAction);
  FileMenuItem->addActions({ReadIniFileAction, WriteIniFileAction});
  FileMenuItem->addSeparator();
  if (ExitRemoteAction != nullptr) {
    FileMenuItem->addAction(ExitRemoteAction);
    FileMenuItem->addSeparator();
  }
  FileMenuItem->addAction(ExitAction);

  ShowMenuItem = addSubmenu(MainMenu.data(), "ShowMenuItem", ShowAction);
  ShowVideoSelectionPanel = new QAction(ShowVideoSelectionPanelAction->caption(), ShowMenuItem);
  ShowVideoSelectionPanel->setObjectName("ShowVideoSelectionPanel");
  platform::gui::bindItem(ShowVideoSelectionPanel, ShowVideoSelectionPanelAction, true);
  ShowMenuItem->addAction(ShowVideoSelectionPanel);
  ShowMenuItem->addSeparator();
  ShowMenuItem->addActions({ShowOriginalVideoSizeAction, ShowMinVideoSizeAction});

  MulticastMenuItem = addSubmenu(MainMenu.data(), "MulticastMenuItem", MulticastAction);
  MulticastMenuItem->addActions({MulticastAddMediaAction, MulticastDeleteMediaAction});
  MulticastMenuItem->addSeparator();
  MulticastMenuItem->addAction(MulticastShowReceiveMonitorAction);
  MulticastMenuItem->addSeparator();
  MulticastMenuItem->addAction(MulticastRemoteSettingAction);

  LanguageMenuItem = addSubmenu(MainMenu.data(), "LanguageMenuItem", LanguageAction);
  HelpMenuItem = addSubmenu(MainMenu.data(), "HelpMenuItem", HelpAction);
  HelpMenuItem->addAction(VersionInfoAction);
}

void TMainDataModule::DeleteSelectedReceiver() {
  const TesselLanguage& language = *MainForm.Language;
  if (showMessage(QMessageBox::Question, language.getMessage(language.DW_CONFIRM),
                  language.getMessage(language.DW_AREYOUOK), QMessageBox::Yes | QMessageBox::No,
                  &MainForm) != QMessageBox::Yes)
    return;
  MainForm.RemoveReceiver(SelectedIndex);
  SelectedIndex = -1;
}

void TMainDataModule::ReadIniFile() {
  if (!IniFileOpenDialog.Execute(&MainForm)) return;
  MainForm.UnansweredCall.clear();
  const bool read = TesselReadIniFile(IniFileOpenDialog.FileName.toUtf8().constData());
  MainForm.TrimVideoPanels();
  if (!read) showError(&MainForm, *MainForm.Language, MainForm.Language->DW_READINIFILEERROR, MainForm.UnansweredCall);
}

void TMainDataModule::WriteIniFile() {
  if (!IniFileSaveDialog.Execute(&MainForm)) return;
  MainForm.UnansweredCall.clear();
  if (!TesselWriteIniFile(IniFileSaveDialog.FileName.toUtf8().constData()))
    showError(&MainForm, *MainForm.Language, MainForm.Language->DW_WRITEINIFILEERROR, MainForm.UnansweredCall);
}

bool TMainDataModule::Unanswered() const { return kTesselPanel && MainForm.NoResponse; }

void TMainDataModule::ReceiveMonitorTimerTimer() {
  MainForm.ReceiveMonitorForm->UpdateVideoLabel();
  // The selected stream's figures, zeros while it does not receive; the
  // totals of every stream that receives (no packet-size total). In
  // Tesselpanel the first unanswered call ends the tick: the rest would
  // each wait out their time-out.
  MainForm.ReceiveMonitorTick.start([this, selected = SelectedIndex] {
    std::array<int, 5> figures{};
    std::array<long long, 4> totals{};
    const auto show = [this, &figures, &totals] {
      return [this, figures, totals] {
        TReceiveMonitorForm& monitor = *MainForm.ReceiveMonitorForm;
        monitor.ReceiveRateVideoValue->setText(QString::number(figures[0] / 1024));
        monitor.FrameRateVideoValue->setText(QString::number(figures[1]));
        monitor.DropPacketVideoValue->setText(QString::number(figures[2]));
        monitor.DropFrameVideoValue->setText(QString::number(figures[3]));
        monitor.PacketSizeVideoValue->setText(QString::number(figures[4]));
        monitor.ReceiveRateVideoAllValue->setText(QString::number(totals[0] / 1024));
        monitor.FrameRateVideoAllValue->setText(QString::number(totals[1]));
        monitor.DropPacketVideoAllValue->setText(QString::number(totals[2]));
        monitor.DropFrameVideoAllValue->setText(QString::number(totals[3]));
      };
    };
    int (*const figure[5])(int) = {TesselGetMediaReceiverReceiveRate, TesselGetMediaReceiverFrameRate,
                                   TesselGetMediaReceiverNumDropPackets, TesselGetMediaReceiverNumDropFrames,
                                   TesselGetMediaReceiverPacketSize};
    if (selected != -1 && TesselGetMediaReceiverStreaming(selected))
      for (int k = 0; k < 5; ++k) figures[k] = figure[k](selected);
    if (Unanswered()) return show();
    const int streams = TesselGetNumMediaReceiver();
    for (int i = 0; i < streams; ++i) {
      const bool streaming = TesselGetMediaReceiverStreaming(i);
      if (Unanswered()) return show();
      if (!streaming) continue;
      for (int k = 0; k < 4; ++k) totals[k] += figure[k](i);
    }
    return show();
  });
}
