/*
 * Builds the volume window and paces it. While the window is shown, a TLoudmeterTimer calls
 * TimerTick(), which asks OnGetVolume for both levels, turns them into whole decibels, adds them
 * to the two graphs and moves the bars. The display-time row chosen in the list sets the timer
 * period, the evaluation time, the graph step and the redraw divider through ApplyDisplayTime(),
 * which also clears the graphs. showEvent() creates the timer and hideEvent() stops and disposes
 * of it.
 */
#include "TLoudmeterForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QShowEvent>
#include <QSignalBlocker>

#include <algorithm>

#include "TGraphWindow.h"
#include "plain_label.h"
#include "vzLanguage.h"

namespace {

// The design: client size, and the controls anchored to the right or bottom edge.
constexpr int kDesignWidth = 426;
constexpr int kDesignHeight = 285;
// Range of both bars and of the graph, in whole decibels.
constexpr int kBarMin = -30;
constexpr int kBarMax = 0;

// Ticks of every volume window of the program; a repaint on each multiple
// of the redraw divider.
unsigned tickCounter = 0;

QProgressBar* makeBar(QWidget* parent) {
  auto* bar = new QProgressBar(parent);
  bar->setOrientation(Qt::Vertical);
  bar->setTextVisible(false);
  bar->setRange(kBarMin, kBarMax);
  // Halfway, until the first tick sets it.
  bar->setValue(-15);
  return bar;
}

// A bar shows a value beyond its range at its end.
void setBar(QProgressBar* bar, int decibels) { bar->setValue(std::clamp(decibels, kBarMin, kBarMax)); }

}  // namespace

// Step times period roughly spans the display time: 240 × 250 ms is 60 s, 81 × 62 ms about 5 s,
// and 64 × 15 ms 0.96 s. Real spacing is longer by each tick's own duration. Only the 1 s row
// evaluates over more than its period (30 ms), and the two shortest rows repaint every second or
// fifth tick.
const TLoudmeterForm::DisplayTime TLoudmeterForm::kDisplayTimes[6] = {
    {60, 250, 250, 240, 1}, {20, 125, 125, 160, 1}, {10, 62, 62, 161, 1},
    {5, 62, 62, 81, 1},     {2, 30, 30, 67, 2},     {1, 15, 30, 64, 5},
};

TLoudmeterTimer::TLoudmeterTimer(QObject* owner, std::function<void()> onTimer, bool paused, int periodMs)
    : QObject(owner), _onTimer(std::move(onTimer)), _paused(paused), _period(periodMs) {
  // Single-shot, so pass() re-arms it after each tick.
  _timer.setSingleShot(true);
  connect(&_timer, &QTimer::timeout, this, [this] { pass(); });
  // Created paused, it arms nothing until SetPaused(false).
  if (!_paused) _timer.start(10 + _period);
}

void TLoudmeterTimer::SetPaused(bool paused) {
  _paused = paused;
  // Resuming arms a plain period, without the extra 10 ms of the first start; a timer that is
  // already armed or stopped is left alone.
  if (_paused)
    _timer.stop();
  else if (!_stopped && !_timer.isActive())
    _timer.start(_period);
}

void TLoudmeterTimer::stop() {
  _stopped = true;
  _timer.stop();
}

void TLoudmeterTimer::pass() {
  if (_paused || _stopped) return;
  if (_onTimer) _onTimer();
  // Checked again because the callback may pause or stop the timer, as a tick that hides the
  // window does. The period is read here, so SetPeriod takes effect at this point.
  if (!_paused && !_stopped) _timer.start(_period);
}

TLoudmeterForm::TLoudmeterForm(QWidget* owner) : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint) {
  setObjectName("LoudmeterForm");
  setWindowTitle("Volume");
  resize(kDesignWidth, kDesignHeight);
  setMinimumHeight(100);

  DisplayTimeLabel = new PlainLabel(this, "Display Time");
  DisplayTimeComboBox = new QComboBox(this);
  DisplayTimeComboBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  PlaceDisplayTime();
  LeftLabel = new PlainLabel(this, "L");
  RightLabel = new PlainLabel(this, "R");
  LeftLoudmeter = makeBar(this);
  RightLoudmeter = makeBar(this);
  DisplayPauseCheckBox = new QCheckBox("Pause", this);

  GraphWindow = new TGraphWindow(this);
  GraphWindow->SetRangeMin(kBarMin);
  GraphWindow->SetRangeMax(kBarMax);
  GraphWindow->SetNumGraph(2);
  GraphWindow->SetGraphColor(0, Qt::white);
  GraphWindow->SetGraphColor(1, QColor(255, 127, 127));

  // No items are added here; addTexts fills the list.
  connect(DisplayTimeComboBox, &QComboBox::currentIndexChanged, this,
          [this](int index) { DisplayTimeComboBoxChange(index); });
  connect(DisplayPauseCheckBox, &QCheckBox::toggled, this, [this](bool on) { DisplayPauseCheckBoxClick(on); });
}

TLoudmeterForm::~TLoudmeterForm() = default;

void TLoudmeterForm::SetDisplayTimeIndex(int index) {
  if (index >= 0 && index < static_cast<int>(std::size(kDisplayTimes))) _displayTimeIndex = index;
}

void TLoudmeterForm::resizeEvent(QResizeEvent* event) {
  // Anchors: the bars and their labels to the right edge, the bars, the
  // graph and the pause box to the bottom edge.
  const int dw = width() - kDesignWidth;
  // Offsets from the design size: a window 526 px wide gives dw 100 and puts the left label at x
  // 490.
  const int dh = height() - kDesignHeight;
  PlaceDisplayTime();
  const int labelHeight = LeftLabel->sizeHint().height();
  LeftLabel->setGeometry(390 + dw, 20, 16, labelHeight);
  RightLabel->setGeometry(408 + dw, 20, 16, labelHeight);
  LeftLoudmeter->setGeometry(388 + dw, 36, 12, 224 + dh);
  RightLoudmeter->setGeometry(407 + dw, 36, 12, 224 + dh);
  // The graph runs from x 10 to 10 px left of the left bar, with the bar's top and height.
  GraphWindow->setGeometry(10, LeftLoudmeter->y(), LeftLoudmeter->x() - 20, LeftLoudmeter->height());
  const QSize box = DisplayPauseCheckBox->sizeHint();
  DisplayPauseCheckBox->setGeometry(8, 264 + dh, std::max(box.width(), 200), box.height());
  QWidget::resizeEvent(event);
  // Applied last, so each resize also clears both graphs.
  ApplyDisplayTime();
}

void TLoudmeterForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (event->spontaneous() || _timer) return;  // a window restored from its icon keeps its timer
  // The timer starts paused when the pause box is checked, with the period of the current display
  // time.
  _timer = new TLoudmeterTimer(this, [this] { TimerTick(); }, DisplayPauseCheckBox->isChecked(),
                               kDisplayTimes[_displayTimeIndex].periodMs);
  UpdateDisplayTimeComboBox();
  ApplyDisplayTime();
}

void TLoudmeterForm::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (event->spontaneous() || !_timer) return;
  // The timer may be the caller (a tick that hid the window): it goes later.
  _timer->stop();
  _timer->deleteLater();
  _timer = nullptr;
}

void TLoudmeterForm::UpdateDisplayTimeComboBox() {
  // Blocks the list's signal, so selecting here does not run DisplayTimeComboBoxChange and clear
  // the graphs.
  const QSignalBlocker blocker(DisplayTimeComboBox);
  DisplayTimeComboBox->setCurrentIndex(_displayTimeIndex);
  PlaceDisplayTime();  // after a language's texts
}

void TLoudmeterForm::PlaceDisplayTime() {
  const QSize label = DisplayTimeLabel->sizeHint();
  DisplayTimeLabel->setGeometry(8, 10, label.width(), label.height());
  const QSize list = DisplayTimeComboBox->sizeHint();
  // The list starts 6 px after the label but never left of x 96, and is at least 105 px wide.
  DisplayTimeComboBox->setGeometry(std::max(96, 8 + label.width() + 6), 5, std::max(105, list.width()), list.height());
}

void TLoudmeterForm::ApplyDisplayTime() {
  // _displayTimeIndex stays within 0 to 5, because SetDisplayTimeIndex rejects other values.
  const DisplayTime& row = kDisplayTimes[_displayTimeIndex];
  if (_timer) _timer->SetPeriod(row.periodMs);
  _evaluationTime = row.evaluationTimeMs;
  GraphWindow->SetStep(row.step);
  GraphWindow->ClearGraph();
  _redrawDivider = row.redrawDivider;
}

void TLoudmeterForm::DisplayTimeComboBoxChange(int index) {
  // An index of -1, as the list reports when emptied, keeps the current display time, but the
  // graphs are still cleared.
  SetDisplayTimeIndex(index);
  ApplyDisplayTime();
}

void TLoudmeterForm::DisplayPauseCheckBoxClick(bool checked) {
  if (_timer) _timer->SetPaused(checked);
}

void TLoudmeterForm::TimerTick() {
  if (!OnGetVolume) return;
  // Preset to silence, so a level the getter leaves unset reads as -100 dB.
  int levels[2] = {kSilence, kSilence};
  OnGetVolume(levels, _evaluationTime);
  // Converts hundredths to whole decibels, truncated toward zero: -1550 gives -15, and kSilence
  // gives -100, which the bars show at -30.
  const int left = levels[0] / 100;
  const int right = levels[1] / 100;
  GraphWindow->PointGraph(0, left);
  GraphWindow->PointGraph(1, right);
  // tickCounter is shared by every volume window. With divider 5 the graph repaints on counts 0,
  // 5, 10 and so on, while the bars move every tick.
  if (tickCounter % static_cast<unsigned>(_redrawDivider) == 0) GraphWindow->Draw();
  ++tickCounter;
  setBar(LeftLoudmeter, left);
  setBar(RightLoudmeter, right);
}

void TLoudmeterForm::addTexts(vzLanguage& language, TLoudmeterForm* form) {
  language.addWindowTitle("vifCaption", "音量", "Volume", form);
  language.addText("vifDisplayTimeLabelCaption", "表示時間", "Display Time", form->DisplayTimeLabel);
  language.addItems("vifDisplayTimeComboBoxItems", form->DisplayTimeComboBox,
                    {"60秒", "20秒", "10秒", "5秒", "2秒", "1秒"},
                    {"60 seconds", "20 seconds", "10 seconds", "5 seconds", "2 seconds", "1 second"});
  language.addText("vifDisplayPauseCheckBoxCaption", "表示を一時停止", "Pause", form->DisplayPauseCheckBox);
  language.addAfterApply([form] { form->UpdateDisplayTimeComboBox(); });
}
