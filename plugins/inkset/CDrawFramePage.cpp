/*
 * Builds the frame filter's property page and copies its values to and from the IvzDrawFrame
 * interface. read and write call each getter and setter in turn. CreateWidget lays out a check
 * box, a shape list and groups of number fields; each edit stores into _shown and calls changed().
 * The helpers name each control "c" plus its dialog id. The number lambda places each label and
 * field to the right of whatever its grid already holds.
 */
#include "CDrawFramePage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <functional>

void DrawFramePageValues::read(IvzDrawFrame* f, DrawFramePageValues& v) {
  f->getFrameOn(&v.on);
  f->getFrameType(&v.frameType);
  f->getPosition(&v.x, &v.y);
  f->getPointerInDisable(&v.pointerInDisable);
  f->getSize(&v.width, &v.height);
  f->getColor(&v.red, &v.green, &v.blue);
  f->getThickness(&v.thickness);
}

void DrawFramePageValues::write(IvzDrawFrame* f, const DrawFramePageValues& v) {
  f->setFrameOn(v.on);
  f->setFrameType(v.frameType);
  f->setPosition(v.x, v.y);
  f->setPointerInDisable(v.pointerInDisable);
  f->setSize(v.width, v.height);
  f->setColor(v.red, v.green, v.blue);
  // setThickness clamps to 5, so the filter may keep a smaller thickness than the one sent.
  f->setThickness(v.thickness);
}

CDrawFramePage::CDrawFramePage() : DrawPropertyPage(u"フレーム描画設定") {}

namespace {

QLabel* label(QWidget* owner, const char* text, int id) {
  auto* l = new QLabel(QString::fromUtf8(text), owner);
  l->setObjectName(QString("c%1").arg(id));
  return l;
}

// A group of labelled number fields in one row.
QGroupBox* group(QWidget* owner, const char* title, int id) {
  auto* g = new QGroupBox(QString::fromUtf8(title), owner);
  g->setObjectName(QString("c%1").arg(id));
  // The box owns this grid, and the number lambda finds it again through layout().
  new QGridLayout(g);
  return g;
}

}  // namespace

QWidget* CDrawFramePage::CreateWidget(QWidget* parent) {
  if (!_filter) return nullptr;
  auto* page = new QWidget(parent);
  auto* grid = new QGridLayout(page);
  // A number field in `owner`'s grid; typing stores atoi of it through `set`.
  const auto number = [this, page](QWidget* owner, const char* caption, int labelId, int id, long value,
                                   std::function<void(int)> set) {
    auto* layout = qobject_cast<QGridLayout*>(owner->layout());
    // An empty QGridLayout still reports one column, so the first label goes to column 0. After a
    // label and field the count is 2, so the next pair starts at column 2. For example, x goes to
    // columns 0–1 and y to columns 2–3.
    const int column = layout->columnCount() == 1 && layout->count() == 0 ? 0 : layout->columnCount();
    layout->addWidget(label(owner, caption, labelId), 0, column);
    auto* e = new QLineEdit(QString::number(value), owner);
    e->setObjectName(QString("c%1").arg(id));
    e->setMaxLength(255);
    layout->addWidget(e, 0, column + 1);
    // On each change the text is read by editNumber and handed to `set`, which stores it in the
    // right _shown field.
    QObject::connect(e, &QLineEdit::textChanged, page, [this, set](const QString& text) {
      set(editNumber(text.toStdString()));
      changed();
    });
  };

  auto* on = new QCheckBox(QString::fromUtf8("枠を表示する。"), page);
  on->setObjectName("c1009");
  on->setChecked(_shown.on);
  QObject::connect(on, &QCheckBox::clicked, page, [this](bool v) {
    _shown.on = v;
    changed();
  });
  grid->addWidget(on, 0, 0, 1, 2);

  grid->addWidget(label(page, "枠の形状", 1024), 1, 0);
  auto* shape = new QComboBox(page);
  shape->setObjectName("c1014");
  shape->addItems({QString::fromUtf8("矩形"), QString::fromUtf8("楕円")});
  // Only type 1 selects the oval entry; any other stored type shows as the rectangle, as the
  // filter draws it.
  shape->setCurrentIndex(_shown.frameType == 1 ? 1 : 0);
  // activated fires only on a user's choice. The list index is the frame type: 0 for the
  // rectangle, 1 for the oval.
  QObject::connect(shape, &QComboBox::activated, page, [this](int i) {
    _shown.frameType = i;
    changed();
  });
  grid->addWidget(shape, 1, 1);

  auto* position = group(page, "位置", 1001);
  number(position, "x:", 1003, 1006, _shown.x, [this](int v) { _shown.x = v; });
  number(position, "y:", 1004, 1007, _shown.y, [this](int v) { _shown.y = v; });
  grid->addWidget(position, 2, 0, 1, 2);

  auto* disable = new QCheckBox(QString::fromUtf8("ポインタ位置入力ピンの無効化"), page);
  disable->setObjectName("c1010");
  disable->setChecked(_shown.pointerInDisable);
  QObject::connect(disable, &QCheckBox::clicked, page, [this](bool v) {
    _shown.pointerInDisable = v;
    changed();
  });
  grid->addWidget(disable, 3, 0, 1, 2);

  auto* size = group(page, "サイズ", 1002);
  number(size, "w:", 1012, 1008, _shown.width, [this](int v) { _shown.width = static_cast<unsigned>(v); });
  number(size, "h:", 1013, 1011, _shown.height, [this](int v) { _shown.height = static_cast<unsigned>(v); });
  grid->addWidget(size, 4, 0, 1, 2);

  // The colour fields keep the low 8 bits.
  auto* colour = group(page, "色", 1005);
  number(colour, "r:", 1020, 1019, _shown.red, [this](int v) { _shown.red = static_cast<BYTE>(v); });
  number(colour, "g:", 1017, 1015, _shown.green, [this](int v) { _shown.green = static_cast<BYTE>(v); });
  number(colour, "b:", 1018, 1016, _shown.blue, [this](int v) { _shown.blue = static_cast<BYTE>(v); });
  grid->addWidget(colour, 5, 0, 1, 2);

  auto* line = new QWidget(page);
  new QGridLayout(line);
  // The typed thickness is stored as is; the filter's setter later keeps it at most 5.
  number(line, "線の太さ", 1021, 1022, _shown.thickness, [this](int v) { _shown.thickness = static_cast<unsigned>(v); });
  // The unit label goes to column 2, right after the field the lambda put at columns 0–1.
  qobject_cast<QGridLayout*>(line->layout())->addWidget(label(line, "pixel", 1023), 0, 2);
  grid->addWidget(line, 6, 0, 1, 2);
  return page;
}
