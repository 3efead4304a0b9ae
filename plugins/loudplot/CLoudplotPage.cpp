/*
 * The property page builds a widget with a display-time list, a pause box and two zeGraphWindow
 * graphs, one for the left channel and one for the right. A QTimer calls addPoints at the chosen
 * row's period; each call reads the input count and every pair's levels and appends one point per
 * series. Picking a display time only marks the page dirty. apply stores the index in the filter,
 * and applyDisplayTime then sets the filter's evaluation time, the timer period and the graphs'
 * step count. connect needs both filter interfaces, and deactivate stops the timer and drops the
 * graphs.
 */
#include "CLoudplotPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <thread>

#include "zeGraphWindow.h"

namespace {

constexpr int kGraphX = 10;
constexpr int kLeftGraphY = 55;
constexpr int kRightGraphY = 240;
constexpr int kGraphWidth = 320;
constexpr int kGraphHeight = 160;
// The range is in hundredths of a dB, so -3000..0 spans the "-30 dB" to "0 dB" labels.
constexpr int kRangeMin = -3000;
constexpr int kRangeMax = 0;

// Seven colours, reused in turn by series index.
constexpr uint8_t kSeriesColors[7][3] = {
    {127, 127, 255}, {127, 255, 127}, {127, 255, 255}, {255, 127, 127},
    {255, 127, 255}, {255, 255, 127}, {255, 255, 255},
};

QLabel* label(QWidget* parent, const char* text, int x, int y) {
  auto* l = new QLabel(QString::fromUtf8(text), parent);
  l->move(x, y);
  return l;
}

}  // namespace

// The timer period times the step count roughly matches each label: 250 ms × 240 = 60 s, 62 ms ×
// 81 ≈ 5 s, 15 ms × 64 = 0.96 s.
const std::array<CLoudplotPage::DisplayTime, CLoudplotPage::kDisplayTimes> CLoudplotPage::kDisplayTable = {{
    {"60秒", 250, 120, 240},
    {"20秒", 125, 120, 160},
    {"10秒", 62, 60, 161},
    {"5秒", 62, 30, 81},
    {"2秒", 30, 30, 67},
    {"1秒", 15, 15, 64},
}};

struct CLoudplotPage::Widgets {
  QPointer<QComboBox> displayTime;
  QPointer<QTimer> timer;
  std::unique_ptr<zeGraphWindow> left, right;
};

// The cast to unsigned keeps any int, negative ones included, inside the seven rows.
const uint8_t* CLoudplotPage::seriesColor(int index) { return kSeriesColors[static_cast<unsigned>(index) % 7]; }

// A stored index outside the table is pulled to an end: 9 gives 5 and -2 gives 0.
int CLoudplotPage::tableIndex(int32_t displayTime) { return std::clamp(displayTime, 0, kDisplayTimes - 1); }

CLoudplotPage::CLoudplotPage() : AudioPropertyPage(u"音量グラフ", SIZE{400, 420}) {}

CLoudplotPage::~CLoudplotPage() = default;

HRESULT CLoudplotPage::connect(IUnknown* object) {
  _filter = platform::com::ComPtr<IUnknown>(object).as<IvzLoudplot>();
  // Both interfaces are needed; when the second is missing the first is released, so the page
  // holds nothing.
  if (!_filter) return E_NOINTERFACE;
  _display = _filter.as<IvzLoudplotDisplay>();
  if (!_display) {
    _filter.reset();
    return E_NOINTERFACE;
  }
  _paused = false;
  // The return value is ignored, so on failure the page keeps its previous index.
  _display->getDisplayTime(&_displayTime);
  return S_OK;
}

HRESULT CLoudplotPage::disconnect() {
  // A page that is not connected cannot disconnect.
  if (!_filter || !_display) return E_UNEXPECTED;
  _display.reset();
  _filter.reset();
  return S_OK;
}

QWidget* CLoudplotPage::createContent(QWidget* parent) {
  auto* page = new QWidget(parent);
  page->setMinimumSize(kGraphX + kGraphWidth + 60, kRightGraphY + kGraphHeight + 10);
  _widgets = std::make_unique<Widgets>();

  label(page, "表示時間", kGraphX, 12);
  auto* list = new QComboBox(page);
  list->setObjectName("displayTime");
  for (const DisplayTime& row : kDisplayTable) list->addItem(QString::fromUtf8(row.label));
  // The list shows the clamped row, while _displayTime keeps its raw value until the user picks
  // one.
  list->setCurrentIndex(tableIndex(_displayTime));
  list->move(80, 8);
  // activated fires only on a user choice; nothing reaches the filter until apply.
  QObject::connect(list, &QComboBox::activated, page, [this](int index) {
    _displayTime = index;
    setDirty(true);
  });
  _widgets->displayTime = list;

  auto* pause = new QCheckBox(QString::fromUtf8("表示の一時停止"), page);
  pause->setObjectName("pause");
  pause->setChecked(_paused);
  pause->move(200, 10);
  // Pausing only skips adding points; the timer keeps running.
  QObject::connect(pause, &QCheckBox::toggled, page, [this](bool on) { _paused = on; });

  label(page, "Left:", kGraphX, kLeftGraphY - 18);
  label(page, "Right:", kGraphX, kRightGraphY - 18);
  for (int y : {kLeftGraphY, kRightGraphY}) {
    label(page, "0 dB", kGraphX + kGraphWidth + 4, y);
    label(page, "-30 dB", kGraphX + kGraphWidth + 4, y + kGraphHeight - 14);
  }
  // The unique_ptr addresses tell the left graph from the right one.
  for (auto* graph : {&_widgets->left, &_widgets->right}) {
    *graph = std::make_unique<zeGraphWindow>(page);
    (*graph)->setPosition(kGraphX, graph == &_widgets->left ? kLeftGraphY : kRightGraphY);
    (*graph)->setSize(kGraphWidth, kGraphHeight);
    (*graph)->setRange(kRangeMin, kRangeMax);
    (*graph)->widget()->setObjectName(graph == &_widgets->left ? "leftGraph" : "rightGraph");
  }

  // The timer belongs to the page and is first started by applyDisplayTime below.
  auto* timer = new QTimer(page);
  timer->setObjectName("graphTimer");
  QObject::connect(timer, &QTimer::timeout, page, [this] {
    if (!_paused) addPoints();
  });
  _widgets->timer = timer;
  applyDisplayTime();
  return page;
}

void CLoudplotPage::applyDisplayTime() {
  const DisplayTime& row = kDisplayTable[tableIndex(_displayTime)];
  // The filter's evaluation time follows the row each time this runs, including when the content
  // is first built.
  if (_filter) _filter->setEvaluationTime(row.evaluationTime);
  if (!_widgets) return;
  // start restarts a running timer with the new period; the max guards against a period of 0.
  if (_widgets->timer) _widgets->timer->start(std::max(row.timerPeriod, 1));
  for (zeGraphWindow* graph : {_widgets->left.get(), _widgets->right.get()}) {
    if (!graph) continue;
    // Old points are cleared because they were plotted at the previous pace.
    graph->clearAll();
    graph->setStep(row.steps);
  }
}

void CLoudplotPage::addPoints() {
  if (!_filter || !_widgets || !_widgets->left || !_widgets->right) return;
  int32_t inputs = 0;
  _filter->getNumInputs(&inputs);
  // The last input is the free one.
  const int pairs = std::max(inputs - 1, 0);
  _widgets->left->setNumSeries(pairs);
  _widgets->right->setNumSeries(pairs);
  for (int i = 0; i < pairs; ++i) {
    // These defaults are plotted if getVolume leaves the array untouched.
    int16_t levels[2] = {-10000, -10000};
    _filter->getVolume(i, levels);
    // Colours are set on every tick, so series keep their colours as the count changes.
    _widgets->left->setSeriesColor(i, seriesColor(i));
    _widgets->right->setSeriesColor(i, seriesColor(i));
    _widgets->left->addPoint(i, levels[0]);
    _widgets->right->addPoint(i, levels[1]);
  }
  _widgets->left->redraw();
  _widgets->right->redraw();
  std::this_thread::yield();
}

HRESULT CLoudplotPage::apply() {
  if (!_display) return E_UNEXPECTED;
  // The result of setDisplayTime is ignored; the page then applies the row itself.
  _display->setDisplayTime(_displayTime);
  applyDisplayTime();
  return S_OK;
}

void CLoudplotPage::deactivate() {
  if (!_widgets) return;
  if (_widgets->timer) _widgets->timer->stop();
  // The Widgets struct survives, but with null graphs addPoints returns at once.
  _widgets->left.reset();
  _widgets->right.reset();
}
