// The message-box hook. A GUI program installs a handler (a Qt dialog);
// without one the text goes to standard error and the answer is the first
// button, unless $VARZEL_MESSAGEBOX_ANSWER names another (e.g. "Retry" or 4).
// The handler is the process's: it lives in the shared runtime library
// (vz_runtime), so a box raised in any library or plug-in reaches it.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace platform {

// The answer codes and button sets as the Windows message box numbers them.
enum class MessageBoxButtons { Ok = 0, OkCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5 };
enum class MessageBoxAnswer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

using MessageBoxHandler =
    std::function<MessageBoxAnswer(std::string_view text, std::string_view caption, MessageBoxButtons buttons)>;

// Installs the handler (an empty one restores the default); returns the previous one.
MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler);

MessageBoxAnswer messageBox(std::string_view text, std::string_view caption, MessageBoxButtons buttons);

// What messageBox does without a handler (for handlers that cannot show a dialog).
MessageBoxAnswer defaultMessageBox(std::string_view text, std::string_view caption, MessageBoxButtons buttons);

// The line a box about missing plug-ins adds to its text, on its own line:
// what registers them.
inline constexpr std::string_view kRegisterPlugInsHint = "Run varzel-register to register the plug-ins.";

// A native window: an X11 window id; 0 is none. Four bytes on the wire.
using WindowHandle = std::uintptr_t;

}  // namespace platform
