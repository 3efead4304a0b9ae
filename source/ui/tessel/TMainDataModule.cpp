/*
 * Builds the multi-stream programs' actions and menus, and runs the receive monitor's tick. The
 * constructor creates each action list first, then the menus that take its actions, and switches
 * the main form's status timer on last; the destructor switches it off. Commands call the linked
 * library directly or open the main form's dialogs. The monitor tick asks the engine for the
 * selected stream's figures and every stream's figures, then posts them to the monitor's labels.
 * In the panel build it reads only within a time budget and stops at the first unanswered call.
 */
#include "TMainDataModule.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <array>
#include <limits>

#include "TAddMediaForm.h"
#include "TMulticastSettingForm.h"
#include "TMultiReceiverMainForm.h"
#include "TReceiveMonitorForm.h"
#include "TVersionInfoForm.h"
#include "TVideoSelectionForm.h"
#include "TesselLanguage.h"
#include "dialog_fields.h"
#include "signal_end.h"
#include "tessel_build.h"

using platform::gui::TickWalk;

TMainDataModule::TMainDataModule(TMultiReceiverMainForm& mainForm)
    : ProgramDataModule(mainForm, mainForm.Answers),
      MainForm(mainForm),
      MultiReceiverTimer(mainForm.MultiReceiverTimer),
      ReceiveMonitorTimer(new QTimer(this)),
      _monitorStreams(kTesselPanel ? TickWalk::kPanelBudget : TickWalk::kWhole) {
  // The interval is set here but the timer is not started, so nothing ticks until it is started
  // elsewhere.
  ReceiveMonitorTimer->setInterval(500);
  connect(ReceiveMonitorTimer, &QTimer::timeout, this, [this] { ReceiveMonitorTimerTimer(); });

  // The action lists must exist before CreateMenus, which adds their actions to the menus,
  // including ExitRemoteAction made by CreateExitActions.
  CreateFileActions();
  CreateMulticastActions();
  CreateShowActions();

  // Handlers given by the multicast settings dialog.
  MulticastSettingActionList = new ActionList("MulticastSettingActionList", this);
  CreateIPv6AddressAction = MulticastSettingActionList->add("CreateIPv6AddressAction");
  CreateIPv4AddressAction = MulticastSettingActionList->add("CreateIPv4AddressAction");
  AddressUpdateAction = MulticastSettingActionList->add("AddressUpdateAction");
  TTLUpdateAction = MulticastSettingActionList->add("TTLUpdateAction");

  // This takes a getter rather than the window, because FormCreate makes the data module before
  // VersionInfoForm.
  CreateHelpActions([this] { return MainForm.VersionInfoForm.get(); });

  CreateMenus();
  // The status timer is switched on only once every action and menu exists.
  MultiReceiverTimer.setEnabled(true);
}

TMainDataModule::~TMainDataModule() { MultiReceiverTimer.setEnabled(false); }

void TMainDataModule::CreateFileActions() {
  FileActionList = new ActionList("FileActionList", this);
  FileAction = FileActionList->add("FileAction");
  ReadIniFileAction = FileActionList->add("ReadIniFileAction");
  ReadIniFileAction->setOnExecute([this](Action&) { ReadIniFile(); });
  WriteIniFileAction = FileActionList->add("WriteIniFileAction");
  WriteIniFileAction->setOnExecute([this](Action&) { WriteIniFile(); });
#ifdef TESSEL_FLAT_PROXY
  CreateExitActions(FileActionList, MultiReceiverTimer, TesselQuit);
#else
  CreateExitActions(FileActionList, MultiReceiverTimer, nullptr);
#endif
}

void TMainDataModule::CreateMulticastActions() {
  MulticastActionList = new ActionList("MulticastActionList", this);
  MulticastAction = MulticastActionList->add("MulticastAction");
  MulticastAddMediaAction = MulticastActionList->add("MulticastAddMediaAction");
  MulticastAddMediaAction->setOnExecute([this](Action&) { MainForm.AddMediaForm->exec(); });
  MulticastDeleteMediaAction = MulticastActionList->add("MulticastDeleteMediaAction");
  MulticastDeleteMediaAction->setOnExecute([this](Action&) { DeleteSelectedReceiver(); });
  // Delete stays disabled while nothing is selected (SelectedIndex -1).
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
  // The panel build has no video selection window: the action stays disabled and has no Execute.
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
  // Both size items read the one engine flag, so exactly one of them shows checked when the menu
  // opens.
  ShowOriginalVideoSizeAction->setOnUpdate([](Action& a) { a.setChecked(!TesselGetVideoWindowMinimize()); });
  ShowMinVideoSizeAction = ShowActionList->add("ShowMinVideoSizeAction");
  ShowMinVideoSizeAction->setOnExecute([](Action&) { TesselSetVideoWindowMinimize(true); });
  ShowMinVideoSizeAction->setOnUpdate([](Action& a) { a.setChecked(TesselGetVideoWindowMinimize()); });
}

void TMainDataModule::CreateMenus() {
  CreateMenuBar();
  FileMenuItem = addSubmenu(MainMenu.data(), "FileMenuItem", FileAction);
  FileMenuItem->addActions({ReadIniFileAction, WriteIniFileAction});
  FileMenuItem->addSeparator();
  if (ExitRemoteAction != nullptr) {
    FileMenuItem->addAction(ExitRemoteAction);
    FileMenuItem->addSeparator();
  }
  FileMenuItem->addAction(ExitAction);

  ShowMenuItem = addSubmenu(MainMenu.data(), "ShowMenuItem", ShowAction);
  // The item copies the action's caption once and then keeps its own, while bindItem ties its
  // state to the action.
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

  CreateLanguageAndHelpMenus();
}

void TMainDataModule::DeleteSelectedReceiver() {
  const TesselLanguage& language = *MainForm.Language;
  // Any answer but Yes, including closing the box, returns with the selection kept.
  if (showMessage(QMessageBox::Question, language.getMessage(language.DW_CONFIRM),
                  language.getMessage(language.DW_AREYOUOK), QMessageBox::Yes | QMessageBox::No,
                  &MainForm) != QMessageBox::Yes)
    return;
  // The panel removes by index only while the desk still lists the clicked address there; the desk
  // removes by index alone.
  if constexpr (kTesselPanel)
    MainForm.RemoveListedReceiver(SelectedIndex, SelectedAddress);
  else
    MainForm.RemoveReceiver(SelectedIndex);
  // The selection is cleared whether or not the removal succeeded.
  SelectedIndex = -1;
}

void TMainDataModule::ReadIniFile() {
  SettingsFileCommand(IniFileOpenDialog, *MainForm.Language, MainForm.Language->DW_READINIFILEERROR,
                      MainForm.UnansweredCall, [this](const QString& path) {
                        const bool read = TesselReadIniFile(path.toUtf8().constData());
                        // The trim runs whether or not the read succeeded; it drops panels beyond
                        // the engine's stream count, left by an add that failed inside the read.
                        MainForm.TrimVideoPanels();
                        return read;
                      },
                      &MainForm.NotAppliedSetting);
}

void TMainDataModule::WriteIniFile() {
  SettingsFileCommand(IniFileSaveDialog, *MainForm.Language, MainForm.Language->DW_WRITEINIFILEERROR,
                      MainForm.UnansweredCall,
                      [](const QString& path) { return TesselWriteIniFile(path.toUtf8().constData()); });
}

bool TMainDataModule::Unanswered() const {
  // This is always false in the desk build; in the panel build it is true after a failed call or
  // while the program is ending on a signal.
  return kTesselPanel && (MainForm.NoResponse || platform::gui::SignalEnd::pending());
}

void TMainDataModule::ReceiveMonitorTimerTimer() {
  MainForm.ReceiveMonitorForm->UpdateVideoLabel();
  // The selected stream's figures, zeros while it does not receive; the
  // totals of every stream that receives (no packet-size total), from each
  // stream's last figures. In Tesselpanel a turn asks the streams for a
  // limited time, and the call that stays unanswered however often asked
  // ends it (the rest would each wait out their time-out), leaving every
  // figure as it was; once the engine is gone they all show 0.
  MainForm.ReceiveMonitorTick.start([this, selected = SelectedIndex] {
    const auto begun = TickWalk::Clock::now();
    // The totals are summed in long long from each stream's last figures. The returned closure
    // holds copies, and the labels are written when the tick shows its result. Rates show in units
    // of 1024: 1536000 shows as 1500.
    const auto show = [this] {
      std::array<long long, 4> totals{};
      for (const std::array<int, 4>& stream : _streamFigures)
        for (int k = 0; k < 4; ++k) totals[k] += stream[k];
      // The counts stop at an int's largest, as each stream's do.
      for (const int k : {2, 3}) totals[k] = std::min<long long>(totals[k], std::numeric_limits<int>::max());
      return [this, figures = _selectedFigures, totals] {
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
    // An unanswered call keeps the last figures; only when the engine counts as gone are they
    // zeroed, so the monitor then shows 0 everywhere.
    const auto unanswered = [this] {
      if (!Unanswered()) return false;
      if (MainForm.EngineGone()) {
        _selectedFigures = {};
        _streamFigures.clear();
      }
      return true;
    };
    // The order here fixes the label order in show: rate, frame rate, dropped packets, dropped
    // frames, packet size. The per-stream walk uses only the first four, so there is no
    // packet-size total.
    int (*const figure[5])(int) = {TesselGetMediaReceiverReceiveRate, TesselGetMediaReceiverFrameRate,
                                   TesselGetMediaReceiverNumDropPackets, TesselGetMediaReceiverNumDropFrames,
                                   TesselGetMediaReceiverPacketSize};
    // Each query asked again within the turn's time while its reply is lost (Tesselpanel).
    platform::gui::AnswerWatch& answers = MainForm.Answers;
    // Every ask in this tick shares one deadline measured from its start, so retries of lost
    // replies cannot stretch the tick past the panel budget.
    const auto until = begun + TickWalk::kPanelBudget;
    std::array<int, 5> selectedFigures{};
    // With no selection, or a selected stream that is not streaming, the selected figures become
    // all zeros.
    if (selected != -1) {
      const bool streaming = answers.ask([selected] { return TesselGetMediaReceiverStreaming(selected); }, until);
      // An early return skips the assignment below, so the previous selected figures are shown
      // unchanged.
      if (unanswered()) return show();
      for (int k = 0; k < 5 && streaming; ++k) {
        selectedFigures[k] = answers.ask([&figure, k, selected] { return figure[k](selected); }, until);
        if (unanswered()) return show();
      }
    }
    _selectedFigures = selectedFigures;
    const int streams = answers.ask(TMultiReceiverMainForm::StreamCount, until);
    if (unanswered()) return show();
    // Resizing keeps the figures of streams still counted, gives new streams zeros and drops those
    // past the count.
    _streamFigures.resize(static_cast<std::size_t>(streams));
    // The callback returns false to end the walk at an unanswered call; a stream that is not
    // streaming contributes zeros.
    _monitorStreams.turn(streams, begun, [this, &answers, &figure, &unanswered, until](int i) {
      std::array<int, 4> asked{};
      const bool streaming = answers.ask([i] { return TesselGetMediaReceiverStreaming(i); }, until);
      if (unanswered()) return false;
      for (int k = 0; k < 4 && streaming; ++k) {
        asked[k] = answers.ask([&figure, k, i] { return figure[k](i); }, until);
        if (unanswered()) return false;
      }
      _streamFigures[static_cast<std::size_t>(i)] = asked;
      return true;
    });
    // A walk that ran out of budget or hit an unanswered call still shows totals, built from the
    // figures last stored for each stream.
    return show();
  });
}
