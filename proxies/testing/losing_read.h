// A settings file read through a proxy while the engine's double
// (engine_double.h) drops chosen calls, as a network that loses them would:
// what the read did, and what a sound read does.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "host_process.h"
#include "netns_test.h"
#include "proxy_testing.h"
#include "settings_load.h"

namespace proxytest {

// A call the double drops (its drop command) and the key a read then names.
struct Loss {
  std::string lost;
  const char* notApplied = nullptr;
};

// The losses of `setters` after those every read survives: all copies of
// freeze on but the last, then of freeze off.
inline std::vector<Loss> withFreezeLosses(std::vector<Loss> setters) {
  std::vector<Loss> cases = {{"freeze=1 " + std::to_string(proxies::kFreezeCopies - 1)},
                             {"freeze=0 " + std::to_string(proxies::kThawCopies - 1)}};
  cases.insert(cases.end(), setters.begin(), setters.end());
  return cases;
}

struct LosingRead {
  bool answered = false;
  std::string frozenWhileRead;          // the double's answer once `setter` went out
  std::vector<std::string> notApplied;  // the keys named
  bool thawed = false;                  // within a few seconds of the read
};

// Tells the double to drop what `lost` names (its drop command), then runs
// `read`.
inline LosingRead readWhileLosing(HostProcess& engine, InvokeLog& log, const std::string& lost,
                                  const std::string& setter, const std::function<bool()>& read) {
  const auto ask = [&engine](const std::string& command, const std::string& answer) {
    engine.writeLine(command);
    std::string line;
    EXPECT_TRUE(engine.waitForLine(answer, std::chrono::seconds(10), &line)) << command;
    return line;
  };
  LosingRead outcome;
  ask("drop " + lost, "dropping");
  log.clear();
  log.onEvent = [&](const std::string& event) {
    if (event == "InvokeSucceeded " + setter && outcome.frozenWhileRead.empty())
      outcome.frozenWhileRead = ask("frozen", "frozen");
  };
  outcome.answered = read();
  log.onEvent = nullptr;
  outcome.notApplied = log.named("SettingNotApplied");
  outcome.thawed = eventually([&] { return ask("frozen", "frozen") == "frozen 0"; }, std::chrono::seconds(10));
  return outcome;
}

// The engine frozen while the read ran and thawed after it; the read true,
// or else false naming `notApplied` alone.
inline void expectLosingRead(const LosingRead& read, const char* notApplied) {
  EXPECT_EQ(read.answered, notApplied == nullptr);
  EXPECT_EQ(read.frozenWhileRead, "frozen 1");
  EXPECT_EQ(read.notApplied, notApplied ? std::vector<std::string>{notApplied} : std::vector<std::string>{});
  EXPECT_TRUE(read.thawed);
}

}  // namespace proxytest
