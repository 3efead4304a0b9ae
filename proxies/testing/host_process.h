// A program started on one of the private hosts of tools/netns-hosts
// ($VARZEL_HOSTS; a case runs on the last one): the engine a proxy test
// talks to, on a machine of its own as far as the network goes. Its standard
// input and output are pipes to the test, line by line.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace proxytest {

// The hosts' names; empty outside tools/netns-hosts (the cases then skip).
std::vector<std::string> hostNames();

class HostProcess {
 public:
  // Starts `arguments` (the program's path first) on host `host` (1-based),
  // or beside this process for 0.
  HostProcess(int host, const std::vector<std::string>& arguments);
  // Kills a program that is still running and reaps it.
  ~HostProcess();
  HostProcess(const HostProcess&) = delete;
  HostProcess& operator=(const HostProcess&) = delete;

  bool started() const { return _pid > 0; }

  // The next line it printed, within `limit`; false when none came.
  bool readLine(std::string& line, std::chrono::milliseconds limit);
  // Reads lines until one begins with `prefix`; that line, or false.
  bool waitForLine(const std::string& prefix, std::chrono::milliseconds limit, std::string* line = nullptr);
  void writeLine(const std::string& line);

  // Stops every thread of the program (SIGSTOP), returning once it stands;
  // resume lets it go on, with whatever reached its sockets meanwhile.
  void stop();
  void resume();
  // Asks it to end (SIGTERM).
  void terminate();

  // Its exit code once it ended within `limit` (128 + signal when killed);
  // -1 otherwise.
  int waitForExit(std::chrono::milliseconds limit);

 private:
  pid_t _pid = -1;
  int _in = -1;   // its standard input
  int _out = -1;  // its standard output
  std::string _pending;  // read but not yet a whole line
  bool _ended = false;
  int _exitCode = -1;  // once ended
};

}  // namespace proxytest
