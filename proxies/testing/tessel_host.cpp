// proxies_tessel_host: the multi-stream engine's host for the proxy tests,
// run on a host of its own. It does what the local multi-stream program
// does for its engine, without windows: polls the quit flag, then carries
// out the requests queued, removals before additions. One line on standard
// output for each thing it does; commands on standard input:
//   hold / go      stop and resume carrying requests out
//   adds           "took adds": carries out the adds queued and leaves the
//                  removals queued, as a take that found no removal yet does
//                  (a removal may come between the host's two looks)
//   tick <ms> [n]  "ticking": carries requests out once every <ms> (0: at
//                  once), as the multi-stream program does on its status tick;
//                  with n, at most n of them each time (a slower program)
//   refuse <address>  "refusing": each add request of the address is carried
//                  out in a store without the plug-ins, the box about the
//                  missing filters answered at once: "box <address>", then
//                  "added <address> 0"
//   list           "list <n> <address>..." of the engine's streams
//   channel        "channel <group> <time to live>" of the engine's skeleton
//   write <path>   "written 1" (or 0): the engine's own settings file
//   box <address>  adds the stream in a store without the plug-ins: the box
//                  about the missing filters prints "box shown" and stays
//                  open until the line "answer"; then "box added <address> 0"
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "message_box.h"
#include "proxy_testing.h"
#include "temporary_registry.h"
#include "tessel_flat.h"

namespace {

int onEvent(const char* event, intptr_t datum, void*) {
  if (std::strcmp(event, "AddMediaReceiver") == 0) {
    const auto* info = reinterpret_cast<const AddMediaReceiverInfo*>(datum);
    std::printf("event AddMediaReceiver %s\n", info->address ? info->address : "");
  } else if (std::strcmp(event, "RemoveMediaReceiver") == 0) {
    std::printf("event RemoveMediaReceiver %d\n", static_cast<int>(datum));
  }
  return 0;
}


struct Pace {
  bool holding = false;
  std::chrono::milliseconds tick{0};
  std::size_t most = 0;  // requests carried out per tick; 0: all
  std::chrono::steady_clock::time_point last;
  std::string refused;  // the address whose adds find no plug-ins
};

// Carries out the add as the engine's host must answer a box of its own.
bool addWithoutPlugIns(const char* address) {
  auto previous = platform::setMessageBoxHandler([address](std::string_view, std::string_view, auto) {
    std::printf("box %s\n", address);
    return platform::MessageBoxAnswer::Ok;
  });
  bool added = false;
  {
    TemporaryRegistry empty;
    added = TesselAddMediaReceiver(address);
  }
  platform::setMessageBoxHandler(previous);
  return added;
}

// As the multi-stream program's tick: takes the requests queued so far, then
// carries them out, removals first; what comes meanwhile waits for the next.
void carryOutRequests(Pace& pace, bool takeRemovals = true) {
  const auto room = [&](std::size_t taken) { return pace.most == 0 || taken < pace.most; };
  std::vector<int> removals;
  for (int index = 0; takeRemovals && room(removals.size()) && TesselCheckRequestRemoveMediaReceiver(&index);)
    removals.push_back(index);
  std::vector<std::string> additions;
  for (char address[VZ_FLAT_QUEUED_ADDRESS_SIZE];
       room(removals.size() + additions.size()) && TesselCheckRequestAddMediaReceiver(address);)
    additions.emplace_back(address);
  for (auto index = removals.begin(); index != removals.end(); ++index) {
    const bool removed = TesselRemoveMediaReceiver(*index);
    std::printf("removed %d %d\n", *index, removed ? 1 : 0);
    if (removed)
      for (auto later = index + 1; later != removals.end(); ++later) *later -= *later > *index ? 1 : 0;
  }
  for (const std::string& address : additions) {
    const bool added =
        address == pace.refused ? addWithoutPlugIns(address.c_str()) : TesselAddMediaReceiver(address.c_str());
    std::printf("added %s %d\n", address.c_str(), added ? 1 : 0);
  }
}

void answer(const std::string& line, Pace& pace) {
  std::istringstream words(line);
  std::string command;
  words >> command;
  if (command == "hold") {
    pace.holding = true;
    std::printf("holding\n");
  } else if (command == "go") {
    pace.holding = false;
    std::printf("going\n");
  } else if (command == "adds") {
    carryOutRequests(pace, false);
    std::printf("took adds\n");
  } else if (command == "tick") {
    int ms = 0;
    std::size_t most = 0;
    words >> ms >> most;
    pace.tick = std::chrono::milliseconds(ms);
    pace.most = most;
    std::printf("ticking\n");
  } else if (command == "refuse") {
    words >> pace.refused;
    std::printf("refusing\n");
  } else if (command == "list") {
    const int count = TesselGetNumMediaReceiver();
    std::printf("list %d", count);
    for (int i = 0; i < count; ++i) std::printf(" %s", TesselGetMediaReceiverAddress(i));
    std::printf("\n");
  } else if (command == "channel") {
    const std::string group = TesselGetAddress();
    std::printf("channel %s %lu\n", group.c_str(), TesselGetTimeToLive());
  } else if (command == "box") {
    std::string address;
    words >> address;
    auto previous = platform::setMessageBoxHandler([](std::string_view, std::string_view, auto) {
      std::printf("box shown\n");
      proxytest::CommandInput user;
      bool answered = false;
      while (!answered && user.poll(100, [&](const std::string& reply) { answered = reply == "answer"; })) {
      }
      return platform::MessageBoxAnswer::Ok;
    });
    bool added = false;
    {
      TemporaryRegistry empty;
      added = TesselAddMediaReceiver(address.c_str());
    }
    platform::setMessageBoxHandler(previous);
    std::printf("box added %s %d\n", address.c_str(), added ? 1 : 0);
  } else if (command == "write") {
    std::string path;
    words >> path;
    std::printf("written %d\n", TesselWriteIniFile(path.c_str()) ? 1 : 0);
  }
}

}  // namespace

int main() {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (!TesselInitialize()) {
    std::printf("failed\n");
    TesselShutdown();
    return 1;
  }
  TesselSetUICallbackFunction(&onEvent, nullptr);
  std::printf("ready\n");
  Pace pace;
  proxytest::CommandInput input;
  while (!TesselCheckQuit()) {
    const auto now = std::chrono::steady_clock::now();
    if (!pace.holding && now - pace.last >= pace.tick) {
      carryOutRequests(pace);
      pace.last = now;
    }
    if (!input.poll(10, [&](const std::string& line) { answer(line, pace); })) break;  // the test ended
  }
  std::printf("quit\n");
  TesselShutdown();
  return 0;
}
