/*
 * Field helpers the dialogs share. A refused value is marked by a dynamic "refused" property plus
 * a tinted style sheet, and a validator flattens line breaks through joinLines. A numeric
 * multicast check is turned by acceptGroup into that mark. Error texts are put together from
 * language strings and shown by showMessage as plain text.
 */
#include "dialog_fields.h"

#include <arpa/inet.h>

#include <cerrno>
#include <cstring>

#include <QVariant>

void markRefused(QWidget* field, bool refused) {
  // An unchanged state returns early, so the style sheet is not set again.
  if (isRefused(field) == refused) return;
  field->setProperty("refused", refused);
  field->setStyleSheet(refused ? "background-color: #ffd6d6;" : "");
}

bool isRefused(const QWidget* field) { return field->property("refused").toBool(); }

void joinLines(QString& text, int& position) {
  if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n'))) return;
  QString joined;
  joined.reserve(text.size());
  qsizetype cursor = -1;
  // The position is mapped while copying. For example, "a\r\nb" with position 3 (before b) gives
  // "a b" with position 2. A position between CR and LF lands after the space, and one at the end
  // stays at the end.
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (i == position) cursor = joined.size();
    const bool crlf = text[i] == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n');
    joined += text[i] == QLatin1Char('\r') || text[i] == QLatin1Char('\n') ? QChar(QLatin1Char(' ')) : text[i];
    if (crlf && ++i == position) cursor = joined.size();
  }
  position = static_cast<int>(cursor >= 0 ? cursor : joined.size());
  text = joined;
}

QValidator::State OneLineValidator::validate(QString& input, int& position) const {
  joinLines(input, position);
  return Acceptable;
}

bool isMulticastGroup(const QString& text) {
  const QByteArray address = text.toLatin1();
  // A NUL would cut the C string inet_pton reads, and a character outside Latin-1 does not survive
  // toLatin1, so the round-trip comparison rejects both.
  if (address.isEmpty() || address.contains('\0') || text != QString::fromLatin1(address)) return false;
  unsigned char bytes[16];
  if (inet_pton(AF_INET, address.constData(), bytes) == 1) return (bytes[0] & 0xF0) == 0xE0;
  if (inet_pton(AF_INET6, address.constData(), bytes) == 1) return bytes[0] == 0xFF;
  return false;
}

bool acceptGroup(QWidget* field, const QString& text) {
  if (isMulticastGroup(text)) return true;
  markRefused(field, true);
  return false;
}

QMessageBox::StandardButton showMessage(QMessageBox::Icon icon, const QString& title, const QString& text,
                                        QMessageBox::StandardButtons buttons, QWidget* parent) {
  QMessageBox box(icon, title, text, buttons, parent);
  box.setTextFormat(Qt::PlainText);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

QString withUnansweredCall(const QString& message, const QString& noResponse, const QString& call) {
  return call.isEmpty() ? message : message + "\n" + noResponse + " (" + call + ")";
}

QString withSettingNotApplied(const QString& message, const QString& notAppliedText, const QString& setting,
                              const QString& noResponse, const QString& call, const QString& cause) {
  if (!setting.isEmpty()) return withUnansweredCall(message, notAppliedText, setting);
  // A named setting comes first. Otherwise a call is named, or the message stands alone when there
  // is no cause; only with neither setting nor call does the cause follow.
  if (!call.isEmpty() || cause.isEmpty()) return withUnansweredCall(message, noResponse, call);
  return message + "\n" + cause;
}

QString saveCause(int error, const QString& notText, const QString& notWritten) {
  if (error == 0 || error == ETIMEDOUT) return {};
  if (error == EILSEQ) return notText;
  // strerror's text is in the locale's encoding, hence fromLocal8Bit.
  return notWritten + " (" + QString::fromLocal8Bit(std::strerror(error)) + ")";
}
