// The error window: one line per failure of the engine's graph building,
// the failure's category in the current language, a colon, a tab and the
// failing step's text. The status timer hands in the engine's error state
// every tick; the window keeps only new failures (a new failure count),
// shows itself when one arrives, and rewrites its lines when the language
// changes.
//
// GUI thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <vector>

class QPlainTextEdit;
class vzLanguage;

class TErrorMessageForm : public QWidget {
 public:
  static constexpr int kKinds = 10;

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
  QString lineOf(std::size_t entry) const;

  int _lastCount = -1;
  std::vector<int> _kinds;
  std::vector<QString> _texts;
  std::array<QString, kKinds> _kindNames;
};
