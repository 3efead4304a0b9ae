/*
 * Builds the pages' Qt controls and turns their text into values. Each control gets its numeric id
 * as its object name, and every signal connection is made on the caller's context object, so the
 * connections end when that object is deleted. The parsers turn bad text into zero instead of
 * failing, so a change callback always receives a value.
 */
#include "page_controls.h"

#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <charconv>

namespace cursorpin_pages {

namespace {

const char* const kShapeNames[] = {"標準", "矢", "円", "四角", "照準", "星"};
// Must match the number of names above; showShape uses it to tell listed shapes from numbered
// ones.
constexpr int kShapeCount = 6;

// The id becomes the object name, so a control can be found by its number.
QString idName(int id) { return QString::number(id); }

}  // namespace

std::int64_t parseInteger(const std::string& text) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  // Whitespace and text after the number are rejected, so "12a", "" and a value out of range all
  // give 0; a leading minus is accepted.
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end ? value : 0;
}

float parseFloat(const std::string& text) {
  bool ok = false;
  // Trimmed first, so " 1.5 " gives 1.5 and "abc" gives 0.
  const float value = QString::fromStdString(text).trimmed().toFloat(&ok);
  return ok ? value : 0.0f;
}

std::string bitString(std::uint16_t mask) {
  std::string bits(16, '0');
  for (int i = 0; i < 16; ++i)
    if (mask & (1u << i)) bits[static_cast<std::size_t>(i)] = '1';
  return bits;
}

std::string cutUtf8(const std::string& text, std::size_t size) {
  if (text.size() <= size) return text;
  std::size_t n = size;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;  // not inside a character
  return text.substr(0, n);
}

QLineEdit* lineEdit(QWidget* parent, int id, const std::string& text, QObject* context,
                    std::function<void(const std::string&)> onChange, bool digitsOnly) {
  auto* edit = new QLineEdit(QString::fromStdString(text), parent);
  edit->setObjectName(idName(id));
  // The validator is parented to the edit so it is deleted with it; it allows no minus sign, so
  // digit fields never hold a negative number.
  if (digitsOnly) edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
  QObject::connect(edit, &QLineEdit::textEdited, context,
                   [onChange](const QString& t) { onChange(t.toStdString()); });
  return edit;
}

QLabel* label(QWidget* parent, int id, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(idName(id));
  return l;
}

void showShape(QComboBox* combo, std::int16_t shape) {
  // A shape outside the list shows as text such as "No. 9" instead of selecting an item.
  if (shape >= 0 && shape < kShapeCount) combo->setCurrentIndex(shape);
  else combo->setEditText(QString("No. %1").arg(shape));
}

QComboBox* shapeCombo(QWidget* parent, int id, std::int16_t shape, QObject* context,
                      std::function<void(std::int16_t)> onChange) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(idName(id));
  combo->setEditable(true);
  // Editable so a shape number can be typed; NoInsert keeps typed text from being added as an
  // item.
  combo->setInsertPolicy(QComboBox::NoInsert);
  for (const char* name : kShapeNames) combo->addItem(QString::fromUtf8(name));
  showShape(combo, shape);
  // activated fires only on a user choice, and a list index equals its shape number.
  QObject::connect(combo, &QComboBox::activated, context,
                   [onChange](int index) { onChange(static_cast<std::int16_t>(index)); });
  QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, context, [onChange](const QString& t) {
    // Typed text is read as a number, so typing a shape's name gives 0.
    onChange(static_cast<std::int16_t>(parseInteger(t.trimmed().toStdString())));
  });
  return combo;
}

void colorRow(QWidget* parent, QGridLayout* grid, int row, const QString& caption, int labelId,
              const int ids[3], int buttonId, const std::uint8_t rgb[3], QObject* context,
              std::function<void(int, std::uint8_t)> onChange) {
  grid->addWidget(label(parent, labelId, caption), row, 0);
  auto* box = new QHBoxLayout;
  // The array is captured by value in the picker's lambda, so its pointers stay usable after this
  // function returns.
  QLineEdit* edits[3];
  const char* names[3] = {"r:", "g:", "b:"};
  for (int i = 0; i < 3; ++i) {
    box->addWidget(new QLabel(names[i], parent));
    edits[i] = lineEdit(parent, ids[i], std::to_string(rgb[i]), context, [onChange, i](const std::string& t) {
      // Only the low 8 bits are kept, so typing 300 gives 44.
      onChange(i, static_cast<std::uint8_t>(parseInteger(t) & 0xFF));
    }, true);
    box->addWidget(edits[i]);
  }
  auto* pick = new QPushButton("...", parent);
  pick->setObjectName(idName(buttonId));
  box->addWidget(pick);
  grid->addLayout(box, row, 1);
  QObject::connect(pick, &QPushButton::clicked, context, [parent, edits, onChange]() mutable {
    // Empty text reads as 0.
    QColor current(edits[0]->text().toInt() & 0xFF, edits[1]->text().toInt() & 0xFF, edits[2]->text().toInt() & 0xFF);
    const QColor chosen = QColorDialog::getColor(current, parent);
    // A cancelled dialog gives an invalid colour and leaves the edits as they are.
    if (!chosen.isValid()) return;
    const int values[3] = {chosen.red(), chosen.green(), chosen.blue()};
    for (int i = 0; i < 3; ++i) {
      // setText does not fire textEdited, so each component's callback is called here explicitly.
      edits[i]->setText(QString::number(values[i]));
      onChange(i, static_cast<std::uint8_t>(values[i]));
    }
  });
}

}  // namespace cursorpin_pages
