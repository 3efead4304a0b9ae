// Pellamproxy against the receiver engine run by a small host program on
// another host: flat calls and their effect on the engine, settings files
// written and read remotely against the engine's own, an engine that stops
// answering in the middle of a read, a remote quit; the exact calls that
// reach an engine then, seen by a double behind the real skeleton; and the
// library alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "host_process.h"
#include "losing_read.h"
#include "netns_test.h"
#include "pellam_flat.h"
#include "pellamproxy_library.h"
#include "proxy_testing.h"
#include "settings_link.h"
#include "settings_load.h"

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

// No engine answers: reading sends freeze on, asks the first query at every
// attempt, stops there and sends freeze off; writing leaves the file without
// a key; the registry is this machine's and nothing travels for it.
TEST_F(PellamProxyAlone, WithoutAnEngine) {
  EXPECT_TRUE(PellamIsInitialized());
  const std::string file = scratchDirectory() + "/receiver.ini";
  writeSection(file, "Receiver", {{"PointerGeneralPointer", "Star"}});
  EXPECT_FALSE(PellamReadIniFile(file.c_str()));
  EXPECT_EQ(log.events(), unansweredRead("getAddress"));
  log.clear();
  const std::string written = scratchDirectory() + "/unanswered.ini";  // not a file other tests write
  EXPECT_FALSE(PellamWriteIniFile(written.c_str()));
  EXPECT_FALSE(std::filesystem::exists(written));
  EXPECT_EQ(log.events(), std::vector<std::string>(proxies::kLoadQueryAttempts, "InvokeFailed getAddress"));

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

// An engine's program on host 1, this proxy on the last host.
class PellamProxy : public ::testing::Test {
 protected:
  void SetUp() override {
    if (hostNames().size() < 2) GTEST_SKIP() << "needs tools/netns-hosts 2";
    ASSERT_TRUE(registerModules());
    ASSERT_TRUE(PellamInitialize());
    waitForRepliesUpTo(*pellamproxy::proxy(), 1000);
    PellamSetCallbackFunction(&InvokeLog::callback, &log);
  }
  void TearDown() override { PellamShutdown(); }

  // Starts the program and waits until its engine answers through the proxy.
  void startEngine(const char* program = VZ_PEER) {
    engine = std::make_unique<HostProcess>(1, std::vector<std::string>{program});
    ASSERT_TRUE(engine->started());
    ASSERT_TRUE(engine->waitForLine("ready", 30s));
    ASSERT_TRUE(eventually([] { return std::string(PellamGetAddress()) == "234.5.6.7"; }, 30s));
    log.clear();
  }
  std::string ask(const std::string& command, const std::string& answer) {
    engine->writeLine(command);
    std::string line;
    EXPECT_TRUE(engine->waitForLine(answer, 10s, &line)) << command;
    return line;
  }
  // The settings file the engine writes itself.
  Settings engineSettings() {
    const std::string path = scratchDirectory() + "/engine.ini";
    std::remove(path.c_str());
    EXPECT_EQ(ask("write " + path, "written"), "written 1");
    return readSection(path, "Receiver");
  }

  InvokeLog log;
  std::unique_ptr<HostProcess> engine;
};

// Each flat call through the proxy reaches the engine: its getter answers
// the new value through the proxy, each call is reported under its
// operation's name, and the engine's own settings file holds the value.
TEST_F(PellamProxy, FlatCallsReachTheEngine) {
  startEngine();
  EXPECT_STREQ(PellamGetPointerPhrase(2), "Kestova");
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
      {"setPointerPhrase", [] { PellamSetPointerPhrase(2, "from afar \xE3\x81\x82"); },
       [] { return std::string(PellamGetPointerPhrase(2)) == "from afar \xE3\x81\x82"; },
       "PointerDetailRaise1PointerPhrase", "from afar \xE3\x81\x82"},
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
    EXPECT_TRUE(eventually(row.check, 10s));
  }
  const Settings saved = engineSettings();
  for (const auto& row : rows) EXPECT_EQ(saved.at(row.key), row.value) << row.key;
}

// A file written through the proxy equals the engine's own; a file read
// through the proxy leaves the engine with exactly its values (the rejected
// senders replaced).
TEST_F(PellamProxy, SettingsFilesEqualTheEnginesOwn) {
  startEngine();
  PellamAddRejectionAddress("198.18.0.20");
  PellamAddRejectionAddress("198.18.0.21");
  ASSERT_TRUE(eventually([&] { return PellamGetNumRejectionAddress() == 2; }, 10s));
  const std::string remote = scratchDirectory() + "/remote.ini";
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
  changed["SynchronizeSenderAddressOn"] = "true";
  const std::string file = scratchDirectory() + "/changed.ini";
  writeSection(file, "Receiver", changed);
  log.clear();
  ASSERT_TRUE(PellamReadIniFile(file.c_str()));
  EXPECT_EQ(log.events().front(), "InvokeSucceeded freeze");
  EXPECT_EQ(log.events().back(), "InvokeSucceeded freeze");
  // Only the probes that wait for the skeleton on its new group or time to
  // live may have gone unanswered.
  for (const std::string& event : log.events())
    EXPECT_FALSE(event.rfind("InvokeFailed", 0) == 0 && event != "InvokeFailed getTimeToLive") << event;
  EXPECT_EQ(pellamproxy::proxy()->getChannelAddress(), "239.88.0.2");
  EXPECT_EQ(engineSettings(), changed);
}

// Keys without a value read through the proxy as the engine reads them: the
// count lists no rejected sender, a colour's component is 0, a rate that is
// no number is not used; what is not used is named and the read answers
// false.
TEST_F(PellamProxy, KeysWithoutAValueReadAsTheEnginesOwnReader) {
  startEngine();
  PellamAddRejectionAddress("198.18.0.20");
  ASSERT_TRUE(eventually([&] { return PellamGetNumRejectionAddress() == 1; }, 10s));
  const Settings before = engineSettings();
  const std::string file = scratchDirectory() + "/empty.ini";
  writeSection(file, "Receiver",
               {{"NumberOfRejectionAddress", ""}, {"PointerDetailLocusPointerColorG", ""},
                {"PointerSenderMaxTransmissionRate", ""}, {"PointerSenderPacketSize", "-2048"}});
  log.clear();
  EXPECT_FALSE(PellamReadIniFile(file.c_str()));
  EXPECT_EQ(log.named("SettingNotApplied"),
            (std::vector<std::string>{"PointerSenderMaxTransmissionRate", "PointerSenderPacketSize"}));
  Settings expected = without(before, {"RejectionAddress0"});
  expected["NumberOfRejectionAddress"] = "0";
  expected["PointerDetailLocusPointerColorG"] = "0";
  EXPECT_EQ(engineSettings(), expected);
}

// One reply lost on the way (the engine carried the query out): the query is
// asked again and the settings file is written or read as if nothing was lost.
TEST_F(PellamProxy, SettingsFilesSurviveOneLostReply) {
  startEngine(VZ_DOUBLE);
  const std::string file = scratchDirectory() + "/lost.ini";
  writeSection(file, "Receiver", {{"PointerGeneralPointer", "Target"}, {"PointerRaiseOn", "true"}});
  struct Case {
    bool write;
    const char* lost;
  };
  for (const Case& c : {Case{true, "getRaiseOn"}, Case{false, "getGeneralPointer"}, Case{false, "getAddress"}}) {
    SCOPED_TRACE(c.lost);
    waitForRepliesUpTo(*pellamproxy::proxy(), 300);
    log.clear();
    ask(std::string("lose ") + c.lost, "losing");
    const std::string written = scratchDirectory() + "/written.ini";
    EXPECT_TRUE(c.write ? PellamWriteIniFile(written.c_str()) : PellamReadIniFile(file.c_str()));
    const std::vector<std::string> events = log.events();
    const std::string failed = std::string("InvokeFailed ") + c.lost;
    EXPECT_EQ(std::count(events.begin(), events.end(), failed), 1);
    const auto at = std::find(events.begin(), events.end(), failed);
    ASSERT_NE(at, events.end());
    ASSERT_NE(at + 1, events.end());
    EXPECT_EQ(*(at + 1), std::string("InvokeSucceeded ") + c.lost);
  }
  EXPECT_EQ(PellamGetGeneralPointer(), 4);  // "Target"
  EXPECT_TRUE(PellamGetRaiseOn());
}

// The engine stops answering in the middle of a read (its program stands
// still): the read says false, and once the engine goes on only the keys
// read before it stopped have changed.
TEST_F(PellamProxy, AnEngineThatStopsAnsweringMidReadKeepsItsSettings) {
  startEngine();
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
  const std::vector<std::string> events = log.events();
  const std::vector<std::string> end = unansweredEnd("getSynchronizeSenderAddressOn");
  ASSERT_GE(events.size(), end.size());
  EXPECT_EQ(std::vector<std::string>(events.end() - static_cast<std::ptrdiff_t>(end.size()), events.end()), end);

  // Setters go without an answer: the last one may still wait in the engine's
  // socket when it resumes. A query answered after it shows it carried out.
  engine->resume();
  waitForRepliesUpTo(*pellamproxy::proxy(), 1000);
  ASSERT_TRUE(eventually([] { return std::string(PellamGetAddress()) == "234.5.6.7"; }, 10s));
  Settings expected = before;
  expected["SynchronizeSenderAddressOn"] = "true";
  EXPECT_EQ(engineSettings(), expected);
}

// The calls that stop or start the engine's graph or wait for it, its
// pointer sender at the lowest rate: the query sent right after each is
// answered (they run beside the engine's channel), and each takes effect.
TEST_F(PellamProxy, QueriesAreAnsweredWhileTheGraphChanges) {
  startEngine();
  PellamSetPointerSenderMaxTransmissionRate(1024);
  PellamSetPointerSenderTransmissionCount(16);
  const struct {
    const char* operation;
    std::function<void()> call;
    std::function<bool()> holds;
  } rows[] = {
      {"setStart", [] { PellamSetStart(false); }, [] { return !PellamGetStart(); }},
      {"computeVideoWindow", [] { PellamComputeVideoWindow(); }, [] { return true; }},
      {"setStart", [] { PellamSetStart(true); }, [] { return PellamGetStart(); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.operation);
    log.clear();
    row.call();
    PellamGetValid();
    EXPECT_EQ(log.events(), (std::vector<std::string>{std::string("InvokeSucceeded ") + row.operation,
                                                      "InvokeSucceeded getValid"}));
    EXPECT_TRUE(eventually(row.holds, 10s));
  }
}

// A phrase with a line break, sent as a remote call, is refused: the phrase
// held stays, and the settings files written through the proxy and by the
// engine itself hold every key as before.
TEST_F(PellamProxy, APhraseWithALineBreakIsRefusedAndEverySaveHoldsEveryKey) {
  startEngine();
  PellamSetPointerPhrase(2, "one line");
  ASSERT_TRUE(eventually([] { return std::string(PellamGetPointerPhrase(2)) == "one line"; }, 10s));
  const Settings before = engineSettings();
  EXPECT_EQ(before.at("PointerDetailRaise1PointerPhrase"), "one line");
  for (const char* broken : {"two\nlines", "one\rline", "ends\r\n"}) {
    PellamSetPointerPhrase(2, broken);
    EXPECT_STREQ(PellamGetPointerPhrase(2), "one line") << broken;
  }
  const std::string written = scratchDirectory() + "/phrase.ini";
  EXPECT_TRUE(PellamWriteIniFile(written.c_str()));
  EXPECT_EQ(readSection(written, "Receiver"), before);
  EXPECT_EQ(engineSettings(), before);
}

// A remote quit only sets the engine's quit flag; its program sees it and ends.
TEST_F(PellamProxy, QuitEndsTheEnginesProgram) {
  startEngine();
  PellamQuit();
  EXPECT_EQ(log.events(), std::vector<std::string>{"InvokeSucceeded quit"});
  EXPECT_TRUE(engine->waitForLine("quit", 10s));
  EXPECT_EQ(engine->waitForExit(15s), 0);
}

// The calls that reach an engine that stops answering in the middle of a
// read, as a double behind the real skeleton sees them: no setter after the
// query that went unanswered (the setter's read-back, asked at every
// attempt), and freeze off; the engine is not left frozen.
TEST_F(PellamProxy, AnEngineThatStopsAnsweringMidReadGetsFreezeOffAndNoSetter) {
  startEngine(VZ_DOUBLE);
  const std::string file = scratchDirectory() + "/stop.ini";
  writeSection(file, "Receiver", {{"SynchronizeSenderAddressOn", "true"}, {"PointerGeneralPointer", "Target"}});
  waitForRepliesUpTo(*pellamproxy::proxy(), 300);
  log.onEvent = [&](const std::string& event) {
    if (event == "InvokeSucceeded setSynchronizeSenderAddressOn") engine->stop();
  };
  EXPECT_FALSE(PellamReadIniFile(file.c_str()));
  log.onEvent = nullptr;
  engine->resume();
  EXPECT_TRUE(engine->waitForLine("call setSynchronizeSenderAddressOn", 10s));
  std::string line;
  for (int attempt = 0; attempt < proxies::kLoadQueryAttempts; ++attempt) {
    ASSERT_TRUE(engine->readLine(line, 10s));
    EXPECT_EQ(line, "call getSynchronizeSenderAddressOn");
  }
  for (int copy = 0; copy < proxies::kThawCopies; ++copy) {
    ASSERT_TRUE(engine->readLine(line, 10s));
    EXPECT_EQ(line, "call freeze");
  }
  EXPECT_EQ(ask("frozen", "frozen"), "frozen 0");
}

// Calls lost on the way to a double of the engine (it drops them as a
// network would): a read sends freeze on and off in enough copies that one
// of each arrives, sends a value again until the engine holds it (the
// rejected senders and a slot's parts too), and names one the engine never
// takes (then answers false); the engine is frozen while the values arrive
// and never left so.
TEST_F(PellamProxy, ReadsSendLostCallsAgainOrNameTheValue) {
  startEngine(VZ_DOUBLE);
  const std::vector<Loss> cases = withFreezeLosses({
      {"setGeneralPointer 2"},
      {"addRejectionAddress 1"},
      {"setPointerPhrase 3"},
      {"setPointerColor 1"},
      {"setTimeToLive 1"},
      {"setGeneralPointer 99", "PointerGeneralPointer"},
  });
  const char* const kShapes[] = {"Standard", "Arrow", "Circle", "Rectangle", "Target", "Star"};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lost);
    ++n;
    const int shape = n % 6;
    const std::string rejected = "198.18.0." + std::to_string(100 + n);
    const std::string phrase = "load " + std::to_string(n);
    const std::string file = scratchDirectory() + "/losing.ini";
    writeSection(file, "Receiver",
                 {{"MulticastTimeToLive", std::to_string(1 + n)},
                  {"NumberOfRejectionAddress", "1"},
                  {"RejectionAddress0", rejected},
                  {"PointerGeneralPointer", kShapes[shape]},
                  {"PointerDetailGeneralPointerPhrase", phrase},
                  {"PointerDetailGeneralPointerColorG", std::to_string(n)}});
    const LosingRead read =
        readWhileLosing(*engine, log, c.lost, "setRaiseOn", [&] { return PellamReadIniFile(file.c_str()); });
    expectLosingRead(read, c.notApplied);
    EXPECT_EQ(PellamGetTimeToLive(), 1u + n);
    EXPECT_EQ(PellamGetNumRejectionAddress(), 1u);
    EXPECT_STREQ(PellamGetRejectionAddress(0), rejected.c_str());
    EXPECT_STREQ(PellamGetPointerPhrase(0), phrase.c_str());
    unsigned char rgb[3] = {};
    PellamGetPointerColor(0, rgb);
    EXPECT_EQ(rgb[1], n);
    if (!c.notApplied) {
      EXPECT_EQ(PellamGetGeneralPointer(), shape);
    }
  }
}

// A long list of rejected senders read over calls lost on the way: the
// read answers true with exactly the file's list, and sends again only the
// calls that were lost (an address of the list sent once more per lost add,
// an unwanted one removed once more per lost removal); an address the engine
// never takes is named. Each file replaces the previous one's list.
TEST_F(PellamProxy, LongRejectionListsSendAgainOnlyWhatWasLost) {
  startEngine(VZ_DOUBLE);
  constexpr int kAddresses = 40;
  const struct {
    const char* lost;
    int removalsAgain;
    int addsAgain;
    const char* notApplied;
  } cases[] = {
      {"nothing 0", 0, 0, nullptr},
      {"addRejectionAddress=11 3", 0, 3, nullptr},  // three in the middle of the list: 198.18.n.10 to 12
      {"removeRejectionAddress=20 1", 1, 0, nullptr},
      {"addRejectionAddress=11 1", 0, 1, nullptr},
      {"addRejectionAddress 1000", -1, -1, "RejectionAddress0"},
  };
  auto sent = [&](const std::string& operation) {
    const std::vector<std::string> events = log.events();
    return static_cast<int>(std::count(events.begin(), events.end(), "InvokeSucceeded " + operation));
  };
  std::multiset<std::string> held;
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lost);
    ++n;
    Settings settings = {{"NumberOfRejectionAddress", std::to_string(kAddresses)}};
    std::multiset<std::string> wanted;
    for (int i = 0; i < kAddresses; ++i) {
      const std::string address = "198.18." + std::to_string(n) + "." + std::to_string(i);
      settings["RejectionAddress" + std::to_string(i)] = address;
      wanted.insert(address);
    }
    const std::string file = scratchDirectory() + "/rejections.ini";
    writeSection(file, "Receiver", settings);
    const LosingRead read =
        readWhileLosing(*engine, log, c.lost, "setRaiseOn", [&] { return PellamReadIniFile(file.c_str()); });
    expectLosingRead(read, c.notApplied);
    std::multiset<std::string> now;
    for (unsigned i = 0; i < PellamGetNumRejectionAddress(); ++i) now.insert(PellamGetRejectionAddress(i));
    if (c.notApplied) {
      EXPECT_TRUE(now.empty());  // the previous list went all the same
      continue;
    }
    EXPECT_EQ(now, wanted);
    EXPECT_EQ(sent("removeRejectionAddress"), static_cast<int>(held.size()) + c.removalsAgain);
    EXPECT_EQ(sent("addRejectionAddress"), kAddresses + c.addsAgain);
    held = now;
  }
  ask("drop nothing 0", "dropping");
}

}  // namespace
