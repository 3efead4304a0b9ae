/*
 * Builds the basic settings page, which covers the output period, pointer shape and colour, and
 * normalised origin and size, plus a live monitor. readSettings fills the page's fields from the
 * filter before buildWidget uses them as initial control values. Each edit handler changes one
 * field and calls setDirty, and writeSettings pushes all five settings back. A timer polls the
 * filter and writes its readings into monitor labels, which it finds by their numeric object
 * names.
 */
#include "CCursorpinBasicPage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>

#include "page_controls.h"

using namespace cursorpin_pages;

namespace {

// A 50 ms interval gives about twenty monitor refreshes a second.
constexpr int kMonitorPeriodMs = 50;

// Three decimals in a field at least five wide: 0.5 becomes "0.500" and 12.3456 becomes "12.346".
std::string threeDecimals(float v) {
  char text[64];
  std::snprintf(text, sizeof text, "%5.3f", static_cast<double>(v));
  return text;
}

}  // namespace

CCursorpinBasicPage::CCursorpinBasicPage() : CursorpinPage(u"基本設定") {}

void CCursorpinBasicPage::readSettings(IvzCursorpin* filter) {
  filter->getOutputMinimumPeriod(&_period);
  filter->getPointerShape(&_shape);
  filter->getPointerColor(_color);
  filter->getNormalizedOrigin(&_origin[0], &_origin[1]);
  filter->getNormalizedSize(&_size[0], &_size[1]);
}

void CCursorpinBasicPage::writeSettings(IvzCursorpin* filter) {
  filter->setOutputMinimumPeriod(_period);
  filter->setPointerShape(_shape);
  filter->setPointerColor(_color);
  filter->setNormalizedOrigin(_origin[0], _origin[1]);
  filter->setNormalizedSize(_size[0], _size[1]);
}

QWidget* CCursorpinBasicPage::buildWidget(QWidget* parent) {
  auto* page = new QWidget(parent);
  auto* grid = new QGridLayout(page);
  QObject* ctx = context();
  int row = 0;

  grid->addWidget(label(page, 1037, "データ出力最小間隔"), row, 0);
  auto* periodRow = new QHBoxLayout;
  periodRow->addWidget(lineEdit(page, 1038, std::to_string(_period), ctx, [this](const std::string& t) {
    // Clamping in 64 bits before the cast keeps the period in range: a negative number becomes 0
    // and one above UINT32_MAX becomes UINT32_MAX instead of wrapping.
    _period = static_cast<std::uint32_t>(std::clamp<std::int64_t>(parseInteger(t), 0, UINT32_MAX));
    setDirty();
  }, true));
  periodRow->addWidget(label(page, 1039, "(ms)"));
  grid->addLayout(periodRow, row++, 1);

  grid->addWidget(label(page, 1002, "ポインタ形状の種類"), row, 0);
  grid->addWidget(shapeCombo(page, 1001, _shape, ctx, [this](std::int16_t shape) {
    _shape = shape;
    setDirty();
  }), row++, 1);

  const int colorIds[3] = {1041, 1055, 1059};
  colorRow(page, grid, row++, "ポインタの色", 1040, colorIds, 1058, _color, ctx, [this](int i, std::uint8_t v) {
    _color[i] = v;
    setDirty();
  });

  // The live monitor: the filter's current record.
  auto* monitor = new QGroupBox("マウスモニタ", page);
  monitor->setObjectName("1003");
  auto* mgrid = new QGridLayout(monitor);
  // Lays out one monitor row as a caption followed by one or two name and value pairs; a second id
  // of 0 leaves a single value. The value labels start empty and refresh fills them by id.
  auto addPair = [&](int r, int labelId, const char* caption, int aId, const char* aName, int bId, const char* bName) {
    mgrid->addWidget(label(monitor, labelId, caption), r, 0);
    mgrid->addWidget(new QLabel(aName, monitor), r, 1);
    mgrid->addWidget(label(monitor, aId, ""), r, 2);
    if (bId == 0) return;
    mgrid->addWidget(new QLabel(bName, monitor), r, 3);
    mgrid->addWidget(label(monitor, bId, ""), r, 4);
  };
  addPair(0, 1009, "画面のピクセル数", 1012, "w:", 1013, "h:");
  addPair(1, 1014, "ポインタの座標", 1017, "x:", 1018, "y:");
  addPair(2, 1019, "ボタンの状態", 1020, "", 0, "");
  addPair(3, 1021, "ホイールの状態", 1022, "", 0, "");
  grid->addWidget(monitor, row++, 0, 1, 2);

  auto* norm = new QGroupBox("ポインタ座標の正規化", page);
  norm->setObjectName("1023");
  auto* ngrid = new QGridLayout(norm);
  // Each edit writes through the captured pointer into _origin or _size, so the four normalisation
  // edits share one handler.
  auto floatEdit = [&](int id, float* value) {
    return lineEdit(norm, id, threeDecimals(*value), ctx, [this, value](const std::string& t) {
      *value = parseFloat(t);
      setDirty();
    });
  };
  ngrid->addWidget(label(norm, 1024, "正規化原点（左上）"), 0, 0);
  ngrid->addWidget(new QLabel("ox:", norm), 0, 1);
  ngrid->addWidget(floatEdit(1006, &_origin[0]), 0, 2);
  ngrid->addWidget(new QLabel("oy:", norm), 0, 3);
  ngrid->addWidget(floatEdit(1005, &_origin[1]), 0, 4);
  ngrid->addWidget(label(norm, 1027, "正規化サイズ"), 1, 0);
  ngrid->addWidget(new QLabel("ow:", norm), 1, 1);
  ngrid->addWidget(floatEdit(1008, &_size[0]), 1, 2);
  ngrid->addWidget(new QLabel("oh:", norm), 1, 3);
  ngrid->addWidget(floatEdit(1007, &_size[1]), 1, 4);
  ngrid->addWidget(label(norm, 1030, "正規化座標"), 2, 0);
  ngrid->addWidget(new QLabel("cx:", norm), 2, 1);
  ngrid->addWidget(label(norm, 1033, ""), 2, 2);
  ngrid->addWidget(new QLabel("cy:", norm), 2, 3);
  ngrid->addWidget(label(norm, 1034, ""), 2, 4);
  grid->addWidget(norm, row++, 0, 1, 2);
  grid->setRowStretch(row, 1);

  // Copies the filter's current record into the value labels; with no filter it returns and the
  // labels keep their last text. Labels are looked up by the decimal form of their id, so each id
  // here must match the one the label was made with.
  auto refresh = [this, page] {
    IvzCursorpin* monitored = filter();
    if (monitored == nullptr) return;
    std::uint16_t w = 0, h = 0, x = 0, y = 0, buttons = 0, wheel = 0;
    float nx = 0, ny = 0;
    monitored->getScreenSize(&w, &h);
    monitored->getCursorpin(&x, &y);
    monitored->getButtonStatus(&buttons);
    monitored->getWheelStatus(&wheel);
    monitored->getNormalizedCursorpin(&nx, &ny);
    auto set = [page](int id, const QString& text) {
      if (auto* l = page->findChild<QLabel*>(QString::number(id))) l->setText(text);
    };
    set(1012, QString::number(w));
    set(1013, QString::number(h));
    set(1017, QString::number(x));
    set(1018, QString::number(y));
    set(1020, QString::fromStdString(bitString(buttons)));
    set(1022, QString::number(wheel, 16));
    set(1033, QString::fromStdString(threeDecimals(nx)));
    set(1034, QString::fromStdString(threeDecimals(ny)));
  };
  auto* timer = new QTimer(page);
  // The timer is a child of the page and stops with it; using ctx as the connection context also
  // drops the connection once ctx is destroyed.
  QObject::connect(timer, &QTimer::timeout, ctx, refresh);
  timer->start(kMonitorPeriodMs);
  // One immediate call fills the monitor now rather than leaving it blank until the first tick.
  refresh();
  return page;
}
