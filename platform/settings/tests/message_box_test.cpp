/*
 * Tests messageBox's answers. With no handler, it answers the first button of the set or the
 * answer named in VARZEL_MESSAGEBOX_ANSWER. Once setMessageBoxHandler installs a handler, it
 * answers whatever that handler returns, until an empty handler removes it.
 */
#include "message_box.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

using platform::MessageBoxAnswer;
using platform::MessageBoxButtons;

namespace {

TEST(MessageBox, WithoutHandlerAnswersTheFirstButtonOrTheEnvironment) {
  ::unsetenv("VARZEL_MESSAGEBOX_ANSWER");
  struct Row {
    MessageBoxButtons buttons;
    const char* env;
    MessageBoxAnswer answer;
  };
  // "ignore" names its answer, and "4" is expected to give Retry. "nonsense" is not understood, so
  // it falls back to the first button, Abort.
  const Row rows[] = {
      {MessageBoxButtons::AbortRetryIgnore, nullptr, MessageBoxAnswer::Abort},
      {MessageBoxButtons::YesNo, nullptr, MessageBoxAnswer::Yes},
      {MessageBoxButtons::Ok, nullptr, MessageBoxAnswer::Ok},
      {MessageBoxButtons::AbortRetryIgnore, "ignore", MessageBoxAnswer::Ignore},
      {MessageBoxButtons::AbortRetryIgnore, "4", MessageBoxAnswer::Retry},
      {MessageBoxButtons::AbortRetryIgnore, "nonsense", MessageBoxAnswer::Abort},
  };
  for (const auto& r : rows) {
    if (r.env) ::setenv("VARZEL_MESSAGEBOX_ANSWER", r.env, 1); else ::unsetenv("VARZEL_MESSAGEBOX_ANSWER");
    EXPECT_EQ(platform::messageBox("text", "caption", r.buttons), r.answer) << (r.env ? r.env : "(unset)");
  }
  ::unsetenv("VARZEL_MESSAGEBOX_ANSWER");
}

TEST(MessageBox, InstalledHandlerIsCalledAndCanBeRemoved) {
  std::string seen;
  auto previous = platform::setMessageBoxHandler([&](std::string_view text, std::string_view caption, MessageBoxButtons) {
    seen = std::string(caption) + ":" + std::string(text);
    return MessageBoxAnswer::Retry;
  });
  // An empty previous handler shows that none was installed before this test.
  EXPECT_FALSE(previous);
  EXPECT_EQ(platform::messageBox("went wrong", "Engine", MessageBoxButtons::AbortRetryIgnore), MessageBoxAnswer::Retry);
  EXPECT_EQ(seen, "Engine:went wrong");
  // An empty handler removes the one installed, so the next call is back to the first button,
  // Abort.
  platform::setMessageBoxHandler({});
  EXPECT_EQ(platform::messageBox("x", "y", MessageBoxButtons::AbortRetryIgnore), MessageBoxAnswer::Abort);
}

}  // namespace
