#include "qt_message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

namespace platform::gui {
namespace {

struct Choice {
  QMessageBox::StandardButton button;
  MessageBoxAnswer answer;
};
constexpr Choice kChoices[] = {
    {QMessageBox::Ok, MessageBoxAnswer::Ok},         {QMessageBox::Cancel, MessageBoxAnswer::Cancel},
    {QMessageBox::Abort, MessageBoxAnswer::Abort},   {QMessageBox::Retry, MessageBoxAnswer::Retry},
    {QMessageBox::Ignore, MessageBoxAnswer::Ignore}, {QMessageBox::Yes, MessageBoxAnswer::Yes},
    {QMessageBox::No, MessageBoxAnswer::No},
};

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

MessageBoxAnswer show(std::string_view text, std::string_view caption, MessageBoxButtons buttons) {
  QMessageBox box(QMessageBox::NoIcon, fromUtf8(caption), fromUtf8(text), standardButtons(buttons),
                  QApplication::activeWindow());
  const MessageBoxAnswer onClose = closeAnswer(buttons);
  for (const Choice& c : kChoices)
    if (c.answer == onClose) box.setEscapeButton(c.button);
  box.exec();
  const QMessageBox::StandardButton clicked = box.standardButton(box.clickedButton());
  for (const Choice& c : kChoices)
    if (c.button == clicked) return c.answer;
  return onClose;
}

}  // namespace

MessageBoxAnswer qtMessageBox(std::string_view text, std::string_view caption, MessageBoxButtons buttons) {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (app == nullptr) return defaultMessageBox(text, caption, buttons);
  if (QThread::currentThread() == app->thread()) return show(text, caption, buttons);
  MessageBoxAnswer answer = closeAnswer(buttons);
  QMetaObject::invokeMethod(
      app, [&] { answer = show(text, caption, buttons); }, Qt::BlockingQueuedConnection);
  return answer;
}

MessageBoxHandler installMessageBoxHandler() { return setMessageBoxHandler(&qtMessageBox); }

}  // namespace platform::gui
