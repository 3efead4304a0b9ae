/*
 * Builds the receive monitor as a grid: a label column, a column for the selected stream's values,
 * and a column for the totals of all streams, with packet size shown only for the selected stream.
 * Showing the dialog starts the data module's ReceiveMonitorTimer and refreshes the selected
 * column's heading from SelectedIndex. Hiding stops the timer, so the values are written only
 * while the monitor is visible.
 */
#include "TReceiveMonitorForm.h"

#include <algorithm>
#include <limits>

#include <QGridLayout>
#include <QLabel>
#include <QTimer>

#include "TMainDataModule.h"
#include "TMultiReceiverMainForm.h"
#include "TesselLanguage.h"
#include "plain_label.h"

namespace {

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text) {
  auto* label = new PlainLabel(parent, text);
  label->setObjectName(name);
  return label;
}

// A value: right-aligned on the info-tip background, wide enough for the
// largest figure (a count stops at an int's largest).
QLabel* makeValue(QWidget* parent, const char* name) {
  QLabel* value = makeLabel(parent, name, "0");
  value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The width is measured in the label's own font from the text of int's largest value, then
  // widened by the margin on both sides plus 2 pixels, but is never narrower than 70 pixels.
  const int widest = value->fontMetrics().horizontalAdvance(QString::number(std::numeric_limits<int>::max()));
  value->setFixedWidth(std::max(70, widest + 2 * value->margin() + 2));
  value->setAutoFillBackground(true);
  QPalette p = value->palette();
  p.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xE1));
  value->setPalette(p);
  return value;
}

}  // namespace

TReceiveMonitorForm::TReceiveMonitorForm(TMainDataModule& dataModule)
    : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint),
      ReceiveRateLabel(makeLabel(this, "ReceiveRateLabel", "受信レート (kbit/sec)")),
      FrameRateLabel(makeLabel(this, "FrameRateLabel", "フレームレート (fr/sec)")),
      DropPacketLabel(makeLabel(this, "DropPacketLabel", "ドロップパケット数")),
      DropFrameLabel(makeLabel(this, "DropFrameLabel", "ドロップフレーム数")),
      PacketSizeLabel(makeLabel(this, "PacketSizeLabel", "パケットサイズ (byte)")),
      ReceiveRateVideoLabel(makeLabel(this, "ReceiveRateVideoLabel", "受信ビデオ＃")),
      ReceiveRateVideoAllLabel(makeLabel(this, "ReceiveRateVideoAllLabel", "受信ビデオ合計")),
      ReceiveRateVideoValue(makeValue(this, "ReceiveRateVideoValue")),
      FrameRateVideoValue(makeValue(this, "FrameRateVideoValue")),
      DropPacketVideoValue(makeValue(this, "DropPacketVideoValue")),
      DropFrameVideoValue(makeValue(this, "DropFrameVideoValue")),
      PacketSizeVideoValue(makeValue(this, "PacketSizeVideoValue")),
      ReceiveRateVideoAllValue(makeValue(this, "ReceiveRateVideoAllValue")),
      FrameRateVideoAllValue(makeValue(this, "FrameRateVideoAllValue")),
      DropPacketVideoAllValue(makeValue(this, "DropPacketVideoAllValue")),
      DropFrameVideoAllValue(makeValue(this, "DropFrameVideoAllValue")),
      _dataModule(dataModule) {
  setObjectName("ReceiveMonitorForm");
  setWindowTitle("受信モニタ");
  setFixedSize(376, 166);
  // The two headings are right-aligned to sit over the right-aligned values beneath them.
  for (QLabel* heading : {ReceiveRateVideoLabel, ReceiveRateVideoAllLabel}) heading->setAlignment(Qt::AlignRight);

  auto* grid = new QGridLayout(this);
  // Only column 0 stretches, so the fixed-width value columns keep their width and the labels take
  // the rest.
  grid->setColumnStretch(0, 1);
  grid->addWidget(ReceiveRateVideoLabel, 0, 1);
  grid->addWidget(ReceiveRateVideoAllLabel, 0, 2);
  // Each row is a label, the selected stream's value and the total, where a null total leaves
  // column 2 of that row empty.
  const struct {
    QLabel* label;
    QLabel* selected;
    QLabel* all;
  } rows[] = {
      {ReceiveRateLabel, ReceiveRateVideoValue, ReceiveRateVideoAllValue},
      {FrameRateLabel, FrameRateVideoValue, FrameRateVideoAllValue},
      {DropPacketLabel, DropPacketVideoValue, DropPacketVideoAllValue},
      {DropFrameLabel, DropFrameVideoValue, DropFrameVideoAllValue},
      {PacketSizeLabel, PacketSizeVideoValue, nullptr},
  };
  // Row 0 holds the headings, so the values start at row 1.
  int row = 1;
  for (const auto& r : rows) {
    grid->addWidget(r.label, row, 0);
    grid->addWidget(r.selected, row, 1);
    if (r.all != nullptr) grid->addWidget(r.all, row, 2);
    ++row;
  }
}

void TReceiveMonitorForm::UpdateVideoLabel() {
  // Needs the main form's Language to be set before the monitor is shown.
  const TesselLanguage& language = *_dataModule.MainForm.Language;
  const QString heading = language.getMessage(language.DW_RECEIVEVIDEO);
  const int selected = _dataModule.SelectedIndex;
  // For example, a SelectedIndex of 2 gives the heading followed by "3", while -1 gives the
  // heading alone, greyed.
  ReceiveRateVideoLabel->setText(selected == -1 ? heading : heading + QString::number(selected + 1));
  ReceiveRateVideoLabel->setEnabled(selected != -1);
}

void TReceiveMonitorForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  _dataModule.ReceiveMonitorTimer->start();
  UpdateVideoLabel();
}

void TReceiveMonitorForm::hideEvent(QHideEvent* event) {
  // The timer stops before the hide, so no values are written to a hidden monitor.
  _dataModule.ReceiveMonitorTimer->stop();
  QDialog::hideEvent(event);
}
