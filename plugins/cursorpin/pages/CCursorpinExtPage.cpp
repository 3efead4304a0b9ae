/*
 * Builds the extended settings page for locus drawing and phrase display. readSettings copies the
 * filter's locus settings and up to kMaxPhrases phrases into page fields. Edit handlers change
 * those fields, or the phrase selected by _current, and call setDirty; writeSettings then rebuilds
 * the filter's phrase list from the page's. buildWidget keeps the controls it must update later in
 * _controls. refreshPhrases reloads the phrase controls from the current phrase, and
 * refreshEnabling greys out each group while its feature is off.
 */
#include "CCursorpinExtPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <algorithm>
#include <cstring>

#include "cursorpin_sampler.h"
#include "page_controls.h"

using namespace cursorpin_pages;

namespace {

// The widgets a layout holds, however deep.
void collect(QLayout* layout, std::vector<QWidget*>& into) {
  // Walks nested layouts depth first. Items holding neither a widget nor a layout, such as
  // stretches, add nothing.
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    if (QWidget* w = item->widget()) into.push_back(w);
    else if (QLayout* inner = item->layout()) collect(inner, into);
  }
}

QString bits(std::uint16_t mask) { return QString::fromStdString(bitString(mask)); }

}  // namespace

CCursorpinExtPage::CCursorpinExtPage() : CursorpinPage(u"拡張設定") {}

void CCursorpinExtPage::readSettings(IvzCursorpin* filter) {
  filter->getDrawLocusOn(&_drawLocusOn);
  filter->getLocusDrawButton(&_locusDrawButton);
  filter->getLocusEraseButton(&_locusEraseButton);
  filter->getLocusDrawPointerShape(&_locusDrawShape);
  filter->getLocusDrawPointerColor(_locusDrawColor);
  filter->getLocusEdgingOn(&_edgingOn);
  filter->getLocusBrokenLineOn(&_brokenLineOn);
  filter->getLocusWidth(&_width);
  filter->getShowPhraseOn(&_showPhraseOn);
  std::uint32_t count = 0;
  filter->getNumPhrases(&count);
  // At most kMaxPhrases entries are made, so a filter reporting more phrases is read only up to
  // the limit. Each entry starts as a default PhraseItem.
  _phrases.assign(std::min(count, CursorpinSampler::kMaxPhrases), PhraseItem{});
  for (std::uint32_t i = 0; i < _phrases.size(); ++i) {
    PhraseItem& p = _phrases[i];
    filter->getPhrase(i, p.text);
    // Forces a terminator into the last byte so the text works as a C string even if the filter
    // filled the whole buffer.
    p.text[PhraseItem::kTextSize - 1] = '\0';
    filter->getPhraseShowButton(i, &p.showButton);
    filter->getPhraseShowPointerShape(i, &p.shape);
    filter->getPhraseShowPointerColor(i, p.color);
  }
  // Selects the first phrase; with no phrases, index 0 names none and current() returns null.
  _current = 0;
}

void CCursorpinExtPage::writeSettings(IvzCursorpin* filter) {
  filter->setDrawLocusOn(_drawLocusOn);
  filter->setLocusDrawButton(_locusDrawButton);
  filter->setLocusEraseButton(_locusEraseButton);
  filter->setLocusDrawPointerShape(_locusDrawShape);
  filter->setLocusDrawPointerColor(_locusDrawColor);
  filter->setLocusEdgingOn(_edgingOn);
  filter->setLocusBrokenLineOn(_brokenLineOn);
  filter->setLocusWidth(_width);
  filter->setShowPhraseOn(_showPhraseOn);
  // Setting the count to 0 and then adding one phrase per entry rebuilds the filter's phrases from
  // the page's, so phrases removed on the page do not survive. The set calls that follow use index
  // i, relying on the added phrase sitting at that index.
  filter->setNumPhrases(0);
  for (std::uint32_t i = 0; i < _phrases.size(); ++i) {
    const PhraseItem& p = _phrases[i];
    filter->addPhrase();
    filter->setPhrase(i, p.text);
    filter->setPhraseShowButton(i, p.showButton);
    filter->setPhraseShowPointerShape(i, p.shape);
    filter->setPhraseShowPointerColor(i, p.color);
  }
}

// Returns null when the list is empty, which is how every phrase edit handler ignores input while
// nothing is selected.
PhraseItem* CCursorpinExtPage::current() { return _current < _phrases.size() ? &_phrases[_current] : nullptr; }

void CCursorpinExtPage::addPhrase() {
  // Ignored at the limit; refreshEnabling also disables the add button there.
  if (_phrases.size() >= CursorpinSampler::kMaxPhrases) return;
  _phrases.push_back(PhraseItem{});
  _current = _phrases.size() - 1;
  refreshPhrases();
}

void CCursorpinExtPage::removePhrase() {
  if (_phrases.empty()) return;
  // _current is below the size whenever the list is non-empty, because readSettings, addPhrase,
  // removePhrase and the list selection all keep it so.
  _phrases.erase(_phrases.begin() + static_cast<std::ptrdiff_t>(_current));
  // The last phrase becomes current when the removed one was last; an empty
  // list keeps index 0, which names no phrase.
  if (_current >= _phrases.size() && !_phrases.empty()) _current = _phrases.size() - 1;
  if (_phrases.empty()) _current = 0;
  refreshPhrases();
}

QWidget* CCursorpinExtPage::buildWidget(QWidget* parent) {
  auto* page = new QWidget(parent);
  auto* outer = new QVBoxLayout(page);
  QObject* ctx = context();
  Controls& c = _controls;
  // Resetting the pointers and the collected widget lists keeps a second build from mixing in
  // controls from an earlier one.
  c = Controls{};

  // Locus drawing.
  c.drawLocus = new QCheckBox("マウスポインタの軌跡描画を有効にする", page);
  c.drawLocus->setObjectName("1077");
  c.drawLocus->setChecked(_drawLocusOn);
  QObject::connect(c.drawLocus, &QCheckBox::clicked, ctx, [this](bool on) {
    _drawLocusOn = on;
    setDirty();
    refreshEnabling();
  });
  outer->addWidget(c.drawLocus);
  auto* locus = new QGridLayout;
  // Builds the row for one button mask: an edit holding the number, with a label beside it showing
  // the bits. The edit handler updates that label on each change.
  auto buttonRow = [&](int row, int labelId, const char* caption, int editId, int bitsId, std::uint16_t* mask) {
    locus->addWidget(label(page, labelId, caption), row, 0);
    QLabel* shown = label(page, bitsId, bits(*mask));
    locus->addWidget(lineEdit(page, editId, std::to_string(*mask), ctx, [this, mask, shown](const std::string& t) {
      *mask = static_cast<std::uint16_t>(parseInteger(t));
      shown->setText(bits(*mask));
      setDirty();
    }), row, 1);
    locus->addWidget(shown, row, 2);
  };
  buttonRow(0, 1033, "描画のボタン状態", 1046, 1036, &_locusDrawButton);
  buttonRow(1, 1034, "消去のボタン状態", 1047, 1045, &_locusEraseButton);
  locus->addWidget(label(page, 1048, "描画中のポインタ形状"), 2, 0);
  locus->addWidget(shapeCombo(page, 1049, _locusDrawShape, ctx, [this](std::int16_t shape) {
    _locusDrawShape = shape;
    setDirty();
  }), 2, 1);
  const int locusColorIds[3] = {1051, 1054, 1056};
  colorRow(page, locus, 3, "描画中のポインタ色", 1050, locusColorIds, 1057, _locusDrawColor, ctx,
           [this](int i, std::uint8_t v) {
             _locusDrawColor[i] = v;
             setDirty();
           });
  locus->addWidget(label(page, 1042, "軌跡の太さ"), 4, 0);
  auto* widthRow = new QHBoxLayout;
  widthRow->addWidget(lineEdit(page, 1043, std::to_string(_width), ctx, [this](const std::string& t) {
    // Clamped before the cast, so the width stays within 0 to 65535 instead of wrapping.
    _width = static_cast<std::uint16_t>(std::clamp<std::int64_t>(parseInteger(t), 0, UINT16_MAX));
    setDirty();
  }));
  widthRow->addWidget(label(page, 1044, "pixel"));
  locus->addLayout(widthRow, 4, 1);
  // Makes a check box bound to a bool field. Unlike the two feature boxes, it does not refresh
  // enabling.
  auto check = [&](int id, const char* caption, bool* value) {
    auto* box = new QCheckBox(caption, page);
    box->setObjectName(QString::number(id));
    box->setChecked(*value);
    QObject::connect(box, &QCheckBox::clicked, ctx, [this, value](bool on) {
      *value = on;
      setDirty();
    });
    return box;
  };
  auto* lineRow = new QHBoxLayout;
  lineRow->addWidget(check(1080, "縁取り線", &_edgingOn));
  lineRow->addWidget(check(1081, "破線", &_brokenLineOn));
  locus->addLayout(lineRow, 5, 1);
  outer->addLayout(locus);
  // Every widget in the locus grid is remembered so refreshEnabling can toggle the whole group
  // from the drawLocus box.
  collect(locus, c.locus);

  // Phrases.
  c.showPhrase = new QCheckBox("フレーズ表示を有効にする", page);
  c.showPhrase->setObjectName("1076");
  c.showPhrase->setChecked(_showPhraseOn);
  QObject::connect(c.showPhrase, &QCheckBox::clicked, ctx, [this](bool on) {
    _showPhraseOn = on;
    setDirty();
    refreshEnabling();
  });
  outer->addWidget(c.showPhrase);
  auto* phrases = new QGridLayout;
  auto* listRow = new QHBoxLayout;
  c.list = new QComboBox(page);
  c.list->setObjectName("1060");
  QObject::connect(c.list, &QComboBox::activated, ctx, [this](int index) {
    // Indices outside the list, including -1 for no selection, are ignored.
    if (index < 0 || static_cast<std::size_t>(index) >= _phrases.size()) return;
    _current = static_cast<std::size_t>(index);
    refreshPhrases();
  });
  listRow->addWidget(c.list);
  c.add = new QPushButton("追加", page);
  c.add->setObjectName("1079");
  QObject::connect(c.add, &QPushButton::clicked, ctx, [this] { addPhrase(); });
  auto* remove = new QPushButton("削除", page);
  remove->setObjectName("1078");
  QObject::connect(remove, &QPushButton::clicked, ctx, [this] { removePhrase(); });
  listRow->addWidget(c.add);
  listRow->addWidget(remove);
  phrases->addLayout(listRow, 0, 0, 1, 3);
  phrases->addWidget(label(page, 1062, QString("フレーズ(最大%1文字)").arg(PhraseItem::kTextSize)), 1, 0);
  // The text goes through cutUtf8 with a limit of kTextSize - 1, and the buffer is zeroed first. A
  // cut of that length therefore leaves a terminator in the last byte, and a shorter new text
  // leaves no tail of the old one.
  c.text = lineEdit(page, 1061, "", ctx, [this](const std::string& t) {
    if (PhraseItem* p = current()) {
      const std::string cut = cutUtf8(t, PhraseItem::kTextSize - 1);
      std::memset(p->text, 0, PhraseItem::kTextSize);
      std::memcpy(p->text, cut.data(), cut.size());
      setDirty();
    }
  });
  phrases->addWidget(c.text, 1, 1, 1, 2);
  phrases->addWidget(label(page, 1035, "表示のボタン状態"), 2, 0);
  c.showBits = label(page, 1059, bits(0));
  c.showButton = lineEdit(page, 1063, "", ctx, [this](const std::string& t) {
    if (PhraseItem* p = current()) {
      p->showButton = static_cast<std::uint16_t>(parseInteger(t));
      _controls.showBits->setText(bits(p->showButton));
      setDirty();
    }
  });
  phrases->addWidget(c.showButton, 2, 1);
  phrases->addWidget(c.showBits, 2, 2);
  phrases->addWidget(label(page, 1064, "描画中のポインタ形状"), 3, 0);
  c.shape = shapeCombo(page, 1065, 0, ctx, [this](std::int16_t shape) {
    if (PhraseItem* p = current()) {
      p->shape = shape;
      setDirty();
    }
  });
  phrases->addWidget(c.shape, 3, 1);
  const int phraseColorIds[3] = {1067, 1069, 1071};
  const std::uint8_t white[3] = {255, 255, 255};
  // White is only the initial display; refreshPhrases overwrites the three edits from the current
  // phrase.
  colorRow(page, phrases, 4, "描画中のポインタ色", 1066, phraseColorIds, 1073, white, ctx,
           [this](int i, std::uint8_t v) {
             if (PhraseItem* p = current()) {
               p->color[i] = v;
               setDirty();
             }
           });
  // The colour edits are looked up by the ids passed to colorRow so refreshPhrases can fill them
  // later.
  for (int i = 0; i < 3; ++i) c.color[i] = page->findChild<QLineEdit*>(QString::number(phraseColorIds[i]));
  outer->addLayout(phrases);
  collect(phrases, c.phrase);
  // The add button is taken out of the phrase group because its enabling depends on the list not
  // being full, not on the list being non-empty.
  c.phrase.erase(std::remove(c.phrase.begin(), c.phrase.end(), c.add), c.phrase.end());
  outer->addStretch(1);

  refreshPhrases();
  return page;
}

void CCursorpinExtPage::refreshPhrases() {
  Controls& c = _controls;
  // Does nothing until buildWidget has made the controls.
  if (c.list == nullptr) return;
  c.list->clear();
  for (std::size_t i = 0; i < _phrases.size(); ++i) c.list->addItem(QString("フレーズ:%1").arg(i + 1));
  const PhraseItem* p = current();
  // With no current phrase, a default PhraseItem supplies the text, bits and shape, the list shows
  // no selection, and the number and colour edits are emptied.
  const PhraseItem blank;
  const PhraseItem& shown = p ? *p : blank;
  c.list->setCurrentIndex(p ? static_cast<int>(_current) : -1);
  c.text->setText(QString::fromUtf8(shown.text));
  c.showButton->setText(p ? QString::number(shown.showButton) : QString());
  c.showBits->setText(bits(shown.showButton));
  showShape(c.shape, shown.shape);
  for (int i = 0; i < 3; ++i) c.color[i]->setText(p ? QString::number(shown.color[i]) : QString());
  refreshEnabling();
}

void CCursorpinExtPage::refreshEnabling() {
  Controls& c = _controls;
  if (c.list == nullptr) return;
  for (QWidget* w : c.locus) w->setEnabled(_drawLocusOn);
  c.add->setEnabled(_showPhraseOn && _phrases.size() < CursorpinSampler::kMaxPhrases);
  // The list, the remove button and the phrase edits and labels are usable only while phrase
  // display is on and at least one phrase exists.
  for (QWidget* w : c.phrase) w->setEnabled(_showPhraseOn && !_phrases.empty());
}
