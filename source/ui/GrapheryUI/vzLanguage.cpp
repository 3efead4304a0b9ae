/*
 * Implements the language object. The constructor finds the languages: the two built-in codes,
 * then codes taken from language files beside the program. It also loads their menu names and adds
 * one checkable menu item per language. Each registration stores a closure for a text's built-in
 * Japanese or English value and, under its key, a setter for language-file lines. Choosing a
 * language from the menu or through selectCode checks its item and runs apply. apply installs Qt's
 * translation, recaptions the menu, runs every built-in closure, then the setters named by the
 * current language's file, and last the after-apply hooks.
 */
#include "vzLanguage.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QSignalBlocker>
#include <QTranslator>

#include <cassert>

#include "log.h"
#include "qt_message_box.h"

namespace {

// Built-in names of the two built-in languages: {language, UI code, name}.
struct BuiltInName {
  // Index into the code list: 0 is "ja", 1 is "en".
  int language;
  // The code of the language the name is written in; updateMenuCaptions shows the entry whose code
  // equals the current code.
  const char* uiCode;
  const char* name;
};
// Each built-in language gets a name for the Japanese and the English menu; readNotations can add
// names from a language's own file.
constexpr BuiltInName kBuiltInNames[] = {
    {0, "ja", "日本語(&J)"},
    {0, "en", "&Japanese"},
    {1, "ja", "&English"},
    {1, "en", "&English"},
};

// The code in a language file's name: the word after the program's name
// and "_", up to the next "_" or ".".
QString codeOfFileName(const QString& fileName, const QString& programName) {
  // Skips the program's name and the "_" after it: for program "orrin" and file "orrin_de_2.lng",
  // rest is "de_2.lng".
  const QString rest = fileName.mid(programName.size() + 1);
  // Scans to the first "_" or ".", so the example gives "de"; "orrin_.lng" gives an empty code,
  // which the caller skips.
  qsizetype end = 0;
  while (end < rest.size() && rest[end] != '_' && rest[end] != '.') ++end;
  return rest.left(end);
}

// A list whose entries change with the language asks for the room of its
// widest entry in every language, not only in the one it was first shown in.
void fitEntries(QComboBox* box) { box->setSizeAdjustPolicy(QComboBox::AdjustToContents); }

// Refills a combo box without emitting its change signals, and keeps the selected position where
// the new list still has it.
void fillList(QComboBox* box, const QStringList& entries) {
  const QSignalBlocker blocker(box);
  const int selected = box->currentIndex();
  box->clear();
  box->addItems(entries);
  // If the old position lies past the new list's end, the box is left with no selection: entry 3
  // selected and a two-entry list leave none. A previous -1 stays -1.
  box->setCurrentIndex(selected < box->count() ? selected : -1);
}

}  // namespace

vzLanguage::vzLanguage(QMenu* languageMenu, const QString& programPath) {
  const QFileInfo program(programPath.isEmpty() ? QCoreApplication::applicationFilePath() : programPath);
  // The extension is cut from the file's name only, never from a folder's.
  const QString name = program.fileName();
  const qsizetype dot = name.lastIndexOf('.');
  // A dot at position 0, as in ".orrin", is not taken as an extension, so the whole name stays.
  const QString programName = dot > 0 ? name.left(dot) : name;
  // The folder plus the bare name; languageFilePath appends "_<code>.lng".
  _fileBase = program.dir().filePath(programName);

  // The built-in codes take indices 0 and 1, matching kBuiltInNames and apply's use of Japanese
  // for index 0.
  _codes << kFirstLanguage << "en";
  if (!programName.isEmpty()) {
    const QString prefix = programName + "_";
    // QDir name filters ignore case unless told otherwise, so the case-sensitive checks below
    // reject names such as "ORRIN_de.LNG" that the filter lets through.
    const QStringList files = program.dir().entryList({"*.lng"}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
      if (!file.startsWith(prefix) || !file.endsWith(".lng")) continue;
      const QString code = codeOfFileName(file, programName);
      // A code already listed in any case is skipped: "orrin_JA.lng" adds nothing beside the
      // built-in "ja", and of "de" and "DE" only the first in the sorted listing counts.
      if (code.isEmpty() || _codes.contains(code, Qt::CaseInsensitive)) continue;
      // Checked before appending, so the list never exceeds kMaxLanguages, the two built-in codes
      // included.
      if (_codes.size() == kMaxLanguages) break;
      _codes << code;
    }
  }

  // One notation set per code must exist before the built-in names are written into sets 0 and 1.
  for (qsizetype i = 0; i < _codes.size(); ++i) _notations.push_back(std::make_unique<rsNotations>());
  for (const BuiltInName& n : kBuiltInNames)
    _notations[static_cast<std::size_t>(n.language)]->set(n.uiCode, QString::fromUtf8(n.name));
  for (int i = 0; i < getCount(); ++i) readNotations(i);

  for (int i = 0; i < getCount(); ++i) {
    // A placeholder caption until updateMenuCaptions runs at the first apply.
    auto* item = new QAction(QStringLiteral("Language: %1").arg(i), languageMenu);
    item->setCheckable(true);
    // The item is the connection's context, so the lambda is dropped together with the item.
    QObject::connect(item, &QAction::triggered, item, [this, item] { menuItemClick(item); });
    languageMenu->addAction(item);
    _menuItems.push_back(item);
  }
}

vzLanguage::~vzLanguage() {
  // QPointer is null once the menu has deleted its child actions, and deleting null does nothing.
  for (const QPointer<QAction>& item : _menuItems) delete item.data();
}

QAction* vzLanguage::getMenuItem(int index) const {
  // Null for an index outside the list and for an item the menu has already deleted.
  return index >= 0 && index < getCount() ? _menuItems[static_cast<std::size_t>(index)].data() : nullptr;
}

void vzLanguage::readNotations(int index) {
  LanguageFile file;
  // Without a file the built-in names stay as they are.
  if (!file.open(languageFilePath(getCode(index)))) return;
  std::string line, code, name;
  while (file.readLine(line))
    if (LanguageFile::parseNotation(line, code, name))
      _notations[static_cast<std::size_t>(index)]->set(QString::fromStdString(code), QString::fromStdString(name));
}

QString vzLanguage::languageFilePath(const QString& code) const { return _fileBase + "_" + code + ".lng"; }

const QString& vzLanguage::getMessage(int index) const {
  static const QString kNone;
  // Debug builds stop here; otherwise an outside index gets the shared empty string. The returned
  // reference points into _messages, so adding a message later can move it.
  assert(index >= 0 && static_cast<std::size_t>(index) < _messages.size() && "message index outside the table");
  if (index < 0 || static_cast<std::size_t>(index) >= _messages.size()) return kNone;
  return _messages[static_cast<std::size_t>(index)];
}

void vzLanguage::selectCode(const QString& code) {
  for (int i = 0; i < getCount(); ++i) {
    // Codes are unique without regard to case, so at most one entry matches.
    if (_codes[i].compare(code, Qt::CaseInsensitive) == 0) {
      choose(i);
      return;
    }
  }
}

void vzLanguage::menuItemClick(QAction* item) {
  for (int i = 0; i < getCount(); ++i)
    if (item != nullptr && getMenuItem(i) == item) choose(i);
}

void vzLanguage::choose(int index) {
  // Clicking the checked item has just unchecked it, and setting every item checks it again, so
  // exactly one stays checked. setChecked emits toggled, not triggered, so menuItemClick is not
  // entered again.
  for (int i = 0; i < getCount(); ++i)
    if (QAction* item = getMenuItem(i)) item->setChecked(i == index);
  _currentIndex = index;
  apply();
}

void vzLanguage::updateMenuCaptions() {
  const QString current = getCurrentCode();
  for (int i = 0; i < getCount(); ++i) {
    // The fallback when language i has no name for the current code, for example "<de>".
    QString caption = "<" + _codes[i] + ">";
    const rsNotations& n = getNotations(i);
    for (int k = 0; k < n.getCount(); ++k) {
      // A case-sensitive match: with "en" current, language 0 shows "&Japanese".
      if (n.getCode(k) == current) {
        caption = n.getName(k);
        break;
      }
    }
    if (QAction* item = getMenuItem(i)) item->setText(caption);
  }
}

void vzLanguage::apply() {
  platform::gui::setMessageBoxLanguage(getCurrentCode());
  applyQtTexts();
  updateMenuCaptions();
  // Only index 0 starts from the Japanese set; "en" and every file language start from English,
  // which their file then overrides.
  if (_currentIndex == 0)
    applyJapanese();
  else
    applyEnglish();
  // The built-in values are written first so the file's lines override them. If the file cannot be
  // opened, readEntry returns false at once and only the hooks run.
  _languageFile.open(languageFilePath(getCurrentCode()));
  applyLanguageFile();
  _languageFile.close();
}

void vzLanguage::applyQtTexts() {
  const QString code = getCurrentCode();
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  auto texts = std::make_unique<QTranslator>();
  // Looks for Qt's qtbase translation of the code, for example qtbase_ja for "ja".
  if (!texts->load(QLocale(code), "qtbase", "_", folder)) {
    texts.reset();
    // Logged once per language object, for whichever language first lacks a translation.
    if (!_qtTextsMissingTold) {
      _qtTextsMissingTold = true;
      platform::log::post(platform::log::Info, "No Qt translation of language \"%s\" in %s: Qt's dialogs stay English",
                          code.toUtf8().constData(), folder.toUtf8().constData());
    }
  }
  // Installing one sends the windows a language change: Qt's dialogs and
  // button boxes retranslate their standard texts.
  if (_qtTexts) QCoreApplication::removeTranslator(_qtTexts.get());
  // The old translator is removed before it is freed. After a failed load none is installed, so
  // Qt's English texts come back.
  _qtTexts = std::move(texts);
  if (_qtTexts) QCoreApplication::installTranslator(_qtTexts.get());
}

bool vzLanguage::readEntry(QString& key, QString& value) {
  // Both are cleared first, so a false return leaves them empty.
  key.clear();
  value.clear();
  std::string line;
  if (!_languageFile.readLine(line)) return false;
  std::string k, v;
  // The parse result is not checked: a line without a key leaves k empty, and applyLanguageFile
  // skips it.
  LanguageFile::parseEntry(line, k, v);
  key = QString::fromStdString(k);
  value = QString::fromStdString(v);
  return true;
}

void vzLanguage::applyLanguageFile() {
  QString key, value;
  while (readEntry(key, value)) {
    if (key.isEmpty()) continue;
    // Unregistered keys are ignored. A key given twice is applied twice, so the later line wins.
    const auto found = _fromFile.constFind(key);
    if (found != _fromFile.constEnd()) (*found)(value);
  }
  for (const auto& hook : _afterApply) hook();
}

void vzLanguage::applyBuiltIn(bool english) {
  for (const BuiltIn& set : _builtIns) set(english);
  for (const BuiltIn& set : _messageBuiltIns) set(english);
}

void vzLanguage::applyJapanese() { applyBuiltIn(false); }

void vzLanguage::applyEnglish() { applyBuiltIn(true); }

void vzLanguage::addKey(const QString& key, Setter fromFile) {
  // An empty key gets no file setter and no place in keys().
  if (key.isEmpty()) return;
  // In release builds a duplicate key replaces the earlier setter through QHash::insert and is
  // listed twice in _keys.
  assert(!_fromFile.contains(key) && "language key registered twice");
  _fromFile.insert(key, std::move(fromFile));
  _keys << key;
}

void vzLanguage::addText(const QString& key, const QString& ja, const QString& en, Setter set) {
  // The lambda copies set before addKey moves it away; swapping these two lines would leave the
  // built-in closure holding an empty function.
  _builtIns.emplace_back([set, ja, en](bool english) { set(english ? en : ja); });
  addKey(key, std::move(set));
}

void vzLanguage::addText(const QString& key, const QString& ja, const QString& en, QAction* action) {
  addText(key, ja, en, [action](const QString& s) { action->setText(s); });
}

void vzLanguage::addText(const QString& key, const QString& ja, const QString& en, QLabel* label) {
  // Shown as it stands: rich text from a language file could load any file.
  label->setTextFormat(Qt::PlainText);
  addText(key, ja, en, [label](const QString& s) { label->setText(s); });
}

void vzLanguage::addText(const QString& key, const QString& ja, const QString& en, QAbstractButton* button) {
  addText(key, ja, en, [button](const QString& s) { button->setText(s); });
}

void vzLanguage::addText(const QString& key, const QString& ja, const QString& en, QGroupBox* box) {
  addText(key, ja, en, [box](const QString& s) { box->setTitle(s); });
}

void vzLanguage::addWindowTitle(const QString& key, const QString& ja, const QString& en, QWidget* window) {
  addText(key, ja, en, [window](const QString& s) { window->setWindowTitle(s); });
}

void vzLanguage::addItems(const QString& keyPrefix, QComboBox* box, const QStringList& ja, const QStringList& en) {
  fitEntries(box);
  _builtIns.emplace_back([box, ja, en](bool english) { fillList(box, english ? en : ja); });
  // One key per position of the longer list. With two Japanese and three English entries, keys
  // prefix0 to prefix2 exist, and prefix2 does nothing while the Japanese list is shown.
  for (qsizetype i = 0; i < std::max(ja.size(), en.size()); ++i) {
    const int index = static_cast<int>(i);
    addKey(keyPrefix + QString::number(i), [box, index](const QString& s) {
      if (index < box->count()) box->setItemText(index, s);
    });
  }
}

void vzLanguage::addItem(const QString& key, QComboBox* box, int index, const QString& ja, const QString& en) {
  fitEntries(box);
  // One setter serves both the built-in value and a file line. It replaces an existing entry,
  // appends when index equals the entry count, and ignores a larger index. With six entries, index
  // 6 is appended; with four, nothing happens.
  addText(key, ja, en, [box, index](const QString& s) {
    if (index < box->count())
      box->setItemText(index, s);
    else if (index == box->count())
      box->addItem(s);
  });
}

int vzLanguage::addMessage(const QString& key, const QString& ja, const QString& en) {
  assert(!key.isEmpty() && "a message needs its key");
  // The index is the table size before the push: 0, 1, ... in registration order.
  const std::size_t index = _messages.size();
  // The message stays empty until the first apply.
  _messages.emplace_back();
  // The closures capture the index, not an element, so a later growth of _messages does not affect
  // them.
  _messageBuiltIns.emplace_back([this, index, ja, en](bool english) { _messages[index] = english ? en : ja; });
  addKey(key, [this, index](const QString& s) { _messages[index] = s; });
  return static_cast<int>(index);
}

void vzLanguage::addAfterApply(std::function<void()> hook) { _afterApply.push_back(std::move(hook)); }

QStringList vzLanguage::keys() const { return _keys; }
