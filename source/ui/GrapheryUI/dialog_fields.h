// What the programs' dialogs share about their fields: the name a control
// is found by, the mark on a field whose value was refused, the one line a
// text field holds, the check of a multicast group before it goes to an
// engine, and message boxes.
//
// GUI thread only.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QValidator>
#include <QWidget>

// Names a new control: the language object's keys and the tests find it so.
template <class T>
T* named(T* widget, const char* name) {
  widget->setObjectName(name);
  return widget;
}

// Marks `field` (a tinted background) as holding a value that was not
// applied, or clears the mark.
void markRefused(QWidget* field, bool refused);
bool isRefused(const QWidget* field);

// The one line a text field holds: each line break (CR, LF, or CR LF as
// one) becomes the space the field shows for it; `position`, a cursor in
// `text`, keeps its place among the characters.
void joinLines(QString& text, int& position);

// A line edit's validator that joins the lines of whatever enters the
// field (typed, pasted, dropped or set), so that the text it holds, and
// sends, is the one it shows.
class OneLineValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& position) const override;
};

// A numeric IPv4 or IPv6 multicast group, nothing else: no host names, no
// unicast addresses, no text beyond Latin-1.
bool isMulticastGroup(const QString& text);
// The check of every address field before its text goes to an engine:
// whether `text` is a multicast group; where it is not, `field` is marked
// refused (and the caller sends nothing and keeps its update to be pressed).
bool acceptGroup(QWidget* field, const QString& text);

// A modal message box whose texts (from the language object) are shown as
// they stand, never as rich text; the button pressed.
QMessageBox::StandardButton showMessage(QMessageBox::Icon icon, const QString& title, const QString& text,
                                        QMessageBox::StandardButtons buttons, QWidget* parent);


// The message of an operation that failed, followed by the no-response text
// naming the remote call that went unanswered, when one did (`call` empty:
// the message alone).
QString withUnansweredCall(const QString& message, const QString& noResponse, const QString& call);

// The message of a settings file a remote control could not read, followed
// by the not-applied text naming the setting the engine did not take, when
// one was reported; else as withUnansweredCall, and without a call, followed
// by `cause` when there is one (saveCause).
QString withSettingNotApplied(const QString& message, const QString& notAppliedText, const QString& setting,
                              const QString& noResponse, const QString& call, const QString& cause = {});

// What made a save fail, from the errno its flat entry left: the not-text
// message for a file that is no 8-bit text (EILSEQ), else the not-written
// message with the system's words for the cause; empty for none (0) and for
// an engine that did not answer (ETIMEDOUT), whose call names the cause.
QString saveCause(int error, const QString& notText, const QString& notWritten);
