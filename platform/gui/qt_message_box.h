// The Qt handler for platform::messageBox: a modal QMessageBox with the
// buttons asked for, texts in UTF-8. It is shown on the application's
// thread; a caller on another thread waits there for the answer (so the
// application's thread must not be waiting for that caller meanwhile).
// Without a QApplication it answers as messageBox does without a handler.
// Closing the box without a button answers Cancel, or No, Abort or Ok where
// the set has no Cancel.
//
// The box follows the program's language where it has a text: in Japanese
// ("ja") the buttons, the caption "Error" and the lines it knows (the hint
// of platform::kRegisterPlugInsHint) show in Japanese; every other text
// stands as given.
#pragma once

#include <QString>

#include <string_view>

#include "message_box.h"

namespace platform::gui {

MessageBoxAnswer qtMessageBox(std::string_view text, std::string_view caption, MessageBoxButtons buttons);

// The language of the boxes shown from now on (a language code: "ja", "en",
// ...). GUI thread only.
void setMessageBoxLanguage(const QString& code);
QString messageBoxLanguage();

// The program is ending: boxes raised from now on, on any thread, answer at
// once as if closed without a button, unseen (until called with false). GUI
// thread only.
void answerBoxesAsClosed(bool ending = true);

// Installs qtMessageBox as the handler; returns the previous one.
MessageBoxHandler installMessageBoxHandler();

}  // namespace platform::gui
