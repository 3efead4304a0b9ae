/*
 * Builds the caption filter's property page and moves its values between the page and the filter's
 * IvzDrawCaption interface. read fills a DrawCaptionPageValues from the filter, and write sends
 * one back through the three setters. CreateWidget shows the values held in _shown; each edit
 * updates _shown and calls changed(). captionOf is the one rule for how much of the typed text the
 * caption keeps.
 */
#include "CDrawCaptionPage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

#include <cstdio>

void DrawCaptionPageValues::read(IvzDrawCaption* f, DrawCaptionPageValues& v) {
  f->getCaptionOn(&v.on);
  f->getCaption(v.caption);
  // Terminates the copy whatever getCaption wrote, so the page always holds a C string even when
  // all 128 bytes came back filled.
  v.caption[IvzDrawCaption::kCaptionSize - 1] = '\0';
  f->getFontSize(&v.fontSize);
}

void DrawCaptionPageValues::write(IvzDrawCaption* f, const DrawCaptionPageValues& v) {
  f->setCaptionOn(v.on);
  f->setCaption(v.caption);
  f->setFontSize(v.fontSize);
}

CDrawCaptionPage::CDrawCaptionPage() : DrawPropertyPage(u"キャプション描画設定") {}

std::string CDrawCaptionPage::captionOf(const std::string& utf8) {
  // Keeps at most kCaptionSize - 1 = 127 bytes, leaving room for the terminator. Example: 130
  // bytes where a 3-byte character starts at byte 126. n starts at 127, and utf8[127] is a
  // continuation byte, so n becomes 126. utf8[126] is a lead byte, so 126 bytes are kept.
  std::size_t n = std::min<std::size_t>(utf8.size(), IvzDrawCaption::kCaptionSize - 1);
  // Never end inside a character: step back over continuation bytes.
  if (n < utf8.size())
    while (n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
  return utf8.substr(0, n);
}

QWidget* CDrawCaptionPage::CreateWidget(QWidget* parent) {
  // Without a filter there are no values to show or write back, so no page is made.
  if (!_filter) return nullptr;
  auto* page = new QWidget(parent);
  auto* grid = new QGridLayout(page);
  auto* on = new QCheckBox(QString::fromUtf8("キャプションの表示"), page);
  on->setObjectName("c1026");
  on->setChecked(_shown.on);
  auto* caption = new QPlainTextEdit(QString::fromUtf8(_shown.caption), page);
  caption->setObjectName("c1028");
  auto* sizeLabel = new QLabel(QString::fromUtf8("フォントサイズ"), page);
  sizeLabel->setObjectName("c1030");
  auto* size = new QLineEdit(QString::number(_shown.fontSize), page);
  size->setObjectName("c1029");
  size->setMaxLength(255);
  auto* unit = new QLabel("pt.", page);
  unit->setObjectName("c1031");
  grid->addWidget(on, 0, 0, 1, 3);
  grid->addWidget(caption, 1, 0, 1, 3);
  grid->addWidget(sizeLabel, 2, 0);
  grid->addWidget(size, 2, 1);
  grid->addWidget(unit, 2, 2);

  QObject::connect(on, &QCheckBox::clicked, page, [this](bool checked) {
    _shown.on = checked;
    changed();
  });
  // Each edit goes through captionOf, so at most 127 bytes are stored. The memset clears the old
  // text first, so a shorter caption leaves no stale tail and stays terminated.
  QObject::connect(caption, &QPlainTextEdit::textChanged, page, [this, caption] {
    const std::string text = captionOf(caption->toPlainText().toStdString());
    std::memset(_shown.caption, 0, sizeof _shown.caption);
    std::memcpy(_shown.caption, text.data(), text.size());
    changed();
  });
  QObject::connect(size, &QLineEdit::textChanged, page, [this](const QString& text) {
    // Every change to the field sets the font size to editNumber's reading of the typed text.
    _shown.fontSize = static_cast<unsigned>(editNumber(text.toStdString()));
    changed();
  });
  return page;
}
