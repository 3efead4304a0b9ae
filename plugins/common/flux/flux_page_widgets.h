// Small builders shared by the pages of both multicast filters.
#pragma once

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QString>
#include <initializer_list>

namespace fluxpage {

inline QLabel* label(QWidget* parent, const char* id, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(id);
  return l;
}

// A combo box of `texts`, selecting `code` (nothing when out of range).
template <class Texts>
QComboBox* combo(QWidget* parent, const char* id, const Texts& texts, int code) {
  auto* c = new QComboBox(parent);
  c->setObjectName(id);
  for (const QString& t : texts) c->addItem(t);
  c->setCurrentIndex(code >= 0 && code < c->count() ? code : -1);
  return c;
}

// Texts of a preset code list, code 0 upwards, with an optional last entry.
template <class TextOf>
QStringList codeTexts(int count, TextOf textOf, const char* last = nullptr) {
  QStringList texts;
  for (int i = 0; i < count; ++i) texts << QString::fromUtf8(textOf(i));
  if (last != nullptr) texts << QString::fromUtf8(last);
  return texts;
}

}  // namespace fluxpage

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <functional>

#include "MediaTypePreset.h"

namespace fluxpage {

// The seven codes of a preset as a page keeps them.
struct PresetCodes {
  int kind = 0, videoFormat = 0, resolution = 0, audioFormat = 0, frequency = 0, stereo = 0, bitCount = 0;
};

// The kind radios and the six code lists of the media pages. `withAny` adds
// the "any" radio (kind 3) and the "all" entry that ends each list.
class PresetEditor {
 public:
  PresetEditor(QWidget* page, QGridLayout* grid, bool withAny, PresetCodes* copy, std::function<void()> changed)
      : _copy(copy), _changed(std::move(changed)) {
    const char* all = withAny ? "全て" : nullptr;
    int row = grid->rowCount();
    auto* group = new QButtonGroup(page);
    const auto radio = [&](const char* id, const char* text, int kind) {
      auto* r = new QRadioButton(QString::fromUtf8(text), page);
      r->setObjectName(id);
      r->setChecked(copy->kind == kind);
      group->addButton(r, kind);
      grid->addWidget(r, row++, 0, 1, 2);
    };
    if (withAny) radio("1023", "全ての入力", 3);
    radio("1020", "ビデオ出力", 0);
    radio("1021", "オーディオ出力", 1);
    radio("1022", "ポインタ情報出力", 2);
    QObject::connect(group, &QButtonGroup::idClicked, page, [this](int kind) {
      _copy->kind = kind;
      update();
      _changed();
    });
    _video = new QGroupBox(page);
    _video->setObjectName("1038");
    _audio = new QGroupBox(page);
    _audio->setObjectName("1037");
    auto* videoGrid = new QGridLayout(_video);
    auto* audioGrid = new QGridLayout(_audio);
    const auto add = [&](QGridLayout* g, const char* labelId, const char* text, const char* id, const QStringList& texts,
                         int* code) {
      const int r = g->rowCount();
      g->addWidget(label(g->parentWidget(), labelId, QString::fromUtf8(text)), r, 0);
      QComboBox* c = combo(g->parentWidget(), id, texts, *code);
      g->addWidget(c, r, 1);
      QObject::connect(c, &QComboBox::currentIndexChanged, c, [this, code](int index) {
        *code = index;
        _changed();
      });
    };
    add(videoGrid, "1031", "フォーマット", "1024",
        codeTexts(MediaTypePreset::videoUnknown, MediaTypePreset::videoFormatText, all), &copy->videoFormat);
    add(videoGrid, "1032", "解像度", "1025",
        codeTexts(MediaTypePreset::resUnknown, MediaTypePreset::videoResolutionText, all), &copy->resolution);
    add(audioGrid, "1033", "フォーマット", "1026",
        codeTexts(MediaTypePreset::audioUnknown, MediaTypePreset::audioFormatText, all), &copy->audioFormat);
    add(audioGrid, "1034", "周波数", "1027",
        codeTexts(MediaTypePreset::freqUnknown, MediaTypePreset::audioFrequencyText, all), &copy->frequency);
    add(audioGrid, "1035", "ステレオ", "1028",
        codeTexts(MediaTypePreset::stereoUnknown, MediaTypePreset::audioStereoText, all), &copy->stereo);
    add(audioGrid, "1036", "ビット数", "1029",
        codeTexts(MediaTypePreset::bitsUnknown, MediaTypePreset::audioBitCountText, all), &copy->bitCount);
    grid->addWidget(_video, row, 0, 1, 2);
    grid->addWidget(_audio, row + 1, 0, 1, 2);
    _radios = group;
    update();
  }

  // Enabling by kind; `locked` disables the radios and every list.
  void update(bool locked = false) {
    _locked = locked;
    for (QAbstractButton* b : _radios->buttons()) b->setEnabled(!locked);
    _video->setEnabled(!locked && _copy->kind == 0);
    _audio->setEnabled(!locked && _copy->kind == 1);
  }
  void setLocked(bool locked) { update(locked); }

 private:
  PresetCodes* _copy;
  std::function<void()> _changed;
  QButtonGroup* _radios = nullptr;
  QGroupBox* _video = nullptr;
  QGroupBox* _audio = nullptr;
  bool _locked = false;
};

}  // namespace fluxpage
