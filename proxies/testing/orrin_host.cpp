// proxies_orrin_host: the sender engine's host for the proxy tests, run
// beside the test: the engine through its library without a window, its
// status announced and its quit flag polled as the host program does. One
// line on standard output for what it does; commands on standard input:
//   write <path>   "written 1" (or 0): the engine's own settings file
//   frozen         "frozen 1" while the engine is frozen, else "frozen 0"
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>

#include "orrin_flat.h"
#include "orrin_library.h"
#include "proxy_testing.h"

int main() {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (!OrrinInitialize(0)) {
    std::printf("failed\n");
    OrrinShutdown();
    return 1;
  }
  std::printf("ready\n");
  proxytest::CommandInput input;
  const auto answer = [](const std::string& line) {
    std::istringstream words(line);
    std::string command, path;
    words >> command >> path;
    if (command == "write") std::printf("written %d\n", OrrinWriteIniFile(path.c_str()) ? 1 : 0);
    if (command == "frozen") std::printf("frozen %d\n", orrin::engine()->isFrozen() ? 1 : 0);
  };
  auto announced = std::chrono::steady_clock::now();
  while (!OrrinCheckQuit()) {
    if (!input.poll(10, answer)) break;  // the test ended
    if (std::chrono::steady_clock::now() - announced < std::chrono::seconds(1)) continue;
    OrrinSendStatus();
    announced = std::chrono::steady_clock::now();
  }
  std::printf("quit\n");
  OrrinShutdown();
  return 0;
}
