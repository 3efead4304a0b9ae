// The error window: one line per failure of the engine's graph building,
// the failure's category in the current language, a colon, a tab and the
// failing step's text. The status timer hands in the engine's error state
// every tick; the window keeps only new failures (a new failure count),
// shows itself when one arrives, and rewrites its lines when the language
// changes.
//
// Failures may come on a peer's word (a multi-stream desk reports every
// refused remote request here), so the window holds a bounded number of
// lines, the latest: the oldest go first. A run of one failure repeated
// takes at most two lines, the second counting what came after the first:
// "... (×3)" stands for three more.
//
// GUI thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <deque>

class QPlainTextEdit;
class vzLanguage;

class TErrorMessageForm : public QWidget {
 public:
  static constexpr int kKinds = 10;
  // Lines the window holds at most.
  static constexpr int kMaxLines = 500;

  explicit TErrorMessageForm(QWidget* owner = nullptr);

  // Takes a failure (the engine's count, ErrorCategoryEnum and step text)
  // unless its count is the last one taken or its kind is outside 0 to 9;
  // shows the window when it is not showing.
  void AddErrorMessage(int count, int kind, const QString& text);
  // The name of a category 0 to 9; other kinds are ignored.
  void SetKindName(int kind, const QString& name);
  // Writes every line again with the current kind names.
  void UpdateMessages();

  // The lines as the memo shows them.
  QStringList GetLines() const;
  int GetLastCount() const { return _lastCount; }

  // The window's caption and the kind names 1 to 5 (keys "emf...").
  static void addTexts(vzLanguage& language, TErrorMessageForm* form);

  QPlainTextEdit* ErrorMessageMemo;

 private:
  struct Entry {
    int kind;
    QString text;
    int times;     // failures the line stands for
    bool counter;  // a run's second line, which counts its repeats
  };
  QString lineOf(const Entry& entry) const;

  int _lastCount = -1;
  std::deque<Entry> _entries;  // one per line, at most kMaxLines
  std::array<QString, kKinds> _kindNames;
};
