// proxies_pellam_host: the receiver engine's host for the proxy tests, run
// on a host of its own (or beside the test): the engine object without a
// window behind its skeleton, started and stopped as the engine's library
// does, its quit flag polled. One line on standard output for what it does;
// commands on standard input:
//   write <path>   "written 1" (or 0): the engine's own settings file
//   frozen         "frozen 1" while the engine is frozen, else "frozen 0"
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>

#include "Kobase.h"
#include "Pellam.h"
#include "pellam_skeleton.h"
#include "proxy_testing.h"

int main() {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  Kobase::initialize();
  koObjectPtr<Pellam> engine(new Pellam);
  if (!engine->initialize(0)) {
    std::printf("failed\n");
    engine->shutdown();
    return 1;
  }
  koObjectPtr<PellamEngineSkel> skeleton(new PellamEngineSkel(engine.get(), engine->remoteHand()));
  skeleton->open();
  std::printf("ready\n");
  proxytest::CommandInput input;
  const auto answer = [&](const std::string& line) {
    std::istringstream words(line);
    std::string command, path;
    words >> command >> path;
    if (command == "write") std::printf("written %d\n", engine->writeIniFile(path.c_str()) ? 1 : 0);
    if (command == "frozen") std::printf("frozen %d\n", engine->isFrozen() ? 1 : 0);
  };
  while (!engine->checkQuit())
    if (!input.poll(10, answer)) break;  // the test ended
  std::printf("quit\n");
  // Remote calls first: closing the skeleton waits for the one in flight,
  // then the ones handed to the work thread are carried out.
  skeleton->close();
  engine->settleWork(std::chrono::seconds(5));
  skeleton = nullptr;
  engine->shutdown();
  Kobase::shutdown();
  return 0;
}
