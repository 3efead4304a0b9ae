// The language object of a GUI program: its languages (Japanese "ja" and
// English "en" built in, further codes from language files beside the
// program), their names in the language menu, the program's texts with
// their built-in Japanese and English values and language-file keys, and
// the program's message table.
//
// A program derives its own class (OrrinLanguage, PellamLanguage,
// TesselLanguage) whose constructor registers every text once, in the
// order the built-in sets apply them:
//
//   OrrinLanguage::OrrinLanguage(QMenu* languageMenu) : vzLanguage(languageMenu) {
//     addWindowTitle("SenderMainFormCaption", "Varzel（送信の遠隔制御）", "Varzel Tool (Remote Sender)", mainForm);
//     addText("mdmOperationActionCaption", "操作(&O)", "&Operation", dm->OperationAction);
//     addText("", "", "", [a](const QString& s) { a->setCaption(s); });  // a text without key
//     TLoudmeterForm::addTexts(*this, LoudmeterForm);
//     TErrorMessageForm::addTexts(*this, ErrorMessageForm);
//     TVersionInfoForm::addTexts(*this, VersionInfoForm, "Varzel ソフトウェア v1.0 (送信の遠隔制御)", "...");
//     DW_STOP = addMessage("DW_STOP", "停止(&S)", "&Stop");  // messages after the texts
//     ...
//   }
//
// then asks for a message with getMessage(index). Applying a language puts
// Qt's own texts (the buttons of message boxes, the file dialogs) in that
// language where Qt has them (English otherwise), sets the menu captions,
// then every text to its built-in value (Japanese for index 0, English for
// every other), then reads the language file of the current code, whose
// known keys replace their texts one by one, and last runs the hooks added
// with addAfterApply.
//
// Language files are outside input (LanguageFile): unknown keys are
// ignored, values are taken as they stand.
//
// GUI thread only.
#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "LanguageFile.h"
#include "rsNotations.h"

class QAbstractButton;
class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QTranslator;
class QWidget;

// The code of the first built-in language, the one a program starts in.
inline constexpr const char* kFirstLanguage = "ja";

class vzLanguage {
 public:
  // Languages listed at the most (built-in ones included); further files are ignored.
  static constexpr int kMaxLanguages = 64;
  using Setter = std::function<void(const QString& text)>;

  // Builds the code list, the notations and one item per language in
  // `languageMenu`; applies no language. `programPath` is the program's
  // executable (the running one when empty); its language files are named
  // after it: "<directory>/<name without extension>_<code>.lng".
  explicit vzLanguage(QMenu* languageMenu, const QString& programPath = {});
  virtual ~vzLanguage();
  vzLanguage(const vzLanguage&) = delete;
  vzLanguage& operator=(const vzLanguage&) = delete;

  // Message `index` of the current language (empty before the first apply,
  // and for an index outside the table).
  virtual const QString& getMessage(int index) const;
  // Reads the open language file entry by entry (readEntry) and sets each
  // known key's text; then runs the after-apply hooks.
  virtual void applyLanguageFile();
  // Set every text and message to its built-in value.
  virtual void applyJapanese();
  virtual void applyEnglish();

  QString getCode(int index) const { return _codes.value(index); }
  QString getCurrentCode() const { return _codes.value(_currentIndex); }
  int getCurrentIndex() const { return _currentIndex; }
  int getCount() const { return static_cast<int>(_codes.size()); }
  const rsNotations& getNotations(int index) const { return *_notations.at(static_cast<std::size_t>(index)); }
  // The language menu's item of language `index`, or null.
  QAction* getMenuItem(int index) const;

  // Selects the code listed as `code` (compared without regard to case)
  // and applies it; an unlisted code changes nothing.
  void selectCode(const QString& code);
  // The handler of every language menu item: checks it alone, makes its
  // language current and applies it (also when it was current).
  void menuItemClick(QAction* item);

  // The next entry of the open language file; false when none is open or
  // at its end. Both empty for a line without a key.
  bool readEntry(QString& key, QString& value);

  // The path of the language file of `code`.
  QString languageFilePath(const QString& code) const;

  // Registration of the program's texts. `key` may be empty for a text
  // that only the built-in sets change. A key is registered once.
  void addText(const QString& key, const QString& ja, const QString& en, Setter set);
  void addText(const QString& key, const QString& ja, const QString& en, QAction* action);
  void addText(const QString& key, const QString& ja, const QString& en, QLabel* label);
  void addText(const QString& key, const QString& ja, const QString& en, QAbstractButton* button);
  void addText(const QString& key, const QString& ja, const QString& en, QGroupBox* box);
  // The caption of a window or dialog.
  void addWindowTitle(const QString& key, const QString& ja, const QString& en, QWidget* window);
  // A combo box's list: the built-in sets empty it and fill it again (the
  // selected index kept where it still exists); the key `keyPrefix` + i
  // replaces entry i.
  void addItems(const QString& keyPrefix, QComboBox* box, const QStringList& ja, const QStringList& en);
  // One entry of a combo box's list that the built-in sets replace.
  void addItem(const QString& key, QComboBox* box, int index, const QString& ja, const QString& en);
  // A message; returns its index (0, 1, ... in the order added). The
  // built-in sets give the messages their values after every text.
  int addMessage(const QString& key, const QString& ja, const QString& en);
  // Runs after the language file's last line, at every apply.
  void addAfterApply(std::function<void()> hook);

  // Every registered key, in registration order.
  QStringList keys() const;

 protected:
  // Qt's texts, menu captions, built-in set, language file (the apply of a language).
  void apply();

 private:
  using BuiltIn = std::function<void(bool english)>;
  // Checks the item of language `index` alone, makes it current and applies it.
  void choose(int index);
  // Registers a key's setter for the language file (none for an empty key).
  void addKey(const QString& key, Setter fromFile);
  void applyBuiltIn(bool english);
  // Qt's own texts in the current language: its translation from Qt's
  // translations folder, or Qt's English where it has none.
  void applyQtTexts();
  void updateMenuCaptions();
  void readNotations(int index);

  int _currentIndex = 0;
  QStringList _codes;
  std::vector<std::unique_ptr<rsNotations>> _notations;  // one per code
  std::vector<QPointer<QAction>> _menuItems;             // one per code; owned (null once the menu took them along)
  QString _fileBase;                                     // the program path without its extension
  LanguageFile _languageFile;                            // open during one read only

  std::vector<BuiltIn> _builtIns;         // texts, in registration order
  std::vector<BuiltIn> _messageBuiltIns;  // one per message, applied after the texts
  std::vector<QString> _messages;         // the message table
  QHash<QString, Setter> _fromFile;       // key -> what a file line sets
  QStringList _keys;                      // in registration order
  std::vector<std::function<void()>> _afterApply;
  std::unique_ptr<QTranslator> _qtTexts;  // installed while held; none where Qt lacks the language
  bool _qtTextsMissingTold = false;       // the log has said once that Qt lacks a language
};
