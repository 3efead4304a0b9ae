// A Qt program's start that fails while its application is made, as Qt's
// xcb platform fails it: by its fatal message (no connection), or by a
// segmentation fault (the server gone between the connection and its
// setup). Where no server takes a connection at the display, one line naming
// it and status 1; where one does, the failure as it came.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QtGlobal>

#include <cstdlib>
#include <string>

#include "display_start.h"
#include "private_display.h"

namespace {

struct Ended {
  int exitCode = -1;  // 128 + n for signal n
  std::string said;   // standard error
};

// A child process that makes a DisplayStart for `display` and then fails
// as `fail` does; how it ended.
Ended startAndFail(const std::string& display, void (*fail)()) {
  int out[2];
  if (pipe(out) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], STDERR_FILENO);
    close(out[0]);
    signal(SIGSEGV, SIG_DFL);
    signal(SIGABRT, SIG_DFL);
    setenv("DISPLAY", display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    char name[] = "starter";
    char* argv[] = {name, nullptr};
    platform::gui::DisplayStart start("starter", 1, argv);
    fail();
    _exit(0);
  }
  close(out[1]);
  Ended ended;
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) ended.said.append(buffer, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ended.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return ended;
}

void fatalMessage() { qFatal("This application failed to start because no Qt platform plugin could be initialized."); }
void segmentationFault() { raise(SIGSEGV); }

// (A fault while the connection was set up ended the program by SIGSEGV
// although its display's server was gone.)
TEST(DisplayStart, AFailedStartWithoutAServerSaysSoInOneLineElseFailsAsItCame) {
  PrivateDisplay live;
  ASSERT_TRUE(live.ok()) << "no Xvfb";
  const std::string dead = PrivateDisplay::unusedName();
  const struct {
    const char* name;
    void (*fail)();
    bool serverThere;
    int exitCode;
  } cases[] = {
      {"fatal message, no server", &fatalMessage, false, 1},
      {"fatal message, a server", &fatalMessage, true, 128 + SIGABRT},
      {"segmentation fault, no server", &segmentationFault, false, 1},
      {"segmentation fault, a server", &segmentationFault, true, 128 + SIGSEGV},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string display = c.serverThere ? live.name() : dead;
    const Ended ended = startAndFail(display, c.fail);
    EXPECT_EQ(ended.exitCode, c.exitCode) << ended.said;
    const std::string line =
        "starter: cannot open the X display " + display + " (no X server takes a connection there); ending\n";
    if (c.serverThere)
      EXPECT_EQ(ended.said.find("cannot open"), std::string::npos) << ended.said;
    else
      EXPECT_EQ(ended.said, line);
  }
}

}  // namespace
