/*
 * Routes every message box through one process-wide handler, kept in a function-local static and
 * guarded by a mutex, which setMessageBoxHandler swaps in while returning the previous one.
 * messageBox copies the handler under the lock and calls it after the lock is released, so a
 * handler may install another without deadlocking. Without a handler, the caption and text go to
 * standard error and the answer comes from the environment or the first button.
 */
#include "message_box.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <strings.h>

namespace platform {
namespace {

std::mutex handlerLock;
MessageBoxHandler& handler() {
  static MessageBoxHandler h;
  return h;
}

struct Named {
  const char* name;
  MessageBoxAnswer answer;
};
constexpr Named answers[] = {
    {"Ok", MessageBoxAnswer::Ok},         {"Cancel", MessageBoxAnswer::Cancel},
    {"Abort", MessageBoxAnswer::Abort},   {"Retry", MessageBoxAnswer::Retry},
    {"Ignore", MessageBoxAnswer::Ignore}, {"Yes", MessageBoxAnswer::Yes},
    {"No", MessageBoxAnswer::No},
};

// The button a set lists first, e.g. YesNoCancel gives Yes; the final return is reached only for a
// value outside the enum.
MessageBoxAnswer firstButton(MessageBoxButtons buttons) {
  switch (buttons) {
    case MessageBoxButtons::Ok:
    case MessageBoxButtons::OkCancel: return MessageBoxAnswer::Ok;
    case MessageBoxButtons::AbortRetryIgnore: return MessageBoxAnswer::Abort;
    case MessageBoxButtons::YesNoCancel:
    case MessageBoxButtons::YesNo: return MessageBoxAnswer::Yes;
    case MessageBoxButtons::RetryCancel: return MessageBoxAnswer::Retry;
  }
  return MessageBoxAnswer::Ok;
}

// The answer $VARZEL_MESSAGEBOX_ANSWER names, by name or number; else the first button.
MessageBoxAnswer defaultAnswer(MessageBoxButtons buttons) {
  const char* env = std::getenv("VARZEL_MESSAGEBOX_ANSWER");
  if (env && *env) {
    // Text such as "Retry" matches by name; "4" matches Retry by number, while names read as 0,
    // which no answer code equals.
    for (const auto& a : answers)
      if (::strcasecmp(env, a.name) == 0 || std::atoi(env) == static_cast<int>(a.answer)) return a.answer;
  }
  return firstButton(buttons);
}

}  // namespace

MessageBoxHandler setMessageBoxHandler(MessageBoxHandler h) {
  std::lock_guard lock(handlerLock);
  // After the swap, h holds the old handler, which is returned to the caller.
  std::swap(handler(), h);
  return h;
}

MessageBoxAnswer messageBox(std::string_view text, std::string_view caption, MessageBoxButtons buttons) {
  MessageBoxHandler h;
  {
    std::lock_guard lock(handlerLock);
    h = handler();
  }
  if (h) return h(text, caption, buttons);
  return defaultMessageBox(text, caption, buttons);
}

MessageBoxAnswer defaultMessageBox(std::string_view text, std::string_view caption, MessageBoxButtons buttons) {
  MessageBoxAnswer answer = defaultAnswer(buttons);
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
               static_cast<int>(text.size()), text.data());
  return answer;
}

}  // namespace platform
