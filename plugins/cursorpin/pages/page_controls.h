// Small helpers the property pages build their controls with.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QObject;
class QString;
class QWidget;

namespace cursorpin_pages {

// A decimal integer from a control's text; 0 when it is not one.
std::int64_t parseInteger(const std::string& text);
// A decimal fraction; 0 when it is not one.
float parseFloat(const std::string& text);
// The 16 bits of `mask` as "0" and "1", bit 0 first.
std::string bitString(std::uint16_t mask);
// The first bytes of UTF-8 `text` that fit `size` bytes, cut at a character boundary.
std::string cutUtf8(const std::string& text, std::size_t size);

// A line edit named `id` showing `text`; `onChange` runs when the user
// changes the text (not when the page sets it). Digits only when asked.
QLineEdit* lineEdit(QWidget* parent, int id, const std::string& text, QObject* context,
                    std::function<void(const std::string&)> onChange, bool digitsOnly = false);
QLabel* label(QWidget* parent, int id, const QString& text);

// A shape combo named `id`: the six drawn shapes, editable; other values
// show as "No. %d". `onChange` receives the chosen index or typed number.
QComboBox* shapeCombo(QWidget* parent, int id, std::int16_t shape, QObject* context,
                      std::function<void(std::int16_t)> onChange);
void showShape(QComboBox* combo, std::int16_t shape);

// Three colour edits r, g, b (named by `ids`) and a "..." button (`buttonId`)
// that picks a colour, in one row of `grid`. `onChange` gets the component
// index and its new byte (the low 8 bits of the typed number).
void colorRow(QWidget* parent, QGridLayout* grid, int row, const QString& caption, int labelId,
              const int ids[3], int buttonId, const std::uint8_t rgb[3], QObject* context,
              std::function<void(int, std::uint8_t)> onChange);

}  // namespace cursorpin_pages
