/*
 * Shows the engine's receive figures in a grid: five rows (receive rate, frame rate, dropped
 * packets, dropped frames, packet size) by five streams. It refreshes on each ReceiveMonitorTimer
 * timeout, and the timer runs only while the window is shown. Each timeout gives Tick a job. The
 * job walks the twenty-five getters with _walk, stores the answers in _figures and returns a
 * closure that writes a copy of them into the value labels. Tick runs the job inline in
 * Pellampanel and off the GUI thread otherwise.
 */
#include "TReceiveMonitorForm.h"

#include <QGridLayout>
#include <QLabel>
#include <QTimer>

#include "TMainDataModule.h"
#include "TReceiverMainForm.h"
#include "pellam_build.h"
#include "plain_label.h"

namespace {

// The row and column names give the labels' object names and follow the order of Values' rows and
// columns and of kGetters' indexes.
constexpr const char* kRowNames[TReceiveMonitorForm::kRows] = {"ReceiveRate", "FrameRate", "DropPacket", "DropFrame",
                                                               "PacketSize"};
constexpr const char* kColumnNames[TReceiveMonitorForm::kColumns] = {"VideoMain", "VideoSub", "Audio",
                                                                     "FocusPointer", "Pointer"};

using Getter = int (*)();
// The engine's figures: [column][row], in the order the monitor asks them.
constexpr Getter kGetters[TReceiveMonitorForm::kColumns][TReceiveMonitorForm::kRows] = {
    {PellamGetVideoReceiverMainReceiveRate, PellamGetVideoReceiverMainFrameRate,
     PellamGetVideoReceiverMainNumDropPackets, PellamGetVideoReceiverMainNumDropFrames,
     PellamGetVideoReceiverMainPacketSize},
    {PellamGetVideoReceiverSubReceiveRate, PellamGetVideoReceiverSubFrameRate, PellamGetVideoReceiverSubNumDropPackets,
     PellamGetVideoReceiverSubNumDropFrames, PellamGetVideoReceiverSubPacketSize},
    {PellamGetAudioReceiverReceiveRate, PellamGetAudioReceiverFrameRate, PellamGetAudioReceiverNumDropPackets,
     PellamGetAudioReceiverNumDropFrames, PellamGetAudioReceiverPacketSize},
    {PellamGetPointerFocusReceiverReceiveRate, PellamGetPointerFocusReceiverFrameRate,
     PellamGetPointerFocusReceiverNumDropPackets, PellamGetPointerFocusReceiverNumDropFrames,
     PellamGetPointerFocusReceiverPacketSize},
    {PellamGetPointerReceiverReceiveRate, PellamGetPointerReceiverFrameRate, PellamGetPointerReceiverNumDropPackets,
     PellamGetPointerReceiverNumDropFrames, PellamGetPointerReceiverPacketSize},
};

QLabel* label(QWidget* parent, const QString& name, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
  auto* l = new PlainLabel(parent);
  l->setObjectName(name);  // names made of row and column
  l->setAlignment(alignment);
  return l;
}

}  // namespace

// Pellampanel bounds each tick's walk by the panel budget; otherwise the walk covers the whole
// grid in one turn.
TReceiveMonitorForm::TReceiveMonitorForm(TMainDataModule& dataModule)
    : QWidget(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint),
      Tick([&dataModule] { dataModule.MainForm.ShowEngineBusy(); },
           kPellamPanel ? EngineTick::Mode::Inline : EngineTick::Mode::OffThread),
      _dataModule(dataModule),
      _walk(kPellamPanel ? platform::gui::TickWalk::kPanelBudget : platform::gui::TickWalk::kWhole) {
  setObjectName("ReceiveMonitorForm");
  setWindowTitle("受信モニタ");
  setFixedSize(729, 163);

  auto* grid = new QGridLayout(this);
  QLabel** rowLabels[kRows] = {&ReceiveRateLabel, &FrameRateLabel, &DropPacketLabel, &DropFrameLabel,
                               &PacketSizeLabel};
  QLabel** columnLabels[kColumns] = {&ReceiveRateVideoMainLabel, &ReceiveRateVideoSubLabel, &ReceiveRateAudioLabel,
                                     &ReceiveRateFocusPointerLabel, &ReceiveRatePointerLabel};
  for (int column = 0; column < kColumns; ++column) {
    *columnLabels[column] = label(this, QString("ReceiveRate") + kColumnNames[column] + "Label", Qt::AlignCenter);
    grid->addWidget(*columnLabels[column], 0, column + 1);
  }
  for (int row = 0; row < kRows; ++row) {
    *rowLabels[row] = label(this, QString(kRowNames[row]) + "Label");
    grid->addWidget(*rowLabels[row], row + 1, 0);
    for (int column = 0; column < kColumns; ++column) {
      QLabel* value = label(this, QString(kRowNames[row]) + kColumnNames[column] + "Value",
                            Qt::AlignRight | Qt::AlignVCenter);
      value->setFixedWidth(100);
      value->setFrameShape(QFrame::StyledPanel);
      // Row 0 is a rate, shown through RateText, so it starts as "0.000"; the other rows start as
      // plain "0".
      value->setText(row == 0 ? RateText(0) : "0");
      Values[row][column] = value;
      grid->addWidget(value, row + 1, column + 1);
    }
  }
  grid->setColumnStretch(0, 1);

  connect(_dataModule.ReceiveMonitorTimer, &QTimer::timeout, this, [this] { ReceiveMonitorTimerTimer(); });
}

// Tick is closed in the destructor body, before the members and child labels its jobs reach are
// destroyed.
TReceiveMonitorForm::~TReceiveMonitorForm() { Tick.close(); }

QString TReceiveMonitorForm::RateText(int bitsPerSecond) {
  // Bits per second are divided by 1024 in float and shown with three decimals in at least five
  // places: 2048 shows as "2.000", 512 as "0.500".
  return QString::asprintf("%5.3f", static_cast<double>(static_cast<float>(bitsPerSecond) * (1.0f / 1024.0f)));
}

void TReceiveMonitorForm::ReceiveMonitorTimerTimer() {
  Tick.start([this] {
    // Pellampanel asks a lost reply again within the turn's time and stops
    // at the call that stays unanswered, which leaves every figure as it
    // was; once the engine is gone they all show what an unanswered call
    // gives, 0.
    const auto begun = platform::gui::TickWalk::Clock::now();
    // Entries run column by column: column = entry / kRows, row = entry % kRows, so entry 7 asks
    // column 1 (VideoSub), row 2 (dropped packets).
    _walk.turn(kColumns * kRows, begun, [this, until = begun + platform::gui::TickWalk::kPanelBudget](int entry) {
      const int figure = _dataModule.MainForm.Answers.ask(kGetters[entry / kRows][entry % kRows], until);
      if (_dataModule.MainForm.StopAsking()) {
        // Only a gone engine zeroes every figure; a merely unanswered call ends the walk and
        // leaves the figures already read.
        if (_dataModule.MainForm.EngineGone()) _figures = {};
        return false;
      }
      _figures[entry % kRows][entry / kRows] = figure;
      return true;
    });
    // The closure captures a copy of _figures, so the labels show the figures as the job left
    // them, whatever a later walk writes.
    return [this, figures = _figures] {
      for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column)
          Values[row][column]->setText(row == 0 ? RateText(figures[row][column])
                                                : QString::number(figures[row][column]));
    };
  });
}

void TReceiveMonitorForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  _dataModule.ReceiveMonitorTimer->start();
}

void TReceiveMonitorForm::hideEvent(QHideEvent* event) {
  _dataModule.ReceiveMonitorTimer->stop();
  QWidget::hideEvent(event);
}
