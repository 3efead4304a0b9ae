/*
 * Runs an engine program as a child process, inside the network namespace named by $VARZEL_HOSTS
 * when a host is given, and talks to it through two pipes. readLine and waitForLine build whole
 * lines from its output in _pending, and writeLine feeds its input. stop, resume and terminate
 * send it signals. waitForExit reaps it once and sets _ended, after which the signalling calls and
 * the destructor leave the pid alone.
 */
#include "host_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <thread>

extern char** environ;

namespace proxytest {

// Splits the variable on whitespace, so "a b" gives {"a", "b"}, and an unset or blank variable
// gives no names.
std::vector<std::string> hostNames() {
  std::vector<std::string> names;
  const char* hosts = std::getenv("VARZEL_HOSTS");
  std::istringstream words(hosts ? hosts : "");
  for (std::string name; words >> name;) names.push_back(name);
  return names;
}

HostProcess::HostProcess(int host, const std::vector<std::string>& arguments) {
  const std::vector<std::string> hosts = hostNames();
  // Host n uses hosts[n - 1], so n may equal the count. An out-of-range host or an empty program
  // leaves _pid at -1, so started() is false.
  if (host < 0 || host > static_cast<int>(hosts.size()) || arguments.empty()) return;
  std::vector<std::string> command;
  if (host > 0) command = {"ip", "netns", "exec", hosts[host - 1]};
  command.insert(command.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv points into the strings of `command`, which stay alive until the spawn below.
  for (std::string& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);

  int input[2], output[2];
  // Both pipes close on exec, so the child keeps only the ends that were duplicated onto its
  // standard streams.
  if (pipe2(input, O_CLOEXEC) != 0) return;
  if (pipe2(output, O_CLOEXEC) != 0) {
    close(input[0]);
    close(input[1]);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  // ip netns exec executes the program in its own place: the pid is the program's.
  if (posix_spawnp(&_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) _pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes the child's ends; otherwise reading _out would never see end of file after
  // the child exits.
  close(input[0]);
  close(output[1]);
  _in = input[1];
  _out = output[0];
}

HostProcess::~HostProcess() {
  // Only a child that waitForExit has not yet reaped is killed and waited for, so no zombie is
  // left.
  if (_pid > 0 && !_ended) {
    kill(_pid, SIGKILL);
    waitpid(_pid, nullptr, 0);
  }
  if (_in >= 0) close(_in);
  if (_out >= 0) close(_out);
}

bool HostProcess::readLine(std::string& line, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const auto newline = _pending.find('\n');
    // A whole line already in the buffer is returned before the deadline is checked.
    if (newline != std::string::npos) {
      line = _pending.substr(0, newline);
      _pending.erase(0, newline + 1);
      return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (_out < 0 || left.count() <= 0) return false;
    pollfd ready{_out, POLLIN, 0};
    // A poll timeout loops back, and the recomputed time left then ends the wait.
    if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(_out, buffer, sizeof buffer);
    if (n <= 0) return false;  // it closed its output
    _pending.append(buffer, static_cast<size_t>(n));
  }
}

bool HostProcess::waitForLine(const std::string& prefix, std::chrono::milliseconds limit, std::string* line) {
  const auto end = std::chrono::steady_clock::now() + limit;
  std::string text;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !readLine(text, left)) return false;
    // This is a starts-with test; lines without the prefix are read and thrown away.
    if (text.rfind(prefix, 0) == 0) {
      if (line) *line = text;
      return true;
    }
  }
}

void HostProcess::writeLine(const std::string& line) {
  const std::string text = line + "\n";
  if (_in < 0) return;
  [[maybe_unused]] const ssize_t n = write(_in, text.data(), text.size());
}

void HostProcess::stop() {
  if (_pid <= 0 || _ended) return;
  kill(_pid, SIGSTOP);
  int status = 0;
  // WUNTRACED makes waitpid return only once the child has actually stopped.
  waitpid(_pid, &status, WUNTRACED);
}

void HostProcess::resume() {
  if (_pid > 0 && !_ended) kill(_pid, SIGCONT);
}

void HostProcess::terminate() {
  if (_pid > 0 && !_ended) kill(_pid, SIGTERM);
}

int HostProcess::waitForExit(std::chrono::milliseconds limit) {
  if (_pid <= 0) return -1;
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!_ended) {
    int status = 0;
    const pid_t done = waitpid(_pid, &status, WNOHANG);
    // A stopped child reports neither status, so it is polled again.
    if (done == _pid && (WIFEXITED(status) || WIFSIGNALED(status))) {
      _ended = true;
      // For example, a child killed by SIGKILL (9) gives 137.
      _exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (std::chrono::steady_clock::now() > end) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return _exitCode;
}

}  // namespace proxytest
