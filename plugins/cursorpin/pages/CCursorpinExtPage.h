// CCursorpinExtPage: locus drawing and the phrase list. The page edits its own
// copy of the phrase list; Apply replaces the filter's list with it.
#pragma once

#include <cstdint>
#include <vector>

#include "cursorpin_page.h"
#include "PhraseItem.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CCursorpinExtPage final : public CursorpinPage {
 public:
  CCursorpinExtPage();

 protected:
  void readSettings(IvzCursorpin* filter) override;
  QWidget* buildWidget(QWidget* parent) override;
  void writeSettings(IvzCursorpin* filter) override;

 private:
  // The current phrase, or null when the list is empty.
  PhraseItem* current();
  void addPhrase();
  void removePhrase();
  // Shows the list entries, the current phrase's fields and the enabling.
  void refreshPhrases();
  void refreshEnabling();

  bool _drawLocusOn = false;
  std::uint16_t _locusDrawButton = 0;
  std::uint16_t _locusEraseButton = 0;
  std::int16_t _locusDrawShape = 0;
  std::uint8_t _locusDrawColor[3] = {};
  bool _edgingOn = false;
  bool _brokenLineOn = false;
  std::uint16_t _width = 0;
  bool _showPhraseOn = false;
  std::vector<PhraseItem> _phrases;
  std::size_t _current = 0;  // below the count whenever the list is not empty

  // Controls of the page's widget; used only while it is shown.
  struct Controls {
    QCheckBox* drawLocus = nullptr;
    QCheckBox* showPhrase = nullptr;
    QComboBox* list = nullptr;
    QPushButton* add = nullptr;
    QLineEdit* text = nullptr;
    QLineEdit* showButton = nullptr;
    QLabel* showBits = nullptr;
    QComboBox* shape = nullptr;
    QLineEdit* color[3] = {};
    std::vector<QWidget*> locus;    // enabled while draw locus is on
    std::vector<QWidget*> phrase;   // enabled while show phrase is on and a phrase exists
  } _controls;
};
