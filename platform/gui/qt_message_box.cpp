/*
 * Shows a modal QMessageBox for messageBox calls. It maps the caller's button set to Qt's standard
 * buttons, and maps the clicked button back to an answer through one Choice table. qtMessageBox
 * picks the route. With no QApplication it falls back to defaultMessageBox; on the application's
 * thread it shows the box directly; from another thread it runs show() on the application's thread
 * through a blocking queued call. Two globals shape every box: gLanguage switches the buttons and
 * the known lines to Japanese, and gEnding makes a box answer at once with its close answer
 * instead of showing.
 */
#include "qt_message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QAbstractButton>
#include <QStringList>
#include <QThread>

#include <atomic>

namespace platform::gui {
namespace {

struct Choice {
  QMessageBox::StandardButton button;
  MessageBoxAnswer answer;
  const char* japanese;
};
// Each row ties a Qt button to the answer it gives and to its Japanese label. show() walks this
// table both to label the buttons and to map the clicked button back, so a button with no row
// answers as if the box were closed.
constexpr Choice kChoices[] = {
    {QMessageBox::Ok, MessageBoxAnswer::Ok, "OK"},
    {QMessageBox::Cancel, MessageBoxAnswer::Cancel, "キャンセル"},
    {QMessageBox::Abort, MessageBoxAnswer::Abort, "中止(&A)"},
    {QMessageBox::Retry, MessageBoxAnswer::Retry, "再試行(&R)"},
    {QMessageBox::Ignore, MessageBoxAnswer::Ignore, "無視(&I)"},
    {QMessageBox::Yes, MessageBoxAnswer::Yes, "はい(&Y)"},
    {QMessageBox::No, MessageBoxAnswer::No, "いいえ(&N)"},
};

// Whole lines and captions with a Japanese text.
struct Line {
  std::string_view english;
  const char* japanese;
};
// translated() replaces whole lines only. A caption of exactly "Error" becomes Japanese, while
// "Error: x" stays as given.
constexpr Line kJapaneseLines[] = {
    {"Error", "エラー"},
    {kRegisterPlugInsHint, "プラグインを登録するには varzel-register を実行してください。"},
};

QString gLanguage;               // GUI thread only
// It is atomic because qtMessageBox reads it on caller threads before deciding whether to post to
// the GUI thread.
std::atomic<bool> gEnding{false};  // set on the GUI thread, read on any

bool japanese() { return gLanguage == QLatin1String("ja"); }

QMessageBox::StandardButtons standardButtons(MessageBoxButtons buttons) {
  switch (buttons) {
    case MessageBoxButtons::Ok: return QMessageBox::Ok;
    case MessageBoxButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageBoxButtons::AbortRetryIgnore: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case MessageBoxButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MessageBoxButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case MessageBoxButtons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
  }
  return QMessageBox::Ok;
}

// The answer when the box is closed without a button.
MessageBoxAnswer closeAnswer(MessageBoxButtons buttons) {
  switch (buttons) {
    case MessageBoxButtons::Ok: return MessageBoxAnswer::Ok;
    case MessageBoxButtons::AbortRetryIgnore: return MessageBoxAnswer::Abort;
    case MessageBoxButtons::YesNo: return MessageBoxAnswer::No;
    default: return MessageBoxAnswer::Cancel;
  }
}

QString fromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// `text` line by line in the box's language where a line has a text there.
QString translated(std::string_view text) {
  QString result = fromUtf8(text);
  if (!japanese()) return result;
  // Splitting on '\n' keeps empty lines, so the join restores the layout. For example,
  // "Error\n\nx" splits into three lines and only the first one is replaced.
  QStringList lines = result.split(QLatin1Char('\n'));
  for (QString& line : lines)
    for (const Line& known : kJapaneseLines)
      if (line == fromUtf8(known.english)) line = QString::fromUtf8(known.japanese);
  return lines.join(QLatin1Char('\n'));
}

MessageBoxAnswer show(std::string_view text, std::string_view caption, MessageBoxButtons buttons) {
  // The flag is checked again here because it may be set after another thread posted this call and
  // before the call runs.
  if (gEnding) return closeAnswer(buttons);
  QMessageBox box(QMessageBox::NoIcon, translated(caption), translated(text), standardButtons(buttons),
                  QApplication::activeWindow());
  // The escape button is the one that gives the close answer, so Escape gives the same answer as
  // closing the window.
  const MessageBoxAnswer onClose = closeAnswer(buttons);
  for (const Choice& c : kChoices) {
    if (c.answer == onClose) box.setEscapeButton(c.button);
    if (QAbstractButton* button = box.button(c.button); button != nullptr && japanese())
      button->setText(QString::fromUtf8(c.japanese));
  }
  box.exec();
  // A close without a button, or any button with no row in kChoices, matches nothing below and
  // falls through to the close answer.
  const QMessageBox::StandardButton clicked = box.standardButton(box.clickedButton());
  for (const Choice& c : kChoices)
    if (c.button == clicked) return c.answer;
  return onClose;
}

}  // namespace

MessageBoxAnswer qtMessageBox(std::string_view text, std::string_view caption, MessageBoxButtons buttons) {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  // There is no QApplication here, for example in a console program or under a plain
  // QCoreApplication, which qobject_cast turns into null. The call is answered as messageBox
  // answers without a handler.
  if (app == nullptr) return defaultMessageBox(text, caption, buttons);
  if (QThread::currentThread() == app->thread()) return show(text, caption, buttons);
  // Ending, the GUI thread may be waiting for this one: no box to wait for.
  if (gEnding) return closeAnswer(buttons);
  // The answer is preset to the close answer, so the caller still gets one if the lambda does not
  // run.
  MessageBoxAnswer answer = closeAnswer(buttons);
  // BlockingQueuedConnection keeps this thread waiting until show() returns on the GUI thread.
  // That is why capturing text, caption and answer by reference works: they outlive the call.
  QMetaObject::invokeMethod(
      app, [&] { answer = show(text, caption, buttons); }, Qt::BlockingQueuedConnection);
  return answer;
}

// This only stores the flag. Boxes that are already open are closed by closeModalWindows.
void answerBoxesAsClosed(bool ending) { gEnding = ending; }

void setMessageBoxLanguage(const QString& code) { gLanguage = code; }

QString messageBoxLanguage() { return gLanguage; }

MessageBoxHandler installMessageBoxHandler() { return setMessageBoxHandler(&qtMessageBox); }

}  // namespace platform::gui
