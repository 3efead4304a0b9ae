// The Qt handler for platform::messageBox: a modal QMessageBox with the
// buttons asked for, texts in UTF-8. It is shown on the application's
// thread; a caller on another thread waits there for the answer (so the
// application's thread must not be waiting for that caller meanwhile).
// Without a QApplication it answers as messageBox does without a handler.
// Closing the box without a button answers Cancel, or No, Abort or Ok where
// the set has no Cancel.
#pragma once

#include <string_view>

#include "message_box.h"

namespace platform::gui {

MessageBoxAnswer qtMessageBox(std::string_view text, std::string_view caption, MessageBoxButtons buttons);

// Installs qtMessageBox as the handler; returns the previous one.
MessageBoxHandler installMessageBoxHandler();

}  // namespace platform::gui
