/*
 * Builds the digital clock's property page and copies its settings between the page's values and
 * the filter. read fills a DigitalClockPageValues from the IvzDigitalClock getters and write sends
 * one back through the setters. CreateWidget lays out one labelled row per setting, starting each
 * control from _shown, and wires every control so that each edit calls the matching setter at once
 * and then changed().
 */
#include "digital_clock_page.h"

#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include "resolution_combo.h"

// The header and footer share one zeroed buffer, and each is copied into its string before the
// next getter overwrites it.
void DigitalClockPageValues::read(IvzDigitalClock* f, DigitalClockPageValues& v) {
  f->getOutputVideoResolution(&v.resolution);
  f->getFrameRate(&v.frameRate);
  f->getFontSize(&v.fontSize);
  f->getFontColor(v.fontColour);
  f->getBackgroundColor(v.background);
  char text[IvzDigitalClock::kTextBufferSize] = {};
  f->getHeaderString(text);
  v.header = text;
  f->getFooterString(text);
  v.footer = text;
}

void DigitalClockPageValues::write(IvzDigitalClock* f, const DigitalClockPageValues& v) {
  f->setOutputVideoResolution(v.resolution);
  f->setFrameRate(v.frameRate);
  f->setFontSize(v.fontSize);
  f->setFontColor(v.fontColour);
  f->setBackgroundColor(v.background);
  f->setHeaderString(v.header.c_str());
  f->setFooterString(v.footer.c_str());
}

namespace {

// The three bytes are read as red, green and blue, each 0 to 255, and painted as the button's own
// background.
void showColour(QPushButton* button, const unsigned char* rgb) {
  button->setStyleSheet(QString("background-color: rgb(%1, %2, %3)").arg(rgb[0]).arg(rgb[1]).arg(rgb[2]));
}

}  // namespace

// row only advances when a control is added, so each label call must come just before its control
// to land on the same row.
QWidget* CDigitalClockPage::CreateWidget(QWidget* parent) {
  if (!_filter) return nullptr;
  auto* page = new QWidget(parent);
  auto* grid = new QGridLayout(page);
  int row = 0;
  const auto label = [&](const char* text) { grid->addWidget(new QLabel(QString::fromUtf8(text), page), row, 0); };

  auto* size = resolutionCombo(page, _shown.resolution);
  label("出力ビデオフォーマット");
  grid->addWidget(size, row++, 1);

  const auto edit = [&](const char* id, const QString& value, int length) {
    auto* e = new QLineEdit(value, page);
    e->setObjectName(id);
    e->setMaxLength(length);
    grid->addWidget(e, row++, 1);
    return e;
  };
  label("フレームレート");
  // The numeric fields allow 256 characters; their text is parsed by editNumber on every change.
  auto* rate = edit("frameRate", QString::number(_shown.frameRate), 256);
  label("フォントサイズ");
  auto* fontSize = edit("fontSize", QString::number(_shown.fontSize), 256);

  const auto colourButton = [&](const char* id, const unsigned char* rgb) {
    auto* b = new QPushButton(page);
    b->setObjectName(id);
    showColour(b, rgb);
    grid->addWidget(b, row++, 1);
    return b;
  };
  label("フォント色");
  auto* fontColour = colourButton("fontColour", _shown.fontColour);
  label("背景色");
  auto* background = colourButton("backgroundColour", _shown.background);

  label("ヘッダ");
  // One character less than the filter's buffer leaves room for its terminator.
  auto* header = edit("header", QString::fromStdString(_shown.header), IvzDigitalClock::kTextBufferSize - 1);
  label("フッタ");
  auto* footer = edit("footer", QString::fromStdString(_shown.footer), IvzDigitalClock::kTextBufferSize - 1);
  // Stretching the row after the last control keeps the controls packed at the top.
  grid->setRowStretch(row, 1);

  IvzDigitalClock* f = _filter.get();
  // The combo's index is passed on as the resolution code itself, so the item order must follow
  // the codes.
  QObject::connect(size, &QComboBox::currentIndexChanged, page, [=, this](int i) {
    f->setOutputVideoResolution(i);
    changed();
  });
  // Every keystroke sends a value, so typing "25" first sends 2 and then 25.
  QObject::connect(rate, &QLineEdit::textChanged, page, [=, this](const QString& t) {
    f->setFrameRate(editNumber(t.toStdString()));
    changed();
  });
  QObject::connect(fontSize, &QLineEdit::textChanged, page, [=, this](const QString& t) {
    f->setFontSize(editNumber(t.toStdString()));
    changed();
  });
  QObject::connect(header, &QLineEdit::textChanged, page, [=, this](const QString& t) {
    f->setHeaderString(t.toUtf8().constData());
    changed();
  });
  QObject::connect(footer, &QLineEdit::textChanged, page, [=, this](const QString& t) {
    f->setFooterString(t.toUtf8().constData());
    changed();
  });
  // The dialog starts from the filter's current colour rather than _shown; cancelling gives an
  // invalid colour, and then nothing is set or repainted.
  const auto pick = [=, this](QPushButton* button, bool font) {
    unsigned char rgb[3] = {};
    font ? f->getFontColor(rgb) : f->getBackgroundColor(rgb);
    const QColor chosen = QColorDialog::getColor(QColor(rgb[0], rgb[1], rgb[2]), button);
    if (!chosen.isValid()) return;
    rgb[0] = static_cast<unsigned char>(chosen.red());
    rgb[1] = static_cast<unsigned char>(chosen.green());
    rgb[2] = static_cast<unsigned char>(chosen.blue());
    font ? f->setFontColor(rgb) : f->setBackgroundColor(rgb);
    showColour(button, rgb);
    changed();
  };
  // With page as the context object, these connections go away when the page is destroyed.
  QObject::connect(fontColour, &QPushButton::clicked, page, [=] { pick(fontColour, true); });
  QObject::connect(background, &QPushButton::clicked, page, [=] { pick(background, false); });
  return page;
}
