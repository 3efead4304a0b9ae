// Every engine and proxy library lets a process end normally when its caller
// never calls Shutdown: a program that starts one and returns from main,
// with the library still loaded or unloaded, ends with 0, in time, also
// while the engine's threads are at work.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Heralda.h"
#include "HeraldaSender.h"
#include "host_process.h"
#include "koObjectPtr.h"
#include "netns_test.h"
#include "proxy_testing.h"

using namespace proxytest;
using namespace std::chrono_literals;

namespace {

// A sender's status on the default group, its focus display changing with
// every record: a receiver engine there rebuilds its graph all the while,
// reading the plug-in registry as it does.
class ChangingStatus {
 public:
  ChangingStatus() {
    _sender->setMaxTransmissionRate(1'000'000'000);
    _sender->open();
    _thread = std::thread([this] {
      Heralda record;
      while (!_stop) {
        record.focusDisplay = record.focusDisplay == 0 ? 1 : 0;
        _sender->send(record);
        std::this_thread::sleep_for(1ms);
      }
    });
  }
  ~ChangingStatus() {
    _stop = true;
    _thread.join();
    _sender->close();
  }

 private:
  koObjectPtr<HeraldaSender> _sender = new HeraldaSender;
  std::atomic<bool> _stop{false};
  std::thread _thread;
};

TEST(LibrariesWithoutShutdown, TheProcessEndsWithZero) {
  SKIP_OUTSIDE_NETNS();
  ASSERT_TRUE(registerModules());
  const ChangingStatus status;
  const struct {
    const char* library;
    const char* prefix;
    const char* initialize;  // "owner": Initialize takes an owner window
  } rows[] = {
      {VZ_ORRIN, "Orrin", "owner"},       {VZ_PELLAM, "Pellam", "owner"},       {VZ_TESSEL, "Tessel", "none"},
      {VZ_ORRINPROXY, "Orrin", "none"},   {VZ_PELLAMPROXY, "Pellam", "none"},   {VZ_TESSELPROXY, "Tessel", "none"},
  };
  for (const auto& row : rows)
    for (const bool unload : {false, true}) {
      SCOPED_TRACE(std::string(row.library) + (unload ? ", unloaded" : ""));
      std::vector<std::string> arguments = {VZ_CALLER, row.library, row.prefix, row.initialize};
      if (unload) arguments.emplace_back("unload");
      HostProcess caller(0, arguments);
      ASSERT_TRUE(caller.started());
      EXPECT_TRUE(caller.waitForLine("started", 60s));
      EXPECT_EQ(caller.waitForExit(60s), 0) << "134: aborted at exit, 139: crashed, -1: did not end";
    }
}

}  // namespace
