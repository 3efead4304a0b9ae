/*
 * Builds the reshaper's property page: input size and colour rows in one group and output size in
 * another, each row a combo with a Default button. read and write copy the three codes between the
 * filter and ReshaperPageValues. A selection goes straight to the filter's setter and calls
 * changed(). Default calls the filter's reset, then reads the code back so the combo shows what
 * the filter holds. A combo's index is the code itself, so item order must follow the code tables.
 */
#include "CReshaperPage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QWidget>

void ReshaperPageValues::read(IvzReshaper* f, ReshaperPageValues& v) {
  f->getInputVideoResolution(&v.inputResolution);
  f->getInputVideoColor(&v.inputColour);
  f->getOutputVideoResolution(&v.outputResolution);
}

// Each setter reconnects pins only when its value actually changes, so writing back unchanged
// values costs no reconnection.
void ReshaperPageValues::write(IvzReshaper* f, const ReshaperPageValues& v) {
  f->setInputVideoResolution(v.inputResolution);
  f->setInputVideoColor(v.inputColour);
  f->setOutputVideoResolution(v.outputResolution);
}

namespace {

// Sixteen names take codes 0 to 15. The item appended after them in CreateWidget becomes code 16,
// the any-size code.
const QStringList kSizeNames = {"SQCIF",    "QCIF",      "CIF",       "160x120",   "320x240",  "360x240",
                                "640x480",  "720x480",   "800x600",   "1024x768",  "1280x1024", "1600x1200",
                                "HDTV 720p", "HDTV 1080i", "SDTV 480p", "SDTV 480i"};

// A combo named "c<id>" with `items`, showing `code`, and its Default button.
struct Row {
  QComboBox* combo;
  QPushButton* reset;
};

// The group must already have a QGridLayout, as CreateWidget gives it. Each call appends its combo
// and button as a new row of that grid.
Row addRow(QGroupBox* group, int comboId, int buttonId, const QStringList& items, int code) {
  auto* grid = qobject_cast<QGridLayout*>(group->layout());
  auto* combo = new QComboBox(group);
  combo->setObjectName(QString("c%1").arg(comboId));
  combo->addItems(items);
  // The index is set before any connection exists, so showing the initial code does not call a
  // setter.
  combo->setCurrentIndex(code);
  auto* reset = new QPushButton("&Default", group);
  reset->setObjectName(QString("c%1").arg(buttonId));
  const int row = grid->rowCount();
  grid->addWidget(combo, row, 0);
  grid->addWidget(reset, row, 1);
  return {combo, reset};
}

}  // namespace

QWidget* CReshaperPage::CreateWidget(QWidget* parent) {
  // With no filter there is no page.
  if (!_filter) return nullptr;
  auto* page = new QWidget(parent);
  auto* layout = new QGridLayout(page);
  auto* input = new QGroupBox(QString::fromUtf8("入力ビデオフォーマット"), page);
  new QGridLayout(input);
  auto* output = new QGroupBox(QString::fromUtf8("出力ビデオフォーマット"), page);
  new QGridLayout(output);
  layout->addWidget(input, 0, 0);
  layout->addWidget(output, 1, 0);

  const Row inSize = addRow(input, 1003, 1001, QStringList(kSizeNames) << QString::fromUtf8("自動"), _shown.inputResolution);
  const Row inColour = addRow(input, 1005, 1006,
                              {"RGB 8", "RGB 555", "RGB 565", "RGB 24", QString::fromUtf8("自動")}, _shown.inputColour);
  const Row outSize = addRow(output, 1004, 1002, QStringList(kSizeNames) << QString::fromUtf8("スルー"),
                             _shown.outputResolution);

  // A selection goes to the filter at once; Default resets and shows what
  // the filter then holds.
  IvzReshaper* f = _filter.get();
  using Setter = HRESULT (IvzReshaper::*)(int);
  using Reset = HRESULT (IvzReshaper::*)();
  using Getter = HRESULT (IvzReshaper::*)(int*);
  // The filter and member pointers are copied into the lambdas, so they outlive wire. Connecting
  // with page as context ends the connections when the page is destroyed.
  const auto wire = [=, this](const Row& row, Setter set, Reset reset, Getter get) {
    QObject::connect(row.combo, &QComboBox::currentIndexChanged, page, [=, this](int i) {
      (f->*set)(i);
      changed();
    });
    QObject::connect(row.reset, &QPushButton::clicked, page, [=, this] {
      (f->*reset)();
      int code = 0;
      (f->*get)(&code);
      // If the index changes, currentIndexChanged also fires and calls the setter with the same
      // code, which store treats as no change.
      row.combo->setCurrentIndex(code);
      changed();
    });
  };
  wire(inSize, &IvzReshaper::setInputVideoResolution, &IvzReshaper::resetInputVideoResolution,
       &IvzReshaper::getInputVideoResolution);
  wire(inColour, &IvzReshaper::setInputVideoColor, &IvzReshaper::resetInputVideoColor,
       &IvzReshaper::getInputVideoColor);
  wire(outSize, &IvzReshaper::setOutputVideoResolution, &IvzReshaper::resetOutputVideoResolution,
       &IvzReshaper::getOutputVideoResolution);
  return page;
}
