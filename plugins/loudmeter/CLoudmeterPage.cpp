/*
 * Builds the level meter's property page: two vertical bars, labels for the connected format, and
 * an edit for the evaluation time. The page keeps its own copy of the time. It reads that copy
 * from the filter on connect, changes it as the user types, and sends it back only in apply. Two
 * timers parented to the page widget poll the filter: one every evaluation time for the levels and
 * one every 500 ms for the format. Widgets are held through QPointer, so code running after the
 * page widget is destroyed finds them null.
 */
#include "CLoudmeterPage.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

constexpr int kBarRange = 30;
constexpr uint32_t kMaxEvaluationTime = 500;
constexpr int kFormatPeriod = 500;
constexpr int kMaxEditLength = 255;

QLabel* addLabel(QGridLayout* grid, const char* text, int row, int column, const char* name = nullptr) {
  auto* label = new QLabel(QString::fromUtf8(text));
  if (name) label->setObjectName(name);
  grid->addWidget(label, row, column);
  return label;
}

// A window timer's period for an evaluation time: never below 1 ms.
int timerPeriod(uint32_t ms) { return static_cast<int>(std::clamp<uint32_t>(ms, 1, INT32_MAX)); }

}  // namespace

struct CLoudmeterPage::Widgets {
  QPointer<QProgressBar> left, right;
  QPointer<QLabel> channels, bits, rate;
  QPointer<QLineEdit> evaluationTime;
  QPointer<QTimer> levelTimer, formatTimer;
};

CLoudmeterPage::CLoudmeterPage() : AudioPropertyPage(u"音量インジケータ", SIZE{300, 220}) {}

CLoudmeterPage::~CLoudmeterPage() = default;

uint32_t CLoudmeterPage::evaluationTimeOf(const char* text) {
  // The text is cut to the edit's 255-character limit before atoi, which yields 0 for an empty or
  // non-numeric entry.
  const std::string cut = std::string(text).substr(0, kMaxEditLength);
  // The cast to unsigned makes a negative entry huge, so -5 ends at the 500 cap rather than at 1.
  const auto value = static_cast<uint32_t>(std::atoi(cut.c_str()));
  if (value > kMaxEvaluationTime) return kMaxEvaluationTime;
  return value == 0 ? 1 : value;
}

// Integer division truncates toward zero: -602 gives -6 + 30 = 24, 50 gives 0 + 30 = 30, and
// -10000 gives -70, clamped to 0.
int CLoudmeterPage::barPositionOf(int16_t level) { return std::clamp(level / 100 + kBarRange, 0, kBarRange); }

HRESULT CLoudmeterPage::connect(IUnknown* object) {
  _filter = platform::com::ComPtr<IUnknown>(object).as<IvzLoudmeter>();
  if (!_filter) return E_NOINTERFACE;
  // Seeds the page's copy, which createContent then shows in the edit.
  _filter->getEvaluationTime(&_evaluationTime);
  return S_OK;
}

HRESULT CLoudmeterPage::disconnect() {
  if (!_filter) return E_UNEXPECTED;
  _filter.reset();
  return S_OK;
}

QWidget* CLoudmeterPage::createContent(QWidget* parent) {
  auto* page = new QWidget(parent);
  _widgets = std::make_unique<Widgets>();
  auto* grid = new QGridLayout(page);

  addLabel(grid, "0 dB", 0, 2)->setAlignment(Qt::AlignTop);
  addLabel(grid, "-30 dB", 2, 2)->setAlignment(Qt::AlignBottom);
  for (int i = 0; i < 2; ++i) {
    addLabel(grid, i == 0 ? "L:" : "R:", 1, i == 0 ? 0 : 3);
    auto* bar = new QProgressBar;
    bar->setObjectName(i == 0 ? "left" : "right");
    bar->setOrientation(Qt::Vertical);
    bar->setRange(0, kBarRange);
    bar->setValue(0);
    bar->setTextVisible(false);
    grid->addWidget(bar, 0, i == 0 ? 1 : 4, 3, 1);
    (i == 0 ? _widgets->left : _widgets->right) = bar;
  }

  auto* format = new QGroupBox;
  auto* formatGrid = new QGridLayout(format);
  addLabel(formatGrid, "チャネル", 0, 0);
  _widgets->channels = addLabel(formatGrid, "0", 0, 1, "channels");
  addLabel(formatGrid, "ビット数", 1, 0);
  _widgets->bits = addLabel(formatGrid, "0", 1, 1, "bits");
  addLabel(formatGrid, "(bits/Sample)", 1, 2);
  addLabel(formatGrid, "周波数", 2, 0);
  _widgets->rate = addLabel(formatGrid, "0", 2, 1, "rate");
  addLabel(formatGrid, "(hz)", 2, 2);
  grid->addWidget(format, 0, 5, 2, 3);

  addLabel(grid, "評価時間", 2, 5);
  auto* edit = new QLineEdit(QString::number(_evaluationTime));
  edit->setObjectName("evaluationTime");
  edit->setMaxLength(kMaxEditLength);
  grid->addWidget(edit, 2, 6);
  addLabel(grid, "(ms)", 2, 7);
  _widgets->evaluationTime = edit;
  // textEdited fires only for user edits; the edit keeps the typed text while _evaluationTime
  // holds the clamped value.
  QObject::connect(edit, &QLineEdit::textEdited, page, [this](const QString& text) {
    _evaluationTime = evaluationTimeOf(text.toUtf8().constData());
    setDirty(true);
  });

  auto* levelTimer = new QTimer(page);
  levelTimer->setObjectName("levelTimer");
  QObject::connect(levelTimer, &QTimer::timeout, page, [this] { showLevels(); });
  // The period goes through timerPeriod, so an evaluation time of 0 runs the timer every 1 ms, not
  // every 0 ms.
  levelTimer->start(timerPeriod(_evaluationTime));
  _widgets->levelTimer = levelTimer;
  auto* formatTimer = new QTimer(page);
  QObject::connect(formatTimer, &QTimer::timeout, page, [this] { showFormat(); });
  formatTimer->start(kFormatPeriod);
  _widgets->formatTimer = formatTimer;
  return page;
}

HRESULT CLoudmeterPage::apply() {
  if (!_filter) return E_UNEXPECTED;
  _filter->setEvaluationTime(_evaluationTime);
  // Restarts the running timer with the new period; the QPointer check covers a page widget that
  // is already gone.
  if (_widgets && _widgets->levelTimer)
    _widgets->levelTimer->start(timerPeriod(_evaluationTime));
  return S_OK;
}

void CLoudmeterPage::deactivate() {
  if (!_widgets) return;
  // Both timers stop here; they only run again if createContent builds a new page.
  if (_widgets->levelTimer) _widgets->levelTimer->stop();
  if (_widgets->formatTimer) _widgets->formatTimer->stop();
}

void CLoudmeterPage::showLevels() {
  if (!_filter || !_widgets->left || !_widgets->right) return;
  // Preset to the silent level, so the bars drop to 0 if the call leaves the levels unset.
  int16_t levels[2] = {-10000, -10000};
  _filter->getVolume(levels);
  _widgets->left->setValue(barPositionOf(levels[0]));
  _widgets->right->setValue(barPositionOf(levels[1]));
  // Yields after each poll, since this runs as often as every 1 ms.
  std::this_thread::yield();
}

void CLoudmeterPage::showFormat() {
  if (!_filter || !_widgets->channels) return;
  int16_t channels = 0, bits = 0;
  int32_t rate = 0;
  _filter->getChannels(&channels);
  _filter->getBitsPerSample(&bits);
  _filter->getSamplesPerSec(&rate);
  _widgets->channels->setText(QString::number(channels));
  _widgets->bits->setText(QString::number(bits));
  _widgets->rate->setText(QString::number(rate));
  std::this_thread::yield();
}
