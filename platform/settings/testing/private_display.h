// An X server of a test's own (Xvfb on a display number of its own),
// which the test ends under the connections that use it, as a logout or a
// server that went away ends them. The test process then ignores SIGPIPE,
// as every program does (program_start.cpp): a write to the server's
// socket once it went away fails instead of ending the test.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

extern char** environ;

class PrivateDisplay {
 public:
  PrivateDisplay() {
    ::signal(SIGPIPE, SIG_IGN);
    // A number of its own, away from the first free ones that other servers
    // take: once this one ends, no server started meanwhile answers at its
    // name, so a program that lost it meets no server there.
    // Each server of a process takes the next candidate, so a test's next
    // server does not come back at the name of the one it ended either.
    static std::atomic<int> made{0};
    for (int attempt = 0; attempt < 64 && _name.empty(); ++attempt) {
      const int n = 6000 + static_cast<int>((getpid() * 37 + made++ * 101) % 3000);
      const std::string number = std::to_string(n);
      if (access(("/tmp/.X11-unix/X" + number).c_str(), F_OK) == 0 ||
          access(("/tmp/.X" + number + "-lock").c_str(), F_OK) == 0)
        continue;
      start(":" + number);
    }
  }
  ~PrivateDisplay() { end(); }
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  // The name of a display no server answers at, far above the numbers
  // servers started with -displayfd take (the first free from 0 up) and
  // apart from those of private servers, so that none started meanwhile on
  // this machine answers there.
  static std::string unusedName() {
    for (int n = 5000 + static_cast<int>(getpid() % 1000);; ++n) {
      const std::string number = std::to_string(n);
      if (access(("/tmp/.X11-unix/X" + number).c_str(), F_OK) != 0 &&
          access(("/tmp/.X" + number + "-lock").c_str(), F_OK) != 0)
        return ":" + number;
    }
  }

  bool ok() const { return !_name.empty(); }
  // ":N", for $DISPLAY or XOpenDisplay.
  const std::string& name() const { return _name; }
  // Ends the server (SIGTERM) and waits for it: every connection to it breaks.
  void end() {
    if (_pid <= 0) return;
    kill(_pid, SIGTERM);
    waitpid(_pid, nullptr, 0);
    _pid = 0;
  }

 private:
  // Starts Xvfb at `display`; the name is kept once it takes clients.
  void start(const std::string& display) {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) return;
    // Xvfb writes its display number to descriptor 3 once it takes clients.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {"Xvfb", display, "-displayfd", "3", "-screen", "0", "1280x1024x24",
                                     "-nolisten", "tcp", "-noreset"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) _pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    close(ready[1]);
    std::string number;
    pollfd p{ready[0], POLLIN, 0};
    char c = 0;
    // A generous wait: a loaded machine starts a server slowly.
    while (_pid > 0 && ::poll(&p, 1, 60'000) == 1 && ::read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    close(ready[0]);
    if (c == '\n' && !number.empty()) {
      _name = ":" + number;
      return;
    }
    end();  // another server took the number first
  }

  pid_t _pid = 0;
  std::string _name;
};
