#include "TMultiReceiverMainForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTableWidget>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <vector>
#include <string_view>

#include "dialog_fields.h"
#include "engine_lists.h"
#include "TAddMediaForm.h"
#include "TErrorMessageForm.h"
#include "TMainDataModule.h"
#include "TMulticastSettingForm.h"
#include "TReceiveMonitorForm.h"
#include "TVersionInfoForm.h"
#include "TVideoSelectionForm.h"
#include "TesselLanguage.h"
#include "gui_program.h"
#include "media_types.h"
#include "plain_label.h"
#include "qt_message_box.h"
#include "signal_end.h"
#include "tessel_build.h"
#include "tessel_flat_replies.h"
#include "video_panels.h"
#include "vzFlowLayout.h"

namespace {

// The UI callback registered with the library: the main form is the user pointer.
int UICallback(const char* event, std::intptr_t datum, void* user) {
  if (user != nullptr) static_cast<TMultiReceiverMainForm*>(user)->HandleUIEvent(event, datum);
  return 0;
}

QString readRegistry(const char* key, const QString& defaultValue) {
  char value[VZ_FLAT_REGISTRY_VALUE_SIZE] = "";
  TesselReadRegistry(kTesselGuiSection, key, defaultValue.toUtf8().constData(), value);
  value[sizeof value - 1] = '\0';
  return QString::fromUtf8(value);
}

// A text result of the library, copied before the next one overwrites it.
QString textOf(const char* result) { return QString::fromUtf8(result != nullptr ? result : ""); }

// The status bar's panel: 300 pixels, or as wide as its text where that is
// longer (a failure with its address); clipped where the window is narrower.
class StatusPanel : public PlainLabel {
 public:
  explicit StatusPanel(QWidget* parent) : PlainLabel(parent) {}
  QSize sizeHint() const override {
    const QSize text = PlainLabel::sizeHint();
    return {std::max(kWidth, text.width()), text.height()};
  }
  QSize minimumSizeHint() const override { return {0, PlainLabel::minimumSizeHint().height()}; }

 private:
  static constexpr int kWidth = 300;
};

[[maybe_unused]] void setCell(QTableWidget* grid, int row, int column, const QString& text) {
  if (QTableWidgetItem* item = grid->item(row, column)) {
    item->setText(text);
    return;
  }
  grid->setItem(row, column, new QTableWidgetItem(text));
}

[[maybe_unused]] QTableWidget* makeGrid(QWidget* parent) {
  auto* grid = new QTableWidget(1, 3, parent);
  grid->setObjectName("VideoStringGrid");
  grid->setFrameShape(QFrame::NoFrame);
  grid->setHorizontalHeaderLabels({"Address:", "Caption:", "Status:"});  // fixed, not translated
  grid->verticalHeader()->hide();
  grid->verticalHeader()->setMinimumSectionSize(1);
  grid->verticalHeader()->setDefaultSectionSize(14);
  grid->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  grid->horizontalHeader()->setHighlightSections(false);
  grid->setColumnWidth(0, 128);
  grid->setColumnWidth(1, 193);
  grid->setColumnWidth(2, 128);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  QFont font = grid->font();
  font.setPixelSize(11);
  grid->setFont(font);
  return grid;
}

}  // namespace

TMultiReceiverMainForm::TMultiReceiverMainForm()
    : Answers([] { TesselGetNumMediaReceiver(); }, &tessel_flat::waitsForReply),
      MultiReceiverTick([this] { ShowEngineBusy(); }),
      ReceiveMonitorTick([this] { ShowEngineBusy(); },
                         kTesselPanel ? EngineTick::Mode::Inline : EngineTick::Mode::OffThread) {
  setObjectName("MultiReceiverMainForm");
  setAttribute(Qt::WA_QuitOnClose, false);
  auto* statusBar = new QStatusBar(this);
  statusBar->setObjectName("StatusBar");
  StatusPanel0 = new StatusPanel(statusBar);
  StatusPanel0->setObjectName("StatusPanel0");
  statusBar->addWidget(StatusPanel0);
  setStatusBar(statusBar);
  MultiReceiverTimer.setOnTick([this] { MultiReceiverTimerTimer(); });

  if constexpr (kTesselPanel) {
    VideoStringGrid = makeGrid(this);
    connect(VideoStringGrid, &QTableWidget::cellClicked, this, [this](int row) { VideoStringGridClick(row); });
    setCentralWidget(VideoStringGrid);
  } else {
    VideoRenderBaseScrollBox = new VideoScrollBox(this);
    VideoRenderBaseScrollBox->setOnClick([this] { VideoRenderBaseScrollBoxClick(); });
    VideoRenderBaseScrollBox->setOnResize([this] { VideoRenderBaseScrollBoxResize(); });
    setCentralWidget(VideoRenderBaseScrollBox);
  }
  resize(493, 325);
}

std::unique_ptr<TMultiReceiverMainForm> TMultiReceiverMainForm::create(const QString& programPath) {
  std::unique_ptr<TMultiReceiverMainForm> form(new TMultiReceiverMainForm);
  if (!form->FormCreate(programPath)) return nullptr;
  return form;
}

bool TMultiReceiverMainForm::FormCreate(const QString& programPath) {
  // A box the engine's start raises speaks the language stored at the last Exit.
  platform::gui::setMessageBoxLanguage(readRegistry("Language", kFirstLanguage));
  _initialized = TesselInitialize();
  if (!_initialized) return false;

  const TVersionInfoForm::Design about{
      kTesselPanel ? "MultiReceiverRemoteIconImage" : "MultiReceiverIconImage",
      kTesselPanel ? "MultiReceiverRemoteIconBorderPanel" : "MultiReceiverIconBorderPanel",
      drawProgramIcon(QColor(0, 128, 128), 'M'), true};
  std::vector<QWidget*> windows;
  if constexpr (kTesselPanel) {
    MainDataModule = std::make_unique<TMainDataModule>(*this);
    AddMediaForm = std::make_unique<TAddMediaForm>(*MainDataModule);
    ReceiveMonitorForm = std::make_unique<TReceiveMonitorForm>(*MainDataModule);
    MulticastSettingForm = std::make_unique<TMulticastSettingForm>(*MainDataModule);
    VersionInfoForm = std::make_unique<TVersionInfoForm>(about);
    windows = {this, AddMediaForm.get(), ReceiveMonitorForm.get(), MulticastSettingForm.get(), VersionInfoForm.get()};
  } else {
    FlowLayout = std::make_unique<vzFlowLayout>();
    ErrorMessageForm = std::make_unique<TErrorMessageForm>();
    MainDataModule = std::make_unique<TMainDataModule>(*this);
    AddMediaForm = std::make_unique<TAddMediaForm>(*MainDataModule);
    VideoSelectionForm = std::make_unique<TVideoSelectionForm>(*MainDataModule);
    ReceiveMonitorForm = std::make_unique<TReceiveMonitorForm>(*MainDataModule);
    VersionInfoForm = std::make_unique<TVersionInfoForm>(about);
    MulticastSettingForm = std::make_unique<TMulticastSettingForm>(*MainDataModule);
    windows = {this,
               ErrorMessageForm.get(),
               AddMediaForm.get(),
               VideoSelectionForm.get(),
               ReceiveMonitorForm.get(),
               VersionInfoForm.get(),
               MulticastSettingForm.get()};
  }
  setMenuBar(MainDataModule->MainMenu);
  platform::gui::bindButton(VersionInfoForm->VersionInfoOKButton, MainDataModule->VersionInfoOKAction);

  Language = std::make_unique<TesselLanguage>(*this, programPath);
  NoResponse = false;
  TesselSetUICallbackFunction(UICallback, this);

  // The built-in Japanese texts are the windows' design captions; a stored
  // code that no language offers then applies nothing.
  Language->applyJapanese();
  Language->selectCode(readRegistry("Language", Language->getCode(0)));
  // Centred at their sizes with the texts of the language just applied; a
  // later language grows them where its texts need more room.
  for (QWidget* window : windows) {
    GrowToContents(window);
    CenterOnDesktop(window);
  }
  Language->addAfterApply([this, windows] {
    RefitVideoPanels();  // their status lines changed
    for (QWidget* window : windows) GrowToContents(window);
  });
  return true;
}

TMultiReceiverMainForm::~TMultiReceiverMainForm() {
  FormClose();
  // FormDestroy; also after a failed Initialize: it releases what Initialize made.
  if (!kTesselPanel || !_initialized) TesselShutdown();
}

void TMultiReceiverMainForm::closeEvent(QCloseEvent* event) {
  FormClose();
  QMainWindow::closeEvent(event);
}

void TMultiReceiverMainForm::FormClose() {
  if (_closed || !_initialized) return;
  _closed = true;
  Events.close();  // engine events no longer reach the windows freed below
  MultiReceiverTimer.setEnabled(false);
  MultiReceiverTick.close();  // each waits for a tick still asking
  ReceiveMonitorTick.close();
  TesselWriteRegistry(kTesselGuiSection, "Language", Language->getCurrentCode().toUtf8().constData());
  Language.reset();
  if constexpr (kTesselPanel) {
    VersionInfoForm.reset();
    MulticastSettingForm.reset();
    ReceiveMonitorForm.reset();
    AddMediaForm.reset();
    MainDataModule.reset();
    TesselShutdown();
  } else {
    MulticastSettingForm.reset();
    VersionInfoForm.reset();
    ReceiveMonitorForm.reset();
    VideoSelectionForm.reset();
    AddMediaForm.reset();
    MainDataModule.reset();
    ErrorMessageForm.reset();
    FlowLayout.reset();
  }
}

void TMultiReceiverMainForm::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Delete && MainDataModule && MainDataModule->SelectedIndex != -1) {
    MainDataModule->DeleteSelectedReceiver();
    return;
  }
  if (event->key() == Qt::Key_E && (event->modifiers() & Qt::ControlModifier) && ErrorMessageForm) {
    ErrorMessageForm->show();
    ErrorMessageForm->raise();
    return;
  }
  QMainWindow::keyReleaseEvent(event);
}

void TMultiReceiverMainForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (VideoStringGrid == nullptr) return;
  const int rest = width() - VideoStringGrid->columnWidth(0) - VideoStringGrid->columnWidth(1);
  if (rest > 0) VideoStringGrid->setColumnWidth(2, rest);
}

int TMultiReceiverMainForm::HandleUIEvent(const char* event, std::intptr_t datum) {
  if (event == nullptr) return 0;
  const std::string_view name(event);
  if (name == "SettingNotApplied") {
    // Raised inside the settings file read the GUI thread called.
    if (datum != 0 && NotAppliedSetting.isEmpty())
      NotAppliedSetting = QString::fromUtf8(reinterpret_cast<const char*>(datum));
    return 0;
  }
  if constexpr (kTesselPanel) {
    // Raised on the GUI thread inside the remote call it reports.
    if (name == "InvokeSucceeded") {
      NoResponse = false;
      Answers.note(true, reinterpret_cast<const char*>(datum));
    } else if (name == "InvokeFailed") {
      NoResponse = true;
      Answers.note(false, reinterpret_cast<const char*>(datum));
      UnansweredCall = datum != 0 ? QString::fromUtf8(reinterpret_cast<const char*>(datum)) : QString();
    }
    return 0;
  }
  const int index = static_cast<int>(datum);
  if (name == "TimerStop") {
    MultiReceiverTimer.pause();  // takes effect before the engine goes on
  } else if (name == "TimerStart") {
    MultiReceiverTimer.resume();
  } else if (name == "ResizePanel") {
    Events.deliver([this, index] {
      ResizeVideoPanel(index);
      LayOutGrown();
    });
  } else if (name == "ResizePanelAll") {
    Events.deliver([this] { ResizeAllVideoPanels(); });
  } else if (name == "AddMediaReceiver") {
    // Only inside the desk's own add, on the GUI thread: the engine reads
    // the window from the record when this returns.
    if (QThread::currentThread() == thread() && datum != 0)
      Events.deliver([this, datum] { AddMediaReceiverEvent(reinterpret_cast<void*>(datum)); });
  } else if (name == "RemoveMediaReceiver") {
    Events.deliver([this, index] { RemoveMediaReceiverEvent(index); });
  }
  return 0;
}

void TMultiReceiverMainForm::AddMediaReceiverEvent(void* info) {
  auto* record = static_cast<AddMediaReceiverInfo*>(info);
  TrimVideoPanels();  // an add that failed earlier in the same call (a settings file)
  VideoPanel* panel = CreateVideoPanel(textOf(record->address));
  record->window = panel->nativeId();
  LayOut();
}

void TMultiReceiverMainForm::RemoveMediaReceiverEvent(int index) {
  // The selection stays with its stream: the later ones move down by one.
  int& selected = MainDataModule->SelectedIndex;
  if (selected == index)
    selected = -1;
  else if (selected > index)
    --selected;
  VideoSelectionForm->RemoveStream(index);
  if (VideoRenderBaseScrollBox->remove(index)) LayOut();
}

int TMultiReceiverMainForm::StreamCount() {
  return engine_lists::walked(TesselGetNumMediaReceiver(), engine_lists::kMaxStreams);
}

void TMultiReceiverMainForm::TrimVideoPanels() {
  if (VideoRenderBaseScrollBox == nullptr) return;
  const int streams = StreamCount();
  bool trimmed = false;
  while (static_cast<int>(VideoRenderBaseScrollBox->panels().size()) > streams)
    trimmed = VideoRenderBaseScrollBox->remove(static_cast<int>(VideoRenderBaseScrollBox->panels().size()) - 1);
  if (trimmed) LayOut();
}

void TMultiReceiverMainForm::LayOut() {
  if (FlowLayout && VideoRenderBaseScrollBox) FlowLayout->layout(*VideoRenderBaseScrollBox);
}

void TMultiReceiverMainForm::LayOutGrown() {
  LayOut();
  if (VideoRenderBaseScrollBox == nullptr || FlowLayout == nullptr) return;
  const QSize wanted = VideoRenderBaseScrollBox->extent() + QSize(FlowLayout->margin(), FlowLayout->margin());
  QSize grown = size() + (wanted - VideoRenderBaseScrollBox->viewport()->size()).expandedTo({0, 0});
  if (const QScreen* screen = this->screen())
    grown = grown.boundedTo(screen->availableGeometry().size() - (frameGeometry().size() - size()));
  grown = grown.expandedTo(size());
  if (grown != size()) resize(grown);  // the scroll box's resize lays them out again
}

VideoPanel* TMultiReceiverMainForm::CreateVideoPanel(const QString& address) {
  auto* panel = new VideoPanel(address, VideoRenderBaseScrollBox->contents());
  panel->fit(VideoPanel::kNoVideo, StatusLines());
  panel->setOnClick([this](VideoPanel* clicked) { VideoPanelClick(clicked); });
  VideoRenderBaseScrollBox->append(panel);
  return panel;
}

void TMultiReceiverMainForm::ResizeVideoPanel(int index) {
  VideoPanel* panel = VideoRenderBaseScrollBox != nullptr ? VideoRenderBaseScrollBox->panel(index) : nullptr;
  if (panel == nullptr) return;
  TesselSetMediaReceiverVideoPosition(index, VideoPanel::kVideoLeft, VideoPanel::kVideoTop);
  int width = 0;
  int height = 0;
  TesselGetMediaReceiverVideoSize(index, &width, &height);
  QSize video(width, height);
  // No video size known yet, or one beyond any picture (a panel costs its size in memory).
  using platform::media::kMaxPictureSide;
  if (width <= 1 || height <= 1 || width > kMaxPictureSide || height > kMaxPictureSide) video = VideoPanel::kNoVideo;
  panel->fit(video, StatusLines());
}

QStringList TMultiReceiverMainForm::StatusLines() const {
  const TesselLanguage& l = *Language;
  QStringList lines;
  for (int state : {l.DW_SOCKETERROR, l.DW_STATUSRECEIVE, l.DW_STATUSSTOP})
    lines << VideoPanel::statusLine(l.getMessage(state));
  return lines;
}

void TMultiReceiverMainForm::RefitVideoPanels() {
  if (VideoRenderBaseScrollBox == nullptr) return;
  for (VideoPanel* panel : VideoRenderBaseScrollBox->panels()) panel->fit(panel->video(), StatusLines());
  LayOutGrown();
}

void TMultiReceiverMainForm::ResizeAllVideoPanels() {
  const int streams = StreamCount();
  for (int i = 0; i < streams; ++i) ResizeVideoPanel(i);
  LayOutGrown();
}

void TMultiReceiverMainForm::SelectVideoPanel(int index) {
  VideoPanel* chosen = VideoRenderBaseScrollBox != nullptr ? VideoRenderBaseScrollBox->panel(index) : nullptr;
  if (chosen == nullptr) return;
  VideoRenderBaseScrollBox->scrollToPanel(index);
  for (VideoPanel* panel : VideoRenderBaseScrollBox->panels()) panel->setSelected(false);
  MainDataModule->SelectedIndex = index;
  chosen->setSelected(true);
}

void TMultiReceiverMainForm::VideoPanelClick(VideoPanel* clicked) {
  const std::vector<VideoPanel*>& panels = VideoRenderBaseScrollBox->panels();
  for (std::size_t i = 0; i < panels.size(); ++i) {
    panels[i]->setSelected(panels[i] == clicked);
    if (panels[i] == clicked) MainDataModule->SelectedIndex = static_cast<int>(i);
  }
}

void TMultiReceiverMainForm::VideoRenderBaseScrollBoxClick() {
  for (VideoPanel* panel : VideoRenderBaseScrollBox->panels()) panel->setSelected(false);
  MainDataModule->SelectedIndex = -1;
}

void TMultiReceiverMainForm::VideoRenderBaseScrollBoxResize() { LayOut(); }

void TMultiReceiverMainForm::VideoStringGridClick(int row) {
  if (!MainDataModule) return;
  MainDataModule->SelectedIndex = row;  // row 0 is stream 0
  const QTableWidgetItem* address = VideoStringGrid->item(row, 0);
  MainDataModule->SelectedAddress = address != nullptr ? address->text() : QString();
}

QString TMultiReceiverMainForm::StatusText() const { return StatusPanel0->text(); }

std::optional<bool> TMultiReceiverMainForm::Lists(const QString& address) {
  const QByteArray text = address.toUtf8();
  const auto unread = [this] { return kTesselPanel && (NoResponse || platform::gui::SignalEnd::pending()); };
  const int streams = Answers.ask(StreamCount);
  if (unread()) return std::nullopt;
  for (int i = 0; i < streams; ++i) {
    const char* listed = Answers.ask([i] { return TesselGetMediaReceiverAddress(i); });
    if (unread()) return std::nullopt;
    if (listed != nullptr && std::strcmp(listed, text.constData()) == 0) return true;
  }
  return false;
}

bool TMultiReceiverMainForm::AddReceiver(const QString& address, Failure failure) {
  // Only a multicast group makes a stream: the panel's add is refused here,
  // as the engine refuses the desk's.
  if (!isMulticastGroup(address)) {
    Fail(Language->DW_ADDRECEIVERERROR, address, failure);
    return false;
  }
  // Tesselpanel: the desk's list as it stands decides, so a call of it that
  // went unanswered adds nothing (a lost reply reads as no stream there).
  const std::optional<bool> listed = Lists(address);
  if (!listed) {
    FailUnanswered(Language->DW_ADDRECEIVERERROR, address, failure);
    return false;
  }
  if (*listed) {
    Fail(Language->DW_RECEIVEREXISTERROR, address, failure);
    return false;
  }
  const QByteArray text = address.toUtf8();
  bool added = TesselAddMediaReceiver(text.constData());
  TrimVideoPanels();
  if (!kTesselPanel) {
    if (!added) Fail(Language->DW_ADDRECEIVERERROR, address, failure);
    return added;
  }
  // Tesselpanel: a lost reply leaves open whether the desk queued the add.
  // It is asked again while the desk's list, read again, lacks it (the desk
  // holds an add it waits with once); then the list tells what became of
  // it, as it does of one the desk queued: the desk carries it out at its
  // next status tick, or restarted without it, or could not add it.
  const auto now = std::chrono::steady_clock::now();
  for (int sends = 1; NoResponse && sends < platform::gui::AnswerWatch::kTries; ++sends) {
    const std::optional<bool> shows = Lists(address);
    if (!shows) break;
    if (*shows) return true;
    added = TesselAddMediaReceiver(text.constData());
  }
  if (platform::gui::SignalEnd::pending()) return false;
  if (NoResponse) return Settle({true, address, now + kRequestPending});
  if (!added) {
    Fail(Language->DW_ADDRECEIVERERROR, address, failure);
    return false;
  }
  _outcomes.push_back({true, address, now + kRequestPending});
  return true;
}

bool TMultiReceiverMainForm::RemoveReceiver(int index, Failure failure) {
  const bool removed = TesselRemoveMediaReceiver(index);
  if (!removed) Fail(Language->DW_REMOVERECEIVERERROR, QString::number(index), failure);
  return removed;
}

bool TMultiReceiverMainForm::RemoveListedReceiver(int index, const QString& address) {
  const QString listed = textOf(Answers.ask([index] { return TesselGetMediaReceiverAddress(index); }));
  if (NoResponse || platform::gui::SignalEnd::pending()) {
    FailUnanswered(Language->DW_REMOVERECEIVERERROR, address, Failure::Box);
    return false;
  }
  if (address.isEmpty() || listed != address) {
    MultiReceiverTimerTimer();  // the grid read again
    if (!platform::gui::SignalEnd::pending())
      showMessage(QMessageBox::Warning, Language->getMessage(Language->DW_ERROR),
                  Language->getMessage(Language->DW_LISTCHANGED), QMessageBox::Ok, this);
    return false;
  }
  // A lost reply leaves open whether the desk queued the removal: it is
  // asked again while the desk shows the stream at the index (the desk takes
  // the stream the check just before found, and holds its removal once),
  // else what became of it is read, as it is of one the desk queued.
  const auto now = std::chrono::steady_clock::now();
  bool removed = TesselRemoveMediaReceiver(index);
  for (int tries = 1; NoResponse && !platform::gui::SignalEnd::pending(); ++tries) {
    const QString again = tries < platform::gui::AnswerWatch::kTries
                              ? textOf(Answers.ask([index] { return TesselGetMediaReceiverAddress(index); }))
                              : QString();
    if (NoResponse || again != address) return Settle({false, address, now + kRequestPending});
    removed = TesselRemoveMediaReceiver(index);
  }
  if (platform::gui::SignalEnd::pending()) return false;
  // Refused: the stream the check found went meanwhile (by another hand),
  // or the desk could not queue its removal. The list says which.
  if (!removed) return Settle({false, address, now});
  _outcomes.push_back({false, address, now + kRequestPending});
  return true;
}

std::optional<std::vector<QString>> TMultiReceiverMainForm::ReadList(const ListRead* known) {
  const auto unread = [this] { return NoResponse || platform::gui::SignalEnd::pending(); };
  const bool counted = known != nullptr && known->counted;
  const int streams = counted ? known->count : Answers.ask(StreamCount);
  if (!counted && unread()) return std::nullopt;
  std::vector<QString> list;
  for (int i = 0; i < streams; ++i) {
    const auto at = static_cast<std::size_t>(i);
    if (counted && at < known->addresses.size() && known->addresses[at]) {
      list.push_back(*known->addresses[at]);
      continue;
    }
    list.push_back(textOf(Answers.ask([i] { return TesselGetMediaReceiverAddress(i); })));
    if (unread()) return std::nullopt;
  }
  return list;
}

bool TMultiReceiverMainForm::Settle(const Outcome& outcome) {
  const Verdict verdict = Judge(outcome, ReadList(), std::chrono::steady_clock::now());
  if (verdict == Verdict::Open) _outcomes.push_back(outcome);
  Tell(outcome, verdict);
  return verdict == Verdict::Done;
}

TMultiReceiverMainForm::Verdict TMultiReceiverMainForm::Judge(const Outcome& outcome,
                                                              const std::optional<std::vector<QString>>& list,
                                                              std::chrono::steady_clock::time_point now) {
  if (platform::gui::SignalEnd::pending()) return Verdict::Open;  // ending: nothing more is said
  std::optional<bool> listed;
  if (list) listed = std::find(list->begin(), list->end(), outcome.address) != list->end();
  if (listed == std::optional<bool>(outcome.add)) return Verdict::Done;
  if (now < outcome.until && (listed || !EngineGone())) return Verdict::Open;
  return listed ? Verdict::Failed : Verdict::FailedUnanswered;
}

void TMultiReceiverMainForm::Tell(const Outcome& outcome, Verdict verdict) {
  const int message = outcome.add ? Language->DW_ADDRECEIVERERROR : Language->DW_REMOVERECEIVERERROR;
  if (verdict == Verdict::Failed)
    Fail(message, outcome.address, Failure::Box);
  else if (verdict == Verdict::FailedUnanswered)
    FailUnanswered(message, outcome.address, Failure::Box);
}

void TMultiReceiverMainForm::SettleOutcomes(std::chrono::steady_clock::time_point now) {
  SettleOutcomes(now, nullptr);
}

// One reading of the list judges them all; the boxes come after, so that
// none is judged by a list read before a box waited for its user.
void TMultiReceiverMainForm::SettleOutcomes(std::chrono::steady_clock::time_point now, const ListRead* known) {
  // A box's own loop may come back here: the open ones are put back after.
  std::vector<Outcome> open;
  open.swap(_outcomes);
  const std::optional<std::vector<QString>> list = ReadList(known);
  std::vector<std::pair<Outcome, Verdict>> told;
  std::erase_if(open, [&](const Outcome& outcome) {
    const Verdict verdict = Judge(outcome, list, now);
    if (verdict != Verdict::Open) told.emplace_back(outcome, verdict);
    return verdict != Verdict::Open;
  });
  _outcomes.insert(_outcomes.begin(), open.begin(), open.end());
  for (const auto& [outcome, verdict] : told) Tell(outcome, verdict);
}

void TMultiReceiverMainForm::FailUnanswered(int message, const QString& detail, Failure failure) {
  if (platform::gui::SignalEnd::pending()) return;  // ending: its turn comes now
  const TesselLanguage& l = *Language;
  if (failure == Failure::Box)
    showMessage(QMessageBox::Critical, l.getMessage(l.DW_ERROR),
                withUnansweredCall(l.getMessage(message), l.getMessage(l.DW_REMOTEINVOKETIMEOUT), UnansweredCall),
                QMessageBox::Ok, this);
  else
    Fail(message, detail, failure);
}

void TMultiReceiverMainForm::Fail(int message, const QString& detail, Failure failure) {
  const TesselLanguage& l = *Language;
  if (failure == Failure::Box || ErrorMessageForm == nullptr) {
    showMessage(QMessageBox::Critical, l.getMessage(l.DW_ERROR), l.getMessage(message), QMessageBox::Ok, this);
    return;
  }
  const QString text = l.getMessage(message) + " (" + detail + ")";
  StatusPanel0->setText(text);
  ErrorMessageForm->AddErrorMessage(++_reportedFailures, kRemoteRequestKind, text);
}

bool TMultiReceiverMainForm::Unanswered() {
  if (!kTesselPanel) return false;
  if (platform::gui::SignalEnd::pending()) return true;
  if (!NoResponse) return false;
  if (EngineGone()) StatusPanel0->setText(Language->getMessage(Language->DW_REMOTEINVOKETIMEOUT));
  return true;
}

bool TMultiReceiverMainForm::EngineGone() { return kTesselPanel && NoResponse && Answers.gone(); }

bool TMultiReceiverMainForm::ModalWindowOpen() const {
  // A modal window's handler returns into the windows a close would free:
  // the add dialog and the about box, but also the multicast settings, a
  // file dialog or a message box.
  return AddMediaForm->isVisible() || VersionInfoForm->isVisible() || MulticastSettingForm->isVisible() ||
         QApplication::activeModalWidget() != nullptr;
}

void TMultiReceiverMainForm::ShowEngineBusy() {
  if (!kTesselPanel && Language) StatusPanel0->setText(Language->getMessage(Language->DW_ENGINEBUSY));
}

void TMultiReceiverMainForm::MultiReceiverTimerTimer() {
  if (_closed) return;
#ifdef TESSEL_FLAT_PROXY
  PanelTick();
#else
  DeskTick();
#endif
}

#ifdef TESSEL_FLAT_PROXY
void TMultiReceiverMainForm::PanelTick() {
  AskRows();
  // The rows' addresses the tick read are not asked again.
  if (!_outcomes.empty() && !platform::gui::SignalEnd::pending())
    SettleOutcomes(std::chrono::steady_clock::now(), &_tickRead);
  // A gone desk is asked twice a second, so that its rows come back soon
  // after it answers again; rows not read since they came (the desk
  // answering again, streams added) are asked in turns a moment apart, not
  // a second.
  if (platform::gui::SignalEnd::pending()) return;
  if (EngineGone())
    MultiReceiverTimer.soon(kGoneAskMs);
  else if (RowsUnread())
    MultiReceiverTimer.soon(kRowsSoonMs);
}

void TMultiReceiverMainForm::AskRows() {
  const auto begun = platform::gui::TickWalk::Clock::now();
  // A lost reply is asked again; the call that stays unanswered ends the
  // tick, leaving the rows as they were, so a silent engine costs a call's
  // tries per tick (one time-out once it is gone), not every call's. A gone
  // engine shows none.
  const auto unanswered = [this] {
    if (!Unanswered()) return false;
    if (EngineGone()) ShowNoStreams();
    return true;
  };
  _tickRead = ListRead();
  const int streams = Answers.ask(StreamCount, begun + platform::gui::TickWalk::kPanelBudget);
  if (unanswered()) return;
  const int counted = std::max(streams, 0);
  _tickRead = ListRead{true, counted, std::vector<std::optional<QString>>(static_cast<std::size_t>(counted))};
  StatusPanel0->clear();
  if (streams <= 0) return ShowNoStreams();
  if (!_streamsListed || streams != VideoStringGrid->rowCount())
    _rowsRead.assign(static_cast<std::size_t>(streams), false);
  VideoStringGrid->setRowCount(streams);
  _streamsListed = true;
  const TesselLanguage& l = *Language;
  // A row's calls are each asked again as often as the rule allows: a row
  // shows once all are answered.
  _panelRows.turn(streams, begun, [this, &l, &unanswered](int i) {
    const bool socketOpen = Answers.ask([i] { return TesselGetMediaReceiverSocketOpen(i); });
    if (unanswered()) return false;
    const bool streaming = Answers.ask([i] { return TesselGetMediaReceiverStreaming(i); });
    if (unanswered()) return false;
    const QString address = textOf(Answers.ask([i] { return TesselGetMediaReceiverAddress(i); }));
    if (unanswered()) return false;
    _tickRead.addresses[static_cast<std::size_t>(i)] = address;
    QString caption;
    QString state;
    if (!socketOpen) {
      state = l.getMessage(l.DW_SOCKETERROR);
    } else if (streaming) {
      state = l.getMessage(l.DW_STATUSRECEIVE);
      caption = textOf(Answers.ask([i] { return TesselGetMediaReceiverCaption(i); }));
      if (unanswered()) return false;
    } else {
      state = l.getMessage(l.DW_STATUSSTOP);
    }
    setCell(VideoStringGrid, i, 0, address);
    setCell(VideoStringGrid, i, 1, caption);
    setCell(VideoStringGrid, i, 2, state);
    _rowsRead[static_cast<std::size_t>(i)] = true;
    return true;
  });
  FollowSelection();
}

void TMultiReceiverMainForm::FollowSelection() {
  int& selected = MainDataModule->SelectedIndex;
  const QString& address = MainDataModule->SelectedAddress;
  if (selected < 0 || address.isEmpty()) return;
  const auto shows = [this, &address](int row) {
    const QTableWidgetItem* item = VideoStringGrid->item(row, 0);
    return _rowsRead[static_cast<std::size_t>(row)] && item != nullptr && item->text() == address;
  };
  const int rows = static_cast<int>(_rowsRead.size());
  if (selected < rows && shows(selected)) return;
  for (int row = 0; row < rows; ++row) {
    if (!shows(row)) continue;
    selected = row;  // moved with the streams before it
    VideoStringGrid->selectRow(row);
    return;
  }
  if (std::find(_rowsRead.begin(), _rowsRead.end(), false) != _rowsRead.end()) return;  // not read yet
  selected = -1;  // the desk no longer lists it
  MainDataModule->SelectedAddress.clear();
  VideoStringGrid->clearSelection();
}

bool TMultiReceiverMainForm::RowsUnread() const {
  if (!_streamsListed) return false;
  for (int row = 0; row < VideoStringGrid->rowCount(); ++row) {
    const QTableWidgetItem* address = VideoStringGrid->item(row, 0);
    if (address == nullptr || address->text().isEmpty()) return true;
  }
  return false;
}

void TMultiReceiverMainForm::ShowNoStreams() {
  _streamsListed = false;
  _rowsRead.clear();
  VideoStringGrid->setRowCount(1);
  for (int column = 0; column < 3; ++column) setCell(VideoStringGrid, 0, column, QString());
}

#else
void TMultiReceiverMainForm::DeskTick() {
  MultiReceiverTick.start([this] { return [this, state = AskDeskState()]() mutable { ShowDeskState(std::move(state)); }; });
}

TMultiReceiverMainForm::DeskState TMultiReceiverMainForm::AskDeskState() {
  DeskState s;
  // A remote quit waits until no modal window is open; the flag stays set,
  // and nothing else is asked meanwhile.
  s.quit = TesselCheckQuit();
  if (s.quit) return s;
  const int streams = StreamCount();
  s.streams.resize(static_cast<std::size_t>(streams));
  for (int i = 0; i < streams; ++i) {
    StreamState& stream = s.streams[static_cast<std::size_t>(i)];
    stream.socketOpen = TesselGetMediaReceiverSocketOpen(i);
    stream.streaming = TesselGetMediaReceiverStreaming(i);
    if (stream.socketOpen && stream.streaming) {
      stream.caption = textOf(TesselGetMediaReceiverCaption(i)).toStdString();
      stream.address = textOf(TesselGetMediaReceiverAddress(i)).toStdString();
    }
  }
  return s;
}

void TMultiReceiverMainForm::ShowDeskState(DeskState s) {
  if (_closed) return;
  if (s.quit) {
    if (!ModalWindowOpen()) close();
    return;
  }
  const TesselLanguage& l = *Language;
  if (StatusPanel0->text() == l.getMessage(l.DW_ENGINEBUSY)) StatusPanel0->clear();
  VideoSelectionForm->ClearEntries();
  for (std::size_t i = 0; i < s.streams.size(); ++i) {
    const StreamState& stream = s.streams[i];
    const QString caption = QString::fromStdString(stream.caption);
    const QString address = QString::fromStdString(stream.address);
    const QString state = !stream.socketOpen ? l.getMessage(l.DW_SOCKETERROR)
                          : stream.streaming ? l.getMessage(l.DW_STATUSRECEIVE)
                                             : l.getMessage(l.DW_STATUSSTOP);
    if (VideoPanel* panel = VideoRenderBaseScrollBox->panel(static_cast<int>(i))) {
      panel->StatusLabel->setText(VideoPanel::statusLine(state));
      panel->CaptionLabel->setText("Caption: " + caption);
    }
    if (!caption.isEmpty()) VideoSelectionForm->AddCaptionEntry(static_cast<int>(i), caption);
    if (!address.isEmpty()) VideoSelectionForm->AddAddressEntry(static_cast<int>(i), address);
  }
  VideoSelectionForm->RefreshLists();

  if (_round.running) return;
  CarryOutRequests();
}

// Each request is taken just before it is carried out, on this thread: the
// engine hands out a removal's stream by its index as the list stands then,
// which nothing but this thread changes (the user's own Delete, a settings
// file) until the removal is done.
void TMultiReceiverMainForm::CarryOutRequests() {
  QElapsedTimer slice;
  slice.start();
  bool carried = false;
  for (;;) {
    int index = 0;
    char address[VZ_FLAT_QUEUED_ADDRESS_SIZE] = "";
    if (_round.removals < kMaxRequestsPerTick && TesselCheckRequestRemoveMediaReceiver(&index)) {
      ++_round.removals;
      _round.failed = !RemoveReceiver(index, Failure::Report) || _round.failed;
    } else if (_round.additions < kMaxRequestsPerTick && TesselCheckRequestAddMediaReceiver(address)) {
      // Removals asked from now on wait for the next tick, after this add.
      _round.removals = kMaxRequestsPerTick;
      ++_round.additions;
      address[sizeof address - 1] = '\0';
      _round.failed = !AddReceiver(QString::fromUtf8(address), Failure::Report) || _round.failed;
    } else {
      break;
    }
    carried = true;
    if (slice.elapsed() >= kRequestSliceMs) {
      _round.running = true;
      QTimer::singleShot(0, this, [this] {
        if (!_closed) CarryOutRequests();
      });
      return;
    }
  }
  // The last failure stays in the status bar until requests all go through.
  if ((carried || _round.running) && !_round.failed) StatusPanel0->clear();
  _round = {};
}
#endif
