/*
 * Builds the mixer's property page: PointerMixerPageValues reads and writes the four saved
 * settings through IvzPointerMixer, and CreateWidget lays out line edits from the _shown values
 * plus a read-only list of the shapes. Each edit sends its value to the filter on every text
 * change and then calls changed().
 */
#include "pointer_mixer_page.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QWidget>

// Return codes are ignored, so a failed getter leaves that field as it was.
void PointerMixerPageValues::read(IvzPointerMixer* f, PointerMixerPageValues& v) {
  f->getWindowPosition(&v.x, &v.y);
  f->getWindowSize(&v.width, &v.height);
  f->getShapeSize(&v.shapeSize);
  f->getPhraseFontSize(&v.phraseFontSize);
}

void PointerMixerPageValues::write(IvzPointerMixer* f, const PointerMixerPageValues& v) {
  f->setWindowPosition(v.x, v.y);
  f->setWindowSize(v.width, v.height);
  f->setShapeSize(v.shapeSize);
  f->setPhraseFontSize(v.phraseFontSize);
}

QWidget* CPointerMixerPage::CreateWidget(QWidget* parent) {
  // Without a filter there is no page.
  if (!_filter) return nullptr;
  auto* page = new QWidget(parent);
  auto* grid = new QGridLayout(page);
  int row = 0;
  // A label is added only for the first column, so the second edit of a pair shares the row's
  // label.
  const auto edit = [&](const char* label, const char* id, const QString& value, int column) {
    if (column == 1) grid->addWidget(new QLabel(QString::fromUtf8(label), page), row, 0);
    auto* e = new QLineEdit(value, page);
    e->setObjectName(id);
    e->setMaxLength(256);
    grid->addWidget(e, row, column);
    return e;
  };
  auto* x = edit("ウィンドウ位置 (x, y)", "windowX", QString::number(_shown.x), 1);
  auto* y = edit("", "windowY", QString::number(_shown.y), 2);
  ++row;
  auto* width = edit("ウィンドウサイズ (幅, 高さ)", "windowWidth", QString::number(_shown.width), 1);
  auto* height = edit("", "windowHeight", QString::number(_shown.height), 2);
  ++row;
  auto* shapeSize = edit("ポインタサイズ", "shapeSize", QString::number(_shown.shapeSize), 1);
  ++row;
  auto* fontSize = edit("フレーズの文字サイズ", "phraseFontSize", QString::number(_shown.phraseFontSize), 1);
  ++row;

  auto* shapes = new QListWidget(page);
  shapes->setObjectName("shapes");
  IvzPointerMixer* f = _filter.get();
  unsigned count = 0;
  // Each shape is shown as "index: name (originX, originY)"; an index that vanished meanwhile
  // shows an empty name and origin (0, 0).
  f->getNumPointerShape(&count);
  for (unsigned i = 0; i < count; ++i) {
    char name[IvzPointerMixer::kNameBufferSize] = {};
    int ox = 0, oy = 0;
    f->getPointerShapeName(i, name);
    f->getPointerShapeOrigin(i, &ox, &oy);
    shapes->addItem(QString("%1: %2 (%3, %4)").arg(i).arg(QString::fromUtf8(name)).arg(ox).arg(oy));
  }
  grid->addWidget(new QLabel(QString::fromUtf8("ポインタ形状"), page), row++, 0);
  grid->addWidget(shapes, row++, 0, 1, 3);

  // toFloat yields 0 for text it cannot parse, so clearing a window size field sets 0, which turns
  // off the window mapping in toFrame.
  const auto number = [](QLineEdit* e) { return e->text().left(256).toFloat(); };
  for (QLineEdit* e : {x, y})
    QObject::connect(e, &QLineEdit::textChanged, page, [=, this] {
      f->setWindowPosition(number(x), number(y));
      changed();
    });
  for (QLineEdit* e : {width, height})
    QObject::connect(e, &QLineEdit::textChanged, page, [=, this] {
      f->setWindowSize(number(width), number(height));
      changed();
    });
  QObject::connect(shapeSize, &QLineEdit::textChanged, page, [=, this](const QString& t) {
    f->setShapeSize(editNumber(t.toStdString()));
    changed();
  });
  QObject::connect(fontSize, &QLineEdit::textChanged, page, [=, this](const QString& t) {
    f->setPhraseFontSize(editNumber(t.toStdString()));
    changed();
  });
  return page;
}
