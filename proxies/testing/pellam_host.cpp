// proxies_pellam_host: the receiver engine's host for the proxy tests, run on
// a host of its own: the engine without a window, its quit flag polled. One
// line on standard output for what it does; commands on standard input:
//   write <path>   "written 1" (or 0): the engine's own settings file
#include <cstdio>
#include <sstream>
#include <string>

#include "pellam_flat.h"
#include "proxy_testing.h"

int main() {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (!PellamInitialize(0)) {
    std::printf("failed\n");
    PellamShutdown();
    return 1;
  }
  std::printf("ready\n");
  proxytest::CommandInput input;
  const auto answer = [](const std::string& line) {
    std::istringstream words(line);
    std::string command, path;
    words >> command >> path;
    if (command == "write") std::printf("written %d\n", PellamWriteIniFile(path.c_str()) ? 1 : 0);
  };
  while (!PellamCheckQuit())
    if (!input.poll(10, answer)) break;  // the test ended
  std::printf("quit\n");
  PellamShutdown();
  return 0;
}
