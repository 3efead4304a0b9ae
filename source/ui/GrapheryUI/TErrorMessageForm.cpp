/*
 * Shows engine failures as lines in a read-only memo, keeping _entries in step with the memo's
 * blocks. Each entry is one line, built by lineOf() from its kind's name, its text and its repeat
 * count. AddErrorMessage() either appends an entry and a line or rewrites the last line in place.
 * UpdateMessages() rebuilds every line from the entries after SetKindName() has changed the names.
 */
#include "TErrorMessageForm.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include "vzLanguage.h"

TErrorMessageForm::TErrorMessageForm(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint), ErrorMessageMemo(new QPlainTextEdit(this)) {
  setObjectName("ErrorMessageForm");
  setWindowTitle("Error");
  resize(285, 244);
  ErrorMessageMemo->setReadOnly(true);
  ErrorMessageMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  ErrorMessageMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ErrorMessageMemo->setUndoRedoEnabled(false);
  ErrorMessageMemo->setMaximumBlockCount(kMaxLines);  // drops the oldest line as the entries do
  // Eight spaces per tab stop, for the tab between a kind name and its text.
  ErrorMessageMemo->setTabStopDistance(ErrorMessageMemo->fontMetrics().horizontalAdvance(' ') * 8);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(ErrorMessageMemo);
}

QString TErrorMessageForm::lineOf(const Entry& entry) const {
  // Example: kind name Unexpected Error and times 3 give Unexpected Error, a colon, a tab, the
  // text and (×3). A kind never named starts its line with the colon.
  QString line = _kindNames[static_cast<std::size_t>(entry.kind)] + ":\t" + entry.text;
  if (entry.times > 1) line += QString(" (%1%2)").arg(QChar(0x00D7)).arg(entry.times);
  return line;
}

void TErrorMessageForm::AddErrorMessage(int count, int kind, const QString& text) {
  // The status timer hands in the same state every tick, so a repeated count is dropped. A kind
  // out of range leaves _lastCount as it was.
  if (count == _lastCount || kind < 0 || kind >= kKinds) return;
  if (!isVisible()) show();
  _lastCount = count;
  const bool repeat = !_entries.empty() && _entries.back().kind == kind && _entries.back().text == text;
  // A run's first line is never a counter. The second equal failure gets a new counter line at
  // times 1, shown without a suffix, and later ones only raise that line's count, so four equal
  // failures show as the line and then (×3).
  if (repeat && _entries.back().counter) {
    Entry& last = _entries.back();
    ++last.times;
    // Selecting the last block to its end and inserting over it replaces the line without adding a
    // block.
    QTextCursor cursor(ErrorMessageMemo->document()->lastBlock());
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(lineOf(last));
    return;
  }
  _entries.push_back({kind, text, 1, repeat});
  // The memo's block limit drops its oldest line at the same point, so both hold at most 500.
  if (_entries.size() > static_cast<std::size_t>(kMaxLines)) _entries.pop_front();
  ErrorMessageMemo->appendPlainText(lineOf(_entries.back()));
}

void TErrorMessageForm::SetKindName(int kind, const QString& name) {
  if (kind >= 0 && kind < kKinds) _kindNames[static_cast<std::size_t>(kind)] = name;
}

void TErrorMessageForm::UpdateMessages() {
  ErrorMessageMemo->clear();
  for (const Entry& entry : _entries) ErrorMessageMemo->appendPlainText(lineOf(entry));
}

QStringList TErrorMessageForm::GetLines() const {
  QStringList lines = ErrorMessageMemo->toPlainText().split('\n');
  // An empty memo splits into one empty string, which is reported as no lines.
  if (lines.size() == 1 && lines[0].isEmpty()) lines.clear();
  return lines;
}

void TErrorMessageForm::addTexts(vzLanguage& language, TErrorMessageForm* form) {
  struct Kind {
    int kind;
    const char* key;
    const char* ja;
    const char* en;
  };
  static constexpr Kind kKindNames[] = {
      {1, "emf_T_WRONG_CAPTURE", "未対応のキャプチャです。", "Not Supported Capture"},
      {2, "emf_T_WRONG_ENCODER", "未対応のエンコーダーです。", "Not Supported Encoder"},
      {3, "emf_T_WRONG_MEDIATYPE", "未対応のメディアタイプです。", "Not Supported Media Type"},
      {4, "emf_T_NOTFOUND_DECODER", "デコーダが見つかりません。", "Decoder is Not Found"},
      {5, "emf_T_UNEXPECTED", "予期しないエラー", "Unexpected Error"},
  };
  language.addWindowTitle("emfCaption", "エラーメッセージ", "Error Messages", form);
  for (const Kind& k : kKindNames)
    language.addText(k.key, k.ja, k.en, [form, kind = k.kind](const QString& s) { form->SetKindName(kind, s); });
  // Once a language's texts are applied, every line is rewritten with the new kind names.
  language.addAfterApply([form] { form->UpdateMessages(); });
}
