// libFuzzer target: a language file of any bytes beside a program, read as
// the programs read it. The input is the file of a third language: its
// lines one by one (each at most 1023 bytes and valid UTF-8, an entry's key
// one word, a name line's words at most 255 bytes), then a language object
// with a text, a list, an action and a message of each kind that builds its
// languages from the file's name lines and applies the language, reading
// every entry. Whatever the file holds, the menu lists the three languages
// and the list keeps its entries.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>

#include "LanguageFile.h"
#include "fuzz_input.h"
#include "vzLanguage.h"

namespace {

using fuzzing::check;

// Valid UTF-8 comes back unchanged from a round trip through QString (the
// leading character keeps a byte-order mark from being dropped).
bool isValidUtf8(std::string_view text) {
  const QByteArray bytes = "x" + QByteArray(text.data(), static_cast<qsizetype>(text.size()));
  return QString::fromUtf8(bytes).toUtf8() == bytes;
}

bool hasBlank(std::string_view word) { return word.find_first_of(" \t\n") != std::string_view::npos; }

QString gProgram;  // the program the language files are named after

// The file's lines as LanguageFile gives them, each checked.
void readLines(const QString& path) {
  LanguageFile file;
  check(file.open(path), "the language file did not open");
  std::string line, key, value, code, name;
  while (file.readLine(line)) {
    check(line.size() <= LanguageFile::kMaxLineBytes, "a line longer than a line is read");
    check(line.find_first_of("\r\n") == std::string::npos, "a line end inside a line");
    check(isValidUtf8(line), "a line that is no UTF-8");
    LanguageFile::parseEntry(line, key, value);
    check(!hasBlank(key), "a key with a blank");
    check(!key.empty() || value.empty(), "a value without its key");
    if (LanguageFile::parseNotation(line, code, name)) {
      check(!code.empty() && code.size() <= LanguageFile::kMaxNotationWordBytes && !hasBlank(code), "a bad code");
      check(!name.empty() && name.size() <= LanguageFile::kMaxNotationWordBytes && !hasBlank(name), "a bad name");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "language_file_fuzz";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  gProgram = QString::fromStdString(fuzzing::scratchFolder("vz-language-fuzz")) + "/program";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString path = gProgram + "_xx.lng";
  FILE* f = std::fopen(path.toUtf8().constData(), "wb");
  check(f != nullptr, "no scratch file");
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  readLines(path);

  QMenu menu;
  QLabel label;
  QComboBox list;
  QAction action;
  vzLanguage language(&menu, gProgram);
  language.addText("LabelCaption", "ラベル", "Label", &label);
  language.addItems("ListItems", &list, {"一", "二"}, {"One", "Two"});
  language.addText("ActionCaption", "操作", "Action", &action);
  const int message = language.addMessage("DW_MESSAGE", "伝言", "Message");
  check(language.getCount() == 3, "the third language is not listed");
  language.selectCode("XX");
  check(language.getCurrentCode() == "xx", "the third language is not chosen");
  check(list.count() == 2, "the list lost or gained entries");
  check(menu.actions().size() == 3, "the menu does not list the three languages");
  volatile qsizetype seen = language.getMessage(message).size() + label.text().size() + action.text().size();
  (void)seen;
  return 0;
}
