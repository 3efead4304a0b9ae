/*
 * A property page that lets the user edit the overlay mixer's settings while the graph runs. read
 * and write move all nine settings between the filter and a LayerblendPageValues, through the
 * filter's getters and setters, in the same order. CreateWidget builds the form from the values in
 * _shown and returns no page when there is no filter. Each control's signal calls the matching
 * setter and then changed(), so the filter follows every edit at once.
 */
#include "layerblend_prop.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

// Return codes are ignored; the interface answers S_OK for every call.
void LayerblendPageValues::read(IvzLayerblend* f, LayerblendPageValues& v) {
  f->getTimestampSource(&v.timestampSource);
  f->getTimestampZero(&v.timestampZero);
  f->getTimestampOffset(&v.timestampOffset);
  f->getFrameRate(&v.frameRate);
  f->getMask(&v.mask);
  f->getBlending(&v.blending);
  f->getPosition(&v.x, &v.y);
  f->getPointerInDisable(&v.pointerInDisable);
  f->getGridSize(&v.gridX, &v.gridY);
}

// A setter that gets the value the filter already holds does nothing, so writing back unchanged
// values costs nothing. setTimestampSource may still make the graph reconnect the output.
void LayerblendPageValues::write(IvzLayerblend* f, const LayerblendPageValues& v) {
  f->setTimestampSource(v.timestampSource);
  f->setTimestampZero(v.timestampZero);
  f->setTimestampOffset(v.timestampOffset);
  f->setFrameRate(v.frameRate);
  f->setMask(v.mask);
  f->setBlending(v.blending);
  f->setPosition(v.x, v.y);
  f->setPointerInDisable(v.pointerInDisable);
  f->setGridSize(v.gridX, v.gridY);
}

namespace {

// A bare text field with no validator; its text is parsed again by editNumber on every change.
QLineEdit* numberEdit(QWidget* parent, const char* id, int value) {
  auto* edit = new QLineEdit(QString::number(value), parent);
  edit->setObjectName(id);
  edit->setMaxLength(256);
  return edit;
}

// The selected index is the enum value itself, so the items must stay in the enum's order.
QComboBox* combo(QWidget* parent, const char* id, const QStringList& items, int selected) {
  auto* box = new QComboBox(parent);
  box->setObjectName(id);
  box->addItems(items);
  box->setCurrentIndex(selected);
  return box;
}

}  // namespace

QWidget* CLayerblendProp::CreateWidget(QWidget* parent) {
  if (!_filter) return nullptr;
  auto* page = new QWidget(parent);
  auto* grid = new QGridLayout(page);

  auto* stamps = new QGroupBox(QString::fromUtf8("タイムスタンプ"), page);
  auto* stampGrid = new QGridLayout(stamps);
  auto* source = combo(stamps, "c1008",
                       {QString::fromUtf8("基本入力映像"), QString::fromUtf8("付加入力映像"), QString::fromUtf8("独自生成")},
                       _shown.timestampSource);
  auto* zero = new QCheckBox(QString::fromUtf8("タイムスタンプゼロ"), stamps);
  zero->setObjectName("c1015");
  zero->setChecked(_shown.timestampZero);
  auto* offsetLabel = new QLabel(QString::fromUtf8("オフセット"), stamps);
  offsetLabel->setObjectName("c1014");
  auto* offset = numberEdit(stamps, "c1016", _shown.timestampOffset);
  auto* rate = numberEdit(stamps, "c1018", _shown.frameRate);
  stampGrid->addWidget(source, 0, 0, 1, 2);
  stampGrid->addWidget(zero, 1, 0, 1, 2);
  stampGrid->addWidget(offsetLabel, 2, 0);
  stampGrid->addWidget(offset, 2, 1);
  stampGrid->addWidget(new QLabel(QString::fromUtf8("最大フレームレート"), stamps), 3, 0);
  stampGrid->addWidget(rate, 3, 1);
  stampGrid->addWidget(new QLabel("(fr/sec)", stamps), 3, 2);

  auto* blending = combo(page, "c1013", {QString::fromUtf8("単純"), QString::fromUtf8("曖昧")}, _shown.blending);
  auto* maskGroup = new QGroupBox(QString::fromUtf8("マスク"), page);
  auto* maskGrid = new QGridLayout(maskGroup);
  auto* mask = combo(maskGroup, "c1005",
                     {QString::fromUtf8("矩形"), QString::fromUtf8("楕円"), QString::fromUtf8("市松模様")}, _shown.mask);
  auto* gridLabel = new QLabel(QString::fromUtf8("グリッド数"), maskGroup);
  gridLabel->setObjectName("c1012");
  auto* gridX = numberEdit(maskGroup, "c1010", _shown.gridX);
  auto* gridY = numberEdit(maskGroup, "c1011", _shown.gridY);
  maskGrid->addWidget(mask, 0, 0, 1, 4);
  maskGrid->addWidget(gridLabel, 1, 0);
  maskGrid->addWidget(new QLabel("x:", maskGroup), 1, 1);
  maskGrid->addWidget(gridX, 1, 2);
  maskGrid->addWidget(new QLabel("y:", maskGroup), 2, 1);
  maskGrid->addWidget(gridY, 2, 2);

  auto* place = new QGroupBox(QString::fromUtf8("付加位置"), page);
  auto* placeGrid = new QGridLayout(place);
  auto* x = numberEdit(place, "c1006", _shown.x);
  auto* y = numberEdit(place, "c1007", _shown.y);
  placeGrid->addWidget(new QLabel(QString::fromUtf8("位置"), place), 0, 0);
  placeGrid->addWidget(new QLabel("x:", place), 0, 1);
  placeGrid->addWidget(x, 0, 2);
  placeGrid->addWidget(new QLabel("y:", place), 1, 1);
  placeGrid->addWidget(y, 1, 2);
  auto* disable = new QCheckBox(QString::fromUtf8("ポインタ位置入力ピンの無効化"), page);
  disable->setObjectName("c1009");
  disable->setChecked(_shown.pointerInDisable);

  grid->addWidget(stamps, 0, 0, 2, 1);
  grid->addWidget(new QLabel(QString::fromUtf8("ブレンディング方式"), page), 0, 1);
  grid->addWidget(blending, 0, 2);
  grid->addWidget(maskGroup, 1, 1, 1, 2);
  grid->addWidget(place, 0, 3, 2, 1);
  grid->addWidget(disable, 2, 0, 1, 4);

  // The grid counts matter only for the checkers mask, so their label and fields are enabled only
  // then.
  const auto enableGrid = [=](int maskType) {
    for (QWidget* w : {static_cast<QWidget*>(gridLabel), static_cast<QWidget*>(gridX), static_cast<QWidget*>(gridY)})
      w->setEnabled(maskType == MaskTypeCheckers);
  };
  // Zero and offset apply only when the filter makes its own time stamps.
  const auto enableStamps = [=](int sourceType) {
    for (QWidget* w : {static_cast<QWidget*>(zero), static_cast<QWidget*>(offsetLabel), static_cast<QWidget*>(offset)})
      w->setEnabled(sourceType == TimestampSourceOwn);
  };
  // The enabled states are set before any signal is connected, so building the page calls no
  // setter.
  enableGrid(_shown.mask);
  enableStamps(_shown.timestampSource);

  // Each change goes to the filter at once.
  IvzLayerblend* f = _filter.get();
  const auto number = [](QLineEdit* e) { return editNumber(e->text().toStdString()); };
  // The combo's index is passed on as the source, and the interface's setter also asks the graph
  // to reconnect the output.
  QObject::connect(source, &QComboBox::currentIndexChanged, page, [=, this](int i) {
    f->setTimestampSource(i);
    enableStamps(i);
    changed();
  });
  QObject::connect(zero, &QCheckBox::clicked, page, [=, this](bool on) {
    f->setTimestampZero(on);
    changed();
  });
  // textChanged fires on every keystroke, so a partly typed number is sent as well: typing "30"
  // sends 3 and then 30.
  QObject::connect(offset, &QLineEdit::textChanged, page, [=, this] {
    f->setTimestampOffset(number(offset));
    changed();
  });
  // The filter clamps the rate to 1..60, so an empty or zero field still gives a valid rate.
  QObject::connect(rate, &QLineEdit::textChanged, page, [=, this] {
    f->setFrameRate(number(rate));
    changed();
  });
  QObject::connect(mask, &QComboBox::currentIndexChanged, page, [=, this](int i) {
    f->setMask(i);
    enableGrid(i);
    changed();
  });
  QObject::connect(blending, &QComboBox::currentIndexChanged, page, [=, this](int i) {
    f->setBlending(i);
    changed();
  });
  // setPosition takes x and y together, so each field's change sends both fields.
  for (QLineEdit* e : {x, y})
    QObject::connect(e, &QLineEdit::textChanged, page, [=, this] {
      f->setPosition(number(x), number(y));
      changed();
    });
  // As with the position, both counts are sent together; the filter clamps each to 2..20, and a
  // negative value becomes 20.
  for (QLineEdit* e : {gridX, gridY})
    QObject::connect(e, &QLineEdit::textChanged, page, [=, this] {
      f->setGridSize(number(gridX), number(gridY));
      changed();
    });
  QObject::connect(disable, &QCheckBox::clicked, page, [=, this](bool on) {
    f->setPointerInDisable(on);
    changed();
  });
  return page;
}
