// Pellamproxy against the real skeleton over a receiver engine double on
// another host (the double keeps the settings a settings file carries and
// reports every call it receives): flat calls and their effect on the
// engine, settings files written and read remotely against the one the
// engine side writes itself, an engine that stops answering in the middle
// of a read, a remote quit; and the library alone.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "host_process.h"
#include "netns_test.h"
#include "pellam_flat.h"
#include "pellamproxy_library.h"
#include "proxy_testing.h"

using namespace proxytest;
using namespace std::chrono_literals;

namespace {

class PellamProxyAlone : public ::testing::Test {
 protected:
  void SetUp() override {
    if (hostNames().empty()) GTEST_SKIP() << "needs tools/netns-hosts";
    ASSERT_TRUE(PellamInitialize());
    PellamSetCallbackFunction(&InvokeLog::callback, &log);
  }
  void TearDown() override { PellamShutdown(); }

  InvokeLog log;
};

// No engine answers: reading sends freeze on, stops at the first query and
// sends freeze off; writing leaves the file without a key; the registry is
// this machine's and nothing travels for it.
TEST_F(PellamProxyAlone, WithoutAnEngine) {
  EXPECT_TRUE(PellamIsInitialized());
  const std::string file = scratchDirectory() + "/receiver.ini";
  writeSection(file, "Receiver", {{"PointerGeneralPointer", "Star"}});
  EXPECT_FALSE(PellamReadIniFile(file.c_str()));
  EXPECT_EQ(log.events(),
            (std::vector<std::string>{"InvokeSucceeded freeze", "InvokeFailed getAddress", "InvokeSucceeded freeze"}));
  log.clear();
  const std::string written = scratchDirectory() + "/written.ini";
  EXPECT_FALSE(PellamWriteIniFile(written.c_str()));
  EXPECT_TRUE(readSection(written, "Receiver").empty());
  EXPECT_EQ(log.events(), std::vector<std::string>{"InvokeFailed getAddress"});

  log.clear();
  ASSERT_TRUE(registerModules());
  PellamWriteRegistry("ReceiverRemote", "Language", "xx");
  char value[VZ_FLAT_REGISTRY_VALUE_SIZE] = {};
  PellamReadRegistry("ReceiverRemote", "Language", "ja", value);
  EXPECT_STREQ(value, "xx");
  EXPECT_TRUE(log.events().empty());
  EXPECT_TRUE(PellamShutdown());
  EXPECT_FALSE(PellamIsInitialized());
}

// The engine double on host 1, this proxy on the last host.
class PellamProxy : public ::testing::Test {
 protected:
  void SetUp() override {
    if (hostNames().size() < 2) GTEST_SKIP() << "needs tools/netns-hosts 2";
    ASSERT_TRUE(PellamInitialize());
    waitForRepliesUpTo(*pellamproxy::proxy(), 1000);
    PellamSetCallbackFunction(&InvokeLog::callback, &log);
    engine = std::make_unique<HostProcess>(1, std::vector<std::string>{VZ_PEER});
    ASSERT_TRUE(engine->started());
    ASSERT_TRUE(engine->waitForLine("ready", 30s));
    ASSERT_TRUE(eventually([] { return PellamGetTimeToLive() == 1; }, 30s));
    log.clear();
  }
  void TearDown() override { PellamShutdown(); }

  std::string ask(const std::string& command, const std::string& answer) {
    engine->writeLine(command);
    std::string line;
    EXPECT_TRUE(engine->waitForLine(answer, 10s, &line)) << command;
    return line;
  }
  // The settings file the engine side writes itself.
  Settings engineSettings() {
    const std::string path = scratchDirectory() + "/engine.ini";
    std::remove(path.c_str());
    EXPECT_EQ(ask("write " + path, "written"), "written 1");
    return readSection(path, "Receiver");
  }

  InvokeLog log;
  std::unique_ptr<HostProcess> engine;
};

// Each flat call through the proxy is carried out by the engine under the
// operation's name; its getter answers the new value through the proxy and
// the engine's own settings file holds it.
TEST_F(PellamProxy, FlatCallsReachTheEngine) {
  const unsigned char red[3] = {200, 10, 20};
  const struct {
    const char* operation;
    std::function<void()> call;
    std::function<bool()> check;
    const char* key;
    const char* value;
  } rows[] = {
      {"setGeneralPointer", [] { PellamSetGeneralPointer(5); }, [] { return PellamGetGeneralPointer() == 5; },
       "PointerGeneralPointer", "Star"},
      {"setRaiseOn", [] { PellamSetRaiseOn(true); }, [] { return PellamGetRaiseOn(); }, "PointerRaiseOn", "true"},
      {"setPointerPhrase", [] { PellamSetPointerPhrase(2, "Kestova \xE3\x81\x82"); },
       [] { return std::string(PellamGetPointerPhrase(2)) == "Kestova \xE3\x81\x82"; },
       "PointerDetailRaise1PointerPhrase", "Kestova \xE3\x81\x82"},
      {"setPointerColor", [&] { PellamSetPointerColor(1, red); },
       [] {
         unsigned char rgb[3] = {};
         PellamGetPointerColor(1, rgb);
         return rgb[0] == 200 && rgb[1] == 10 && rgb[2] == 20;
       },
       "PointerDetailLocusPointerColorR", "200"},
      {"addRejectionAddress", [] { PellamAddRejectionAddress("198.18.0.99"); },
       [] { return PellamGetNumRejectionAddress() == 1 && std::string(PellamGetRejectionAddress(0)) == "198.18.0.99"; },
       "RejectionAddress0", "198.18.0.99"},
      {"setPointerSenderPacketSize", [] { PellamSetPointerSenderPacketSize(2048); },
       [] { return PellamGetPointerSenderPacketSize() == 2048; }, "PointerSenderPacketSize", "2048"},
      {"setPointerCoordinate", [] { PellamSetPointerCoordinate(1); }, [] { return PellamGetPointerCoordinate() == 1; },
       "PointerCoordinate", "VideoWindow"},
      // The stub's channel follows the call, and the skeleton's.
      {"setTimeToLive", [] { PellamSetTimeToLive(4); },
       [] { return PellamGetTimeToLive() == 4 && pellamproxy::proxy()->getChannelTimeToLive() == 4; },
       "MulticastTimeToLive", "4"},
      {"setAddress", [] { PellamSetAddress("239.88.0.1"); },
       [] {
         return std::string(PellamGetAddress()) == "239.88.0.1" &&
                pellamproxy::proxy()->getChannelAddress() == "239.88.0.1";
       },
       "MulticastAddress", "239.88.0.1"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.operation);
    log.clear();
    row.call();
    ASSERT_FALSE(log.events().empty());
    EXPECT_EQ(log.events().front(), std::string("InvokeSucceeded ") + row.operation);
    EXPECT_TRUE(engine->waitForLine(std::string("call ") + row.operation, 10s));
    EXPECT_TRUE(eventually(row.check, 10s));
  }
  const Settings saved = engineSettings();
  for (const auto& row : rows) EXPECT_EQ(saved.at(row.key), row.value) << row.key;
}

// A file written through the proxy equals the engine side's own; a file
// read through the proxy leaves the engine with exactly its values (the
// rejected senders replaced), between one freeze on and off.
TEST_F(PellamProxy, SettingsFilesEqualTheEnginesOwn) {
  PellamAddRejectionAddress("198.18.0.20");
  PellamAddRejectionAddress("198.18.0.21");
  const std::string remote = scratchDirectory() + "/remote.ini";
  ASSERT_TRUE(eventually([&] { return PellamGetNumRejectionAddress() == 2; }, 10s));
  ASSERT_TRUE(PellamWriteIniFile(remote.c_str()));
  const Settings written = readSection(remote, "Receiver");
  EXPECT_EQ(written, engineSettings());
  EXPECT_EQ(written.size(), 3u + 1 + 2 + 3 + 5 + 35 + 2);  // two rejected senders

  Settings changed = written;
  changed["MulticastAddress"] = "239.88.0.2";
  changed["MulticastTimeToLive"] = "3";
  changed["NumberOfRejectionAddress"] = "1";
  changed["RejectionAddress0"] = "198.18.0.22";
  changed.erase("RejectionAddress1");
  changed["PointerRaisePointer"] = "DetailPointer";
  changed["PointerDetailGeneralPointerPhrase"] = "read remotely";
  changed["PointerDetailRaise5PointerColorB"] = "7";
  changed["PointerAutomaticSetupOn"] = "true";
  const std::string file = scratchDirectory() + "/changed.ini";
  writeSection(file, "Receiver", changed);
  log.clear();
  ASSERT_TRUE(PellamReadIniFile(file.c_str()));
  EXPECT_EQ(log.events().front(), "InvokeSucceeded freeze");
  EXPECT_EQ(log.events().back(), "InvokeSucceeded freeze");
  for (const std::string& event : log.events())
    EXPECT_FALSE(event.rfind("InvokeFailed", 0) == 0 && event != "InvokeFailed getTimeToLive") << event;
  EXPECT_EQ(pellamproxy::proxy()->getChannelAddress(), "239.88.0.2");
  EXPECT_EQ(engineSettings(), changed);
  EXPECT_EQ(ask("frozen", "frozen"), "frozen 0");
}

// The engine stops answering in the middle of a read: the read stops at the
// first query without reply and says false, sends no setter after it and
// still sends freeze off; the keys after it keep their values.
TEST_F(PellamProxy, AnEngineThatStopsAnsweringMidReadKeepsItsSettings) {
  PellamAddRejectionAddress("198.18.0.30");
  ASSERT_TRUE(eventually([] { return PellamGetNumRejectionAddress() == 1; }, 10s));
  const Settings before = engineSettings();
  const std::string file = scratchDirectory() + "/stop.ini";
  writeSection(file, "Receiver",
               {{"SynchronizeSenderAddressOn", "true"},
                {"NumberOfRejectionAddress", "0"},
                {"PointerGeneralPointer", "Target"},
                {"PointerDetailGeneralPointerPhrase", "never"}});
  waitForRepliesUpTo(*pellamproxy::proxy(), 300);
  log.onEvent = [&](const std::string& event) {
    if (event == "InvokeSucceeded setSynchronizeSenderAddressOn") engine->stop();
  };
  EXPECT_FALSE(PellamReadIniFile(file.c_str()));
  log.onEvent = nullptr;
  engine->resume();
  const std::vector<std::string>& events = log.events();
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events[events.size() - 2], "InvokeFailed getNumRejectionAddress");
  EXPECT_EQ(events.back(), "InvokeSucceeded freeze");
  // What reaches the engine once it goes on: the query it no longer answers
  // in time and freeze off, no setter.
  EXPECT_TRUE(engine->waitForLine("call getNumRejectionAddress", 10s));
  std::string line;
  ASSERT_TRUE(engine->readLine(line, 10s));
  EXPECT_EQ(line, "call freeze");

  Settings expected = before;
  expected["SynchronizeSenderAddressOn"] = "true";
  EXPECT_EQ(engineSettings(), expected);
  EXPECT_EQ(ask("frozen", "frozen"), "frozen 0");
}

// A remote quit reaches the engine, which ends.
TEST_F(PellamProxy, QuitReachesTheEngine) {
  PellamQuit();
  EXPECT_EQ(log.events(), std::vector<std::string>{"InvokeSucceeded quit"});
  EXPECT_TRUE(engine->waitForLine("quit", 10s));
  EXPECT_EQ(engine->waitForExit(10s), 0);
}

}  // namespace
