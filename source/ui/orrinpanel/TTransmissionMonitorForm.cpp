/*
 * Lays the transmission monitor out as a grid of three rows: headings of the four streams, then a
 * send-rate row and a frame-rate row, each with its label in column 0 and four value cells.
 * Showing the window starts the data module's monitor timer, which writes the values, and hiding
 * it stops the timer.
 */
#include "TTransmissionMonitorForm.h"

#include <QGridLayout>
#include <QLabel>
#include <QShowEvent>
#include <QTimer>

#include "TMainDataModule.h"
#include "dialog_parts.h"
#include "orrinpanel_forms.h"

using orrinpanel::dialog::label;

namespace {

// A value cell: right-aligned on the info colour.
QLabel* value(QWidget* parent, const char* name) {
  QLabel* l = label(parent, name);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // A column never shrinks below 70 pixels, whatever its values hold.
  l->setMinimumWidth(70);
  // Without auto-fill the label would not paint its Window colour, and the info background set
  // below would not show.
  l->setAutoFillBackground(true);
  QPalette p = l->palette();
  p.setColor(QPalette::Window, p.color(QPalette::ToolTipBase));
  p.setColor(QPalette::WindowText, p.color(QPalette::ToolTipText));
  l->setPalette(p);
  return l;
}

}  // namespace

TTransmissionMonitorForm::TTransmissionMonitorForm(QWidget* owner)
    : QWidget(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint),
      SendRateLabel(label(this, "SendRateLabel")),
      FrameRateLabel(label(this, "FrameRateLabel")),
      SendRateVideoMainLabel(label(this, "SendRateVideoMainLabel")),
      SendRateVideoSubLabel(label(this, "SendRateVideoSubLabel")),
      SendRateAudioLabel(label(this, "SendRateAudioLabel")),
      SendRatePointerLabel(label(this, "SendRatePointerLabel")),
      SendRateVideoMainValue(value(this, "SendRateVideoMainValue")),
      SendRateVideoSubValue(value(this, "SendRateVideoSubValue")),
      SendRateAudioValue(value(this, "SendRateAudioValue")),
      SendRatePointerValue(value(this, "SendRatePointerValue")),
      FrameRateVideoMainValue(value(this, "FrameRateVideoMainValue")),
      FrameRateVideoSubValue(value(this, "FrameRateVideoSubValue")),
      FrameRateAudioValue(value(this, "FrameRateAudioValue")),
      FrameRatePointerValue(value(this, "FrameRatePointerValue")) {
  setObjectName("TransmissionMonitorForm");
  auto* grid = new QGridLayout(this);
  QLabel* headings[] = {SendRateVideoMainLabel, SendRateVideoSubLabel, SendRateAudioLabel, SendRatePointerLabel};
  QLabel* rates[] = {SendRateVideoMainValue, SendRateVideoSubValue, SendRateAudioValue, SendRatePointerValue};
  QLabel* frames[] = {FrameRateVideoMainValue, FrameRateVideoSubValue, FrameRateAudioValue, FrameRatePointerValue};
  grid->addWidget(SendRateLabel, 1, 0);
  grid->addWidget(FrameRateLabel, 2, 0);
  for (int column = 0; column < 4; ++column) {
    headings[column]->setAlignment(Qt::AlignCenter);
    // Column 0 holds the row labels, so each stream's cells go one column to the right.
    grid->addWidget(headings[column], 0, column + 1);
    grid->addWidget(rates[column], 1, column + 1);
    grid->addWidget(frames[column], 2, column + 1);
  }
  setFixedSize(636, 86);  // the main form grows it to its contents
}

void TTransmissionMonitorForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The pointer is checked because the data module can be cleared at close. A spontaneous show,
  // such as a restore from minimized, does not start the timer.
  if (!event->spontaneous() && MainDataModule != nullptr) MainDataModule->TransmissionMonitorTimer->start();
}

void TTransmissionMonitorForm::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Minimizing sends a spontaneous hide, so the timer keeps running while the window is minimized;
  // only hides the program makes stop it.
  if (!event->spontaneous() && MainDataModule != nullptr) MainDataModule->TransmissionMonitorTimer->stop();
}
