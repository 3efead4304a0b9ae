/*
 * Shows the zoom filter's settings on a page of Qt controls and moves them between the filter and
 * a plain value struct. read and write pass each field through the IvzBulgelens getters and
 * setters. CreateWidget fills the controls from _shown, then connects each control so that a
 * change goes to the filter's setter at once and changed() follows. Position and mask size travel
 * as pairs, so an edit to either field of a pair resends both.
 */
#include "bulgelens_prop.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

// Fills v with one getter call per field; write below mirrors it, one setter per field.
void BulgelensPageValues::read(IvzBulgelens* f, BulgelensPageValues& v) {
  f->getOutputVideoResolution(&v.outputCode);
  f->getMask(&v.mask);
  f->getPosition(&v.x, &v.y);
  f->getMaskSize(&v.maskWidth, &v.maskHeight);
  f->getPointerInDisable(&v.pointerInDisable);
}

void BulgelensPageValues::write(IvzBulgelens* f, const BulgelensPageValues& v) {
  f->setOutputVideoResolution(v.outputCode);
  f->setMask(v.mask);
  f->setPosition(v.x, v.y);
  f->setMaskSize(v.maskWidth, v.maskHeight);
  f->setPointerInDisable(v.pointerInDisable);
}

// Without a filter there is nothing to show or set, so no page is made.
QWidget* CBulgelensProp::CreateWidget(QWidget* parent) {
  if (!_filter) return nullptr;
  auto* page = new QWidget(parent);
  auto* grid = new QGridLayout(page);
  const auto edit = [](QWidget* owner, const char* id, int value) {
    auto* e = new QLineEdit(QString::number(value), owner);
    e->setObjectName(id);
    e->setMaxLength(256);
    return e;
  };

  auto* size = new QComboBox(page);
  size->setObjectName("c1004");
  size->addItems({"SQCIF", "QCIF", "CIF", "160x120", "320x240", "360x240", "640x480", "720x480", "800x600",
                  "1024x768", "1280x1024", "1600x1200", "HDTV 720p", "HDTV 1080i", "SDTV 480p", "SDTV 480i"});
  // The list position is the output code, and the same index goes back through
  // setOutputVideoResolution. The index is set before any connect, so this sends nothing to the
  // filter.
  size->setCurrentIndex(_shown.outputCode);
  grid->addWidget(new QLabel(QString::fromUtf8("出力ビデオフォーマット"), page), 0, 0);
  grid->addWidget(size, 0, 1, 1, 3);

  auto* maskGroup = new QGroupBox(QString::fromUtf8("マスク"), page);
  auto* maskGrid = new QGridLayout(maskGroup);
  auto* mask = new QComboBox(maskGroup);
  mask->setObjectName("c1005");
  // Item order is the mask code (0 rectangle, 1 oval), which setMask receives as is.
  mask->addItems({QString::fromUtf8("矩形"), QString::fromUtf8("楕円")});
  mask->setCurrentIndex(_shown.mask);
  auto* width = edit(maskGroup, "c1010", _shown.maskWidth);
  auto* height = edit(maskGroup, "c1011", _shown.maskHeight);
  auto* x = edit(maskGroup, "c1006", _shown.x);
  auto* y = edit(maskGroup, "c1007", _shown.y);
  maskGrid->addWidget(mask, 0, 0, 1, 3);
  maskGrid->addWidget(new QLabel(QString::fromUtf8("サイズ"), maskGroup), 1, 0);
  maskGrid->addWidget(new QLabel(QString::fromUtf8("幅:"), maskGroup), 1, 1);
  maskGrid->addWidget(width, 1, 2);
  maskGrid->addWidget(new QLabel(QString::fromUtf8("高さ:"), maskGroup), 2, 1);
  maskGrid->addWidget(height, 2, 2);
  maskGrid->addWidget(new QLabel(QString::fromUtf8("位置"), maskGroup), 3, 0);
  maskGrid->addWidget(new QLabel("x:", maskGroup), 3, 1);
  maskGrid->addWidget(x, 3, 2);
  maskGrid->addWidget(new QLabel("y:", maskGroup), 4, 1);
  maskGrid->addWidget(y, 4, 2);
  grid->addWidget(maskGroup, 1, 0, 1, 4);

  auto* disable = new QCheckBox(QString::fromUtf8("ポインタ位置入力ピンの無効化"), page);
  disable->setObjectName("c1009");
  disable->setChecked(_shown.pointerInDisable);
  grid->addWidget(disable, 2, 0, 1, 4);

  // Each change goes to the filter at once.
  IvzBulgelens* f = _filter.get();
  // Text becomes a number through editNumber on every change.
  const auto number = [](QLineEdit* e) { return editNumber(e->text().toStdString()); };
  QObject::connect(size, &QComboBox::currentIndexChanged, page, [=, this](int i) {
    f->setOutputVideoResolution(i);
    changed();
  });
  QObject::connect(mask, &QComboBox::currentIndexChanged, page, [=, this](int i) {
    f->setMask(i);
    changed();
  });
  // Either edit resends both coordinates, read from the current text of x and y.
  for (QLineEdit* e : {x, y})
    QObject::connect(e, &QLineEdit::textChanged, page, [=, this] {
      f->setPosition(number(x), number(y));
      changed();
    });
  for (QLineEdit* e : {width, height})
    QObject::connect(e, &QLineEdit::textChanged, page, [=, this] {
      f->setMaskSize(number(width), number(height));
      changed();
    });
  // clicked fires on user clicks only, not on the setChecked above.
  QObject::connect(disable, &QCheckBox::clicked, page, [=, this](bool on) {
    f->setPointerInDisable(on);
    changed();
  });
  return page;
}
