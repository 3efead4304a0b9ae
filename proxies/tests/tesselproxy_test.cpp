// Tesselproxy against the multi-stream engine run by a small host program on
// another host: queued adds and removes that only the engine's host carries
// out, removals by index as a script asks for them, flat calls and their
// effect on the engine, the proxy's own channel
// followed by the engine's skeleton, settings files written and read
// remotely against the engine's own, the engine answering while its host
// shows a box, an engine that does not answer, a remote quit; and the
// library alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "host_process.h"
#include "netns_test.h"
#include "proxy_testing.h"
#include "settings_load.h"
#include "tessel_flat.h"
#include "tesselproxy_library.h"

using namespace proxytest;
using namespace std::chrono_literals;

namespace {

class TesselProxyAlone : public ::testing::Test {
 protected:
  void SetUp() override {
    if (hostNames().empty()) GTEST_SKIP() << "needs tools/netns-hosts";
    ASSERT_TRUE(TesselInitialize());
    TesselSetUICallbackFunction(&InvokeLog::callback, &log);
  }
  void TearDown() override { TesselShutdown(); }

  InvokeLog log;
};

// No engine answers: queries and requests fail and say so; the switches
// count as sent.
TEST_F(TesselProxyAlone, RequestsAndQueriesFailWithoutAnEngine) {
  EXPECT_EQ(TesselGetNumMediaReceiver(), 0);
  EXPECT_FALSE(TesselAddMediaReceiver("239.1.2.3"));
  EXPECT_FALSE(TesselRemoveMediaReceiver(0));
  EXPECT_STREQ(TesselGetMediaReceiverAddress(0), "");
  TesselSetVideoWindowMinimize(true);
  TesselQuit();
  EXPECT_EQ(log.events(), (std::vector<std::string>{"InvokeFailed getNumMediaReceiver",
                                                    "InvokeFailed _requestAddMediaReceiver",
                                                    "InvokeFailed _requestRemoveMediaReceiver",
                                                    "InvokeFailed getMediaReceiverAddress",
                                                    "InvokeSucceeded setVideoWindowMinimize",
                                                    "InvokeSucceeded quit"}));
}

// The channel's address and time to live are the proxy's own: set with a
// pseudo-operation the engine's skeleton follows, read without asking
// anybody. A value that is no multicast group or no time to live moves
// nothing. A move no engine answers is told as failed: the channel stays
// moved. New group addresses are drawn here.
TEST_F(TesselProxyAlone, ChannelAndNewAddressesAreAnsweredHere) {
  EXPECT_STREQ(TesselGetAddress(), "234.5.6.7");
  EXPECT_EQ(TesselGetTimeToLive(), 1u);
  const struct {
    const char* address;
    unsigned long timeToLive;
    const char* group;  // the channel's afterwards
    unsigned long ttl;
    bool moved;
  } rows[] = {
      {"239.1.2.3", 4, "239.1.2.3", 4, true},
      {"ff15::9", 255, "ff15::9", 255, true},
      {"198.18.0.11", 0, "ff15::9", 255, false},  // a host, no group; no time to live
      {"not an address", 256, "ff15::9", 255, false},
      {"", 7, "ff15::9", 7, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.address);
    log.clear();
    TesselSetAddress(row.address);
    TesselSetTimeToLive(row.timeToLive);
    EXPECT_STREQ(TesselGetAddress(), row.group);
    EXPECT_EQ(TesselGetTimeToLive(), row.ttl);
    const std::vector<std::string> events = log.events();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front(), "InvokeSucceeded _property_Address");
    EXPECT_EQ(events.back(), "InvokeSucceeded _property_TimeToLive");
    EXPECT_EQ(std::count(events.begin(), events.end(), "InvokeFailed _property_Address"), row.moved ? 1 : 0);
    if (!row.moved) {
      EXPECT_EQ(events.size(), 2u);
    }
    EXPECT_STREQ(log.data().front(), "_property_Address");  // outlives the call it reported
  }
  log.clear();
  const std::string v4 = TesselCreateIPv4Address();
  EXPECT_TRUE(isMulticastGroup(v4.c_str())) << v4;
  EXPECT_EQ(std::string(TesselCreateIPv6Address()).rfind("ff", 0), 0u);
  EXPECT_TRUE(log.events().empty());
}

// Reading a settings file when the engine does not answer the count queues
// nothing at all (no add requests on top of streams that stay); writing
// makes no file.
TEST_F(TesselProxyAlone, SettingsFilesQueueNothingWithoutAnEngine) {
  const std::string file = scratchDirectory() + "/streams.ini";
  writeSection(file, "MultiReceiver", {{"NumberOfMediaReceiver", "2"}, {"MediaReceiver0Address", "239.1.1.1"}});
  EXPECT_FALSE(TesselReadIniFile(file.c_str()));
  EXPECT_EQ(log.events(), std::vector<std::string>(proxies::kLoadQueryAttempts, "InvokeFailed getNumMediaReceiver"));
  log.clear();
  const std::string written = scratchDirectory() + "/written.ini";
  EXPECT_FALSE(TesselWriteIniFile(written.c_str()));
  EXPECT_FALSE(std::filesystem::exists(written));
  log.clear();
  EXPECT_FALSE(TesselReadIniFile((scratchDirectory() + "/missing.ini").c_str()));
  EXPECT_FALSE(TesselReadIniFile(""));
  EXPECT_FALSE(TesselWriteIniFile(""));
  EXPECT_TRUE(log.events().empty());
}

// The engine's host on host 1, this proxy on the last host.
class TesselProxy : public ::testing::Test {
 protected:
  void SetUp() override {
    if (hostNames().size() < 2) GTEST_SKIP() << "needs tools/netns-hosts 2";
    ASSERT_TRUE(registerModules());
    ASSERT_TRUE(TesselInitialize());
    waitForRepliesUpTo(*tesselproxy::proxy(), 1000);
    TesselSetUICallbackFunction(&InvokeLog::callback, &log);
    host = std::make_unique<HostProcess>(1, std::vector<std::string>{VZ_PEER});
    ASSERT_TRUE(host->started());
    ASSERT_TRUE(host->waitForLine("ready", 30s));
    ASSERT_TRUE(eventually([] { return TesselGetNumMediaReceiver() == 0 && TesselGetVideoWindowMinimize() == false; }, 30s));
    log.clear();
  }
  void TearDown() override { TesselShutdown(); }

  // What the host printed for a command.
  std::string ask(const std::string& command, const std::string& answer) {
    host->writeLine(command);
    std::string line;
    EXPECT_TRUE(host->waitForLine(answer, 10s, &line)) << command;
    return line;
  }
  // Adds streams through the proxy and waits until the host carried them out.
  void addStreams(const std::vector<std::string>& groups) {
    for (const std::string& group : groups) {
      ASSERT_TRUE(TesselAddMediaReceiver(group.c_str()));
      ASSERT_TRUE(host->waitForLine("added " + group + " 1", 10s));
    }
  }

  // The requests the log shows, in order.
  std::vector<std::string> requests() const {
    std::vector<std::string> sent;
    for (const std::string& event : log.events())
      if (event.rfind("InvokeSucceeded _request", 0) == 0) sent.push_back(event.substr(event.find(' ') + 1));
    return sent;
  }

  // Whether the log shows a request whose reply was lost: the load may have
  // sent it again.
  bool requestUnanswered() const {
    const std::vector<std::string> failed = log.named("InvokeFailed");
    return std::any_of(failed.begin(), failed.end(), [](const std::string& call) { return call.rfind("_request", 0) == 0; });
  }
  // The host's list after a load of `groups`: in their order, or, where the
  // reply of a request was lost (too late on a busy machine), each once in
  // any order.
  void expectLoaded(const std::vector<std::string>& groups) {
    const std::string line = ask("list", "list");
    std::string inOrder = "list " + std::to_string(groups.size());
    for (const std::string& group : groups) inOrder += " " + group;
    if (!requestUnanswered()) {
      EXPECT_EQ(line, inOrder);
      return;
    }
    std::istringstream words(line);
    std::string word;
    std::multiset<std::string> listed;
    for (words >> word >> word; words >> word;) listed.insert(word);
    EXPECT_EQ(listed, std::multiset<std::string>(groups.begin(), groups.end())) << line;
  }

  InvokeLog log;
  std::unique_ptr<HostProcess> host;
};

// An add or remove through the proxy is true once the request is queued; the
// list changes only when the engine's host carries it out, removals first.
// A removal of an index that names no stream is refused. (It was queued and
// failed once carried out.)
TEST_F(TesselProxy, AddAndRemoveAreQueuedForTheEnginesHost) {
  ask("hold", "holding");
  EXPECT_TRUE(TesselAddMediaReceiver("239.1.0.1"));
  EXPECT_TRUE(TesselAddMediaReceiver("239.1.0.2"));
  EXPECT_FALSE(TesselRemoveMediaReceiver(7));
  EXPECT_EQ(TesselGetNumMediaReceiver(), 0);
  EXPECT_EQ(log.events(), (std::vector<std::string>{"InvokeSucceeded _requestAddMediaReceiver",
                                                    "InvokeSucceeded _requestAddMediaReceiver",
                                                    "InvokeSucceeded _requestRemoveMediaReceiver",
                                                    "InvokeSucceeded getNumMediaReceiver"}));
  ask("go", "going");
  EXPECT_TRUE(host->waitForLine("added 239.1.0.1 1", 10s));
  EXPECT_TRUE(host->waitForLine("added 239.1.0.2 1", 10s));
  EXPECT_EQ(TesselGetNumMediaReceiver(), 2);
  EXPECT_STREQ(TesselGetMediaReceiverAddress(1), "239.1.0.2");

  EXPECT_TRUE(TesselRemoveMediaReceiver(0));
  EXPECT_TRUE(host->waitForLine("removed 0 1", 10s));
  EXPECT_EQ(TesselGetNumMediaReceiver(), 1);
  EXPECT_STREQ(TesselGetMediaReceiverAddress(0), "239.1.0.2");
}

// A script's removals by index through the proxy, each reply awaited: after
// it read addresses it takes the streams it read (as its own removals moved
// them down), else the stream at the index as the list stands once the
// removals before are carried out; true only where it takes a stream. The
// host carries the requests out at each tick step. (The list read once and
// index 0 removed four times removed one stream; the stream added where one
// was removed, and the third after the first, were not taken.)
TEST_F(TesselProxy, RemovalsByIndexTakeTheStreamsTheScriptSawElseThoseTheIndexNames) {
  enum Kind { Count, Address, Remove, Add, Tick };
  const struct {
    const char* name;
    int streams;  // groups 1 to streams
    std::vector<std::pair<Kind, int>> steps;
    std::string left;  // the host's list after a last tick
  } cases[] = {
      {"the list read once, index 0 removed four times", 4,
       {{Count, 0}, {Address, 0}, {Address, 1}, {Address, 2}, {Address, 3}, {Remove, 0}, {Remove, 0}, {Tick, 0},
        {Remove, 0}, {Remove, 0}},
       "list 0"},
      {"index 2 asked and removed, a stream added there, index 2 removed", 3,
       {{Address, 2}, {Remove, 2}, {Tick, 0}, {Add, 4}, {Tick, 0}, {Remove, 2}},
       "list 2 239.1.2.1 239.1.2.2"},
      {"index 1 asked, index 0 asked and removed, index 1 removed", 3,
       {{Address, 1}, {Address, 0}, {Remove, 0}, {Remove, 1}},
       "list 1 239.1.2.2"},
  };
  const auto group = [](int n) { return "239.1.2." + std::to_string(n); };
  const auto tick = [this] {
    ask("go", "going");
    ask("hold", "holding");  // the host carried its queues out in between
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> groups;
    for (int n = 1; n <= c.streams; ++n) groups.push_back(group(n));
    addStreams(groups);
    ask("hold", "holding");
    for (const auto& [kind, n] : c.steps) {
      switch (kind) {
        case Count:
          EXPECT_EQ(TesselGetNumMediaReceiver(), c.streams);
          break;
        case Address:
          EXPECT_STREQ(TesselGetMediaReceiverAddress(n), group(n + 1).c_str());
          break;
        case Remove:
          EXPECT_TRUE(TesselRemoveMediaReceiver(n)) << n;
          break;
        case Add:
          EXPECT_TRUE(TesselAddMediaReceiver(group(n).c_str()));
          break;
        case Tick:
          tick();
          break;
      }
    }
    tick();
    EXPECT_EQ(ask("list", "list"), c.left);
    EXPECT_TRUE(log.named("InvokeFailed").empty());
    ask("go", "going");
    while (TesselGetNumMediaReceiver() > 0) {
      ASSERT_TRUE(TesselRemoveMediaReceiver(0));
      ASSERT_TRUE(host->waitForLine("removed 0 1", 10s));
    }
  }
}

// The other entries reach the engine as remote calls of the operation of
// the same name: the switches without waiting, the queries with their
// answers; a bad index answers the failure values.
TEST_F(TesselProxy, FlatCallsReachTheEngine) {
  addStreams({"239.1.0.3"});
  log.clear();
  TesselSetVideoWindowMinimize(true);
  EXPECT_TRUE(eventually([] { return TesselGetVideoWindowMinimize(); }, 10s));
  TesselSetVideoWindowMinimize(false);
  EXPECT_TRUE(eventually([] { return !TesselGetVideoWindowMinimize(); }, 10s));
  EXPECT_EQ(log.events().front(), "InvokeSucceeded setVideoWindowMinimize");
  EXPECT_STREQ(TesselGetMediaReceiverAddress(0), "239.1.0.3");
  EXPECT_TRUE(TesselGetMediaReceiverSocketOpen(0));
  EXPECT_EQ(TesselGetMediaReceiverNumDropPackets(0), 0);

  log.clear();
  TesselSetMediaReceiverVideoSize(0, 200, 150);
  TesselSetMediaReceiverVideoPosition(0, 5, 6);
  EXPECT_STREQ(TesselGetMediaReceiverAddress(5), "");
  EXPECT_FALSE(TesselGetMediaReceiverValid(-1));
  int x = 11, y = 12;
  TesselGetMediaReceiverVideoPosition(5, &x, &y);
  // The engine leaves a bad index's outputs alone; the reply carries the
  // skeleton's zeros.
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(log.events(), (std::vector<std::string>{"InvokeSucceeded setMediaReceiverVideoSize",
                                                    "InvokeSucceeded setMediaReceiverVideoPosition",
                                                    "InvokeSucceeded getMediaReceiverAddress",
                                                    "InvokeSucceeded getMediaReceiverValid",
                                                    "InvokeSucceeded getMediaReceiverVideoPosition"}));
}

// The engine's host adds a stream whose filters are missing, and the box
// about it waits for its user: the engine answers the proxy meanwhile.
TEST_F(TesselProxy, TheEngineAnswersWhileItsHostShowsABox) {
  addStreams({"239.1.0.5"});
  host->writeLine("box 239.1.0.6");
  ASSERT_TRUE(host->waitForLine("box shown", 30s));
  log.clear();
  EXPECT_EQ(TesselGetNumMediaReceiver(), 1);
  EXPECT_STREQ(TesselGetMediaReceiverAddress(0), "239.1.0.5");
  EXPECT_TRUE(TesselGetMediaReceiverSocketOpen(0));
  EXPECT_TRUE(TesselAddMediaReceiver("239.1.0.7"));
  EXPECT_EQ(log.events(), (std::vector<std::string>{"InvokeSucceeded getNumMediaReceiver",
                                                    "InvokeSucceeded getMediaReceiverAddress",
                                                    "InvokeSucceeded getMediaReceiverSocketOpen",
                                                    "InvokeSucceeded _requestAddMediaReceiver"}));
  host->writeLine("answer");
  EXPECT_TRUE(host->waitForLine("box added 239.1.0.6 0", 30s));
  EXPECT_TRUE(host->waitForLine("added 239.1.0.7 1", 10s));
}

// The proxy moves its channel and the engine's skeleton follows: the engine
// answers on the new group and time to live, which the proxy knows without
// asking (the move asks the engine there once). The moves reach the skeleton
// one-way, one after the other: the host shows them once its channel thread
// has carried out both.
TEST_F(TesselProxy, TheSkeletonFollowsTheProxysChannel) {
  TesselSetAddress("239.1.0.99");
  TesselSetTimeToLive(3);
  EXPECT_STREQ(TesselGetAddress(), "239.1.0.99");
  EXPECT_EQ(TesselGetTimeToLive(), 3u);
  const std::vector<std::string> events = log.events();
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front(), "InvokeSucceeded _property_Address");
  EXPECT_EQ(events.end()[-2], "InvokeSucceeded getVideoWindowMinimize");
  EXPECT_EQ(events.back(), "InvokeSucceeded _property_TimeToLive");
  // A probe may come before the skeleton moved.
  for (const std::string& failed : log.named("InvokeFailed")) EXPECT_EQ(failed, "getVideoWindowMinimize");
  EXPECT_TRUE(eventually([&] { return ask("channel", "channel ") == "channel 239.1.0.99 3"; }, 10s));
  EXPECT_TRUE(eventually([] { return TesselAddMediaReceiver("239.1.0.4"); }, 10s));
  EXPECT_TRUE(host->waitForLine("added 239.1.0.4 1", 10s));
}

// A file written through the proxy equals the one the engine writes itself;
// reading one queues a removal per stream the engine shows (none of them the
// file's first), then an add per stored address, and answers once the host
// carried them out.
TEST_F(TesselProxy, SettingsFilesEqualTheEnginesOwn) {
  addStreams({"239.1.0.5", "239.1.0.6", "239.1.0.7"});
  const std::string remote = scratchDirectory() + "/remote.ini";
  const std::string local = scratchDirectory() + "/local.ini";
  ASSERT_TRUE(TesselWriteIniFile(remote.c_str()));
  EXPECT_EQ(ask("write " + local, "written"), "written 1");
  EXPECT_EQ(readSection(remote, "MultiReceiver"), readSection(local, "MultiReceiver"));
  EXPECT_EQ(readSection(remote, "MultiReceiver").at("MediaReceiver2Address"), "239.1.0.7");

  const std::string file = scratchDirectory() + "/two.ini";
  writeSection(file, "MultiReceiver", {{"NumberOfMediaReceiver", "2"}, {"MediaReceiver0Address", "239.1.0.8"}});
  log.clear();
  ASSERT_TRUE(TesselReadIniFile(file.c_str()));
  EXPECT_EQ(requests(), (std::vector<std::string>{"_requestRemoveMediaReceiver", "_requestRemoveMediaReceiver",
                                                  "_requestRemoveMediaReceiver", "_requestAddMediaReceiver",
                                                  "_requestAddMediaReceiver"}));
  EXPECT_EQ(ask("list", "list"), "list 2 239.1.0.8 234.5.6.7");  // the missing address key's default
}

// A count without a value lists no stream, and an address that is no
// multicast group is left out: the proxy queues the removals and the adds
// of the file's groups only, and the read answers false, naming each key
// left out.
TEST_F(TesselProxy, SettingsFilesListOnlyMulticastGroups) {
  addStreams({"239.1.0.11"});
  const std::string file = scratchDirectory() + "/empty.ini";
  writeSection(file, "MultiReceiver", {{"NumberOfMediaReceiver", ""}, {"MediaReceiver0Address", "239.1.0.12"}});
  log.clear();
  ASSERT_TRUE(TesselReadIniFile(file.c_str()));
  EXPECT_EQ(requests(), std::vector<std::string>{"_requestRemoveMediaReceiver"});
  EXPECT_EQ(ask("list", "list"), "list 0");

  writeSection(file, "MultiReceiver",
               {{"NumberOfMediaReceiver", "4"}, {"MediaReceiver0Address", "2147483647"},
                {"MediaReceiver1Address", "5abc"}, {"MediaReceiver2Address", "239.1.0.13"},
                {"MediaReceiver3Address", ""}});
  log.clear();
  EXPECT_FALSE(TesselReadIniFile(file.c_str()));
  EXPECT_EQ(log.named("SettingNotApplied"),
            (std::vector<std::string>{"MediaReceiver0Address", "MediaReceiver1Address", "MediaReceiver3Address"}));
  EXPECT_EQ(requests(), std::vector<std::string>{"_requestAddMediaReceiver"});
  EXPECT_EQ(ask("list", "list"), "list 1 239.1.0.13");
}

// Loads in a row through a host that carries requests out on a tick, as the
// multi-stream program does: each load answers once the engine shows exactly
// its file's streams, in the file's order (after a lost reply in any), so the
// next one starts from them.
// The streams first in both lists are kept; every later one is removed.
TEST_F(TesselProxy, LoadsInARowEndWithTheirFilesStreams) {
  ask("tick 1000", "ticking");
  const struct {
    std::vector<std::string> groups;
    int removals;
    int adds;
  } loads[] = {
      {{"239.1.0.21", "239.1.0.22"}, 0, 2},
      {{"239.1.0.23"}, 2, 1},
      {{"239.1.0.23", "239.1.0.24"}, 0, 1},
      {{"239.1.0.23", "239.1.0.24"}, 0, 0},
      {{"239.1.0.24"}, 2, 1},
      {{}, 1, 0},
  };
  const std::string file = scratchDirectory() + "/row.ini";
  bool exact = true;
  for (const auto& load : loads) {
    Settings settings = {{"NumberOfMediaReceiver", std::to_string(load.groups.size())}};
    std::string list = "list " + std::to_string(load.groups.size());
    for (std::size_t i = 0; i < load.groups.size(); ++i) {
      settings["MediaReceiver" + std::to_string(i) + "Address"] = load.groups[i];
      list += " " + load.groups[i];
    }
    SCOPED_TRACE(list);
    writeSection(file, "MultiReceiver", settings);
    log.clear();
    ASSERT_TRUE(TesselReadIniFile(file.c_str()));
    expectLoaded(load.groups);
    // From a lost reply on, the engine's order and so the requests may differ.
    exact = exact && !requestUnanswered();
    if (!exact) continue;
    const std::vector<std::string> sent = requests();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "_requestRemoveMediaReceiver"), load.removals);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "_requestAddMediaReceiver"), load.adds);
  }
}

// While removals are on their way, a read asks again only for the streams
// they can move, from the last down to one that stands where it was read.
TEST_F(TesselProxy, ReadsWhileRemovalsAreOnTheirWayAskOnlyForTheStreamsTheyCanMove) {
  const std::vector<std::string> groups = {"239.1.0.41", "239.1.0.42", "239.1.0.43", "239.1.0.44", "239.1.0.45"};
  addStreams(groups);
  const std::string file = scratchDirectory() + "/fewer.ini";
  for (const std::size_t kept : {4u, 1u}) {
    SCOPED_TRACE(kept);
    Settings settings = {{"NumberOfMediaReceiver", std::to_string(kept)}};
    std::string listed = "list " + std::to_string(kept);
    for (std::size_t i = 0; i < kept; ++i) {
      settings["MediaReceiver" + std::to_string(i) + "Address"] = groups[i];
      listed += " " + groups[i];
    }
    writeSection(file, "MultiReceiver", settings);
    ask("hold", "holding");
    log.clear();
    // The host carries the removals out a second into the read.
    std::thread release([this] {
      std::this_thread::sleep_for(1s);
      host->writeLine("go");
    });
    EXPECT_TRUE(TesselReadIniFile(file.c_str()));
    release.join();
    EXPECT_EQ(ask("list", "list"), listed);
    const std::vector<std::string> events = log.events();
    const auto reads = std::count(events.begin(), events.end(), "InvokeSucceeded getNumMediaReceiver");
    const auto addresses = std::count(events.begin(), events.end(), "InvokeSucceeded getMediaReceiverAddress");
    ASSERT_GE(reads, 3);
    // The first read asks for all five; each later one for the fifth at most.
    EXPECT_LE(addresses, 5 + (reads - 1));
    addStreams({groups.begin() + static_cast<std::ptrdiff_t>(kept), groups.end()});
  }
}

// The engine's host takes its removals, then its adds: a removal that came
// between its two looks waits for its next take, after adds that came
// later. The load waits for that removal rather than sending it again (the
// engine holds it already), and leaves the file's streams in its order.
TEST_F(TesselProxy, ARemovalCarriedOutAfterLaterAddsIsNotSentAgain) {
  addStreams({"239.1.0.51"});
  const std::vector<std::string> groups = {"239.1.0.52", "239.1.0.53", "239.1.0.54"};
  const std::string file = scratchDirectory() + "/late.ini";
  writeSection(file, "MultiReceiver",
               {{"NumberOfMediaReceiver", "3"}, {"MediaReceiver0Address", groups[0]},
                {"MediaReceiver1Address", groups[1]}, {"MediaReceiver2Address", groups[2]}});
  ask("hold", "holding");
  log.clear();
  std::atomic<int> adds{0};
  std::atomic<int> reads{0};
  log.onEvent = [&](const std::string& event) {
    adds += event == "InvokeSucceeded _requestAddMediaReceiver";
    reads += event == "InvokeSucceeded getNumMediaReceiver";
  };
  // Once the three adds are queued the host carries them out alone; the
  // removal goes once the load has read the list a few times after them.
  std::thread release([&] {
    EXPECT_TRUE(eventually([&] { return adds == 3; }, 30s));
    host->writeLine("adds");
    EXPECT_TRUE(host->waitForLine("took adds", 30s));
    const int before = reads;
    EXPECT_TRUE(eventually([&] { return reads >= before + 3; }, 30s));
    host->writeLine("go");
  });
  EXPECT_TRUE(TesselReadIniFile(file.c_str()));
  release.join();
  log.onEvent = nullptr;
  expectLoaded(groups);
  if (requestUnanswered()) return;
  const std::vector<std::string> sent = requests();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "_requestRemoveMediaReceiver"), 1);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "_requestAddMediaReceiver"), 3);
}

// A stream the engine's host cannot add (its plug-ins missing, a box each
// time) is asked for once, whether later adds show it was carried out or the
// list stands still after it: the read answers false within a few seconds,
// naming the stream's key once, and the file's other streams are loaded.
TEST_F(TesselProxy, ReadsAskOnceForAStreamItsHostCannotAdd) {
  ask("tick 1000", "ticking");
  const std::vector<std::string> groups = {"239.1.0.31", "239.1.0.32", "239.1.0.33"};
  const std::string file = scratchDirectory() + "/refused.ini";
  const std::string none = scratchDirectory() + "/none.ini";
  writeSection(file, "MultiReceiver",
               {{"NumberOfMediaReceiver", "3"}, {"MediaReceiver0Address", groups[0]},
                {"MediaReceiver1Address", groups[1]}, {"MediaReceiver2Address", groups[2]}});
  writeSection(none, "MultiReceiver", {{"NumberOfMediaReceiver", "0"}});
  for (const std::size_t refused : {0u, 2u}) {
    SCOPED_TRACE(refused);
    ASSERT_TRUE(TesselReadIniFile(none.c_str()));
    ask("refuse " + groups[refused], "refusing");
    log.clear();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(TesselReadIniFile(file.c_str()));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 8s);
    EXPECT_EQ(log.named("SettingNotApplied"), std::vector<std::string>{"MediaReceiver" + std::to_string(refused) + "Address"});
    const std::vector<std::string> sent = requests();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "_requestAddMediaReceiver"), 3);

    host->writeLine("list");
    std::string line;
    int boxes = 0;
    while (host->readLine(line, 10s) && line.rfind("list", 0) != 0) boxes += line.rfind("box ", 0) == 0;
    EXPECT_EQ(boxes, 1);
    std::string listed = "list 2";
    for (std::size_t g = 0; g < groups.size(); ++g)
      if (g != refused) listed += " " + groups[g];
    EXPECT_EQ(line, listed);
  }
}

// An engine's host that shows nothing for a while after the requests (its
// tick, or its first stream, slow on a busy machine) is not taken as refusing
// the stream it then adds: the load answers true, naming nothing.
TEST_F(TesselProxy, AHostSlowToStartItsStreamIsNotTakenAsRefusingIt) {
  addStreams({"239.1.0.35"});
  const std::string file = scratchDirectory() + "/slow.ini";
  writeSection(file, "MultiReceiver",
               {{"NumberOfMediaReceiver", "2"}, {"MediaReceiver0Address", "239.1.0.35"},
                {"MediaReceiver1Address", "239.1.0.36"}});
  ask("hold", "holding");
  log.clear();
  std::atomic<bool> added{false};
  log.onEvent = [&](const std::string& event) { added = added || event == "InvokeSucceeded _requestAddMediaReceiver"; };
  // The host carries the add out 3.5 s after it was queued.
  std::thread release([&] {
    EXPECT_TRUE(eventually([&] { return added.load(); }, 30s));
    std::this_thread::sleep_for(3500ms);
    host->writeLine("go");
  });
  EXPECT_TRUE(TesselReadIniFile(file.c_str()));
  release.join();
  log.onEvent = nullptr;
  EXPECT_TRUE(log.named("SettingNotApplied").empty());
  EXPECT_EQ(requests(), std::vector<std::string>{"_requestAddMediaReceiver"});
  EXPECT_EQ(ask("list", "list"), "list 2 239.1.0.35 239.1.0.36");
}

// An engine's host slower than the load's first 20 s allow (it carries one
// request out every 0.7 s): a file is given time for each stream it lists,
// so one of 32 streams loads whole; a load whose time runs out answers false
// and names each of its file's streams the engine does not show.
TEST_F(TesselProxy, ALoadIsGivenTimeForEachStreamAndNamesWhatIsMissingWhenItRunsOut) {
  std::vector<std::string> many;
  for (int i = 0; i < 32; ++i) many.push_back("239.1.1." + std::to_string(i + 1));
  const struct {
    std::vector<std::string> groups;
    bool loaded;
    std::vector<std::string> named;
  } loads[] = {
      {many, true, {}},
      // 32 removals before the add of its second stream.
      {{"239.1.1.1", "239.1.2.1"}, false, {"MediaReceiver1Address"}},
  };
  ask("tick 700 1", "ticking");
  const std::string file = scratchDirectory() + "/slow.ini";
  for (const auto& load : loads) {
    SCOPED_TRACE(load.groups.size());
    Settings settings = {{"NumberOfMediaReceiver", std::to_string(load.groups.size())}};
    for (std::size_t i = 0; i < load.groups.size(); ++i)
      settings["MediaReceiver" + std::to_string(i) + "Address"] = load.groups[i];
    writeSection(file, "MultiReceiver", settings);
    log.clear();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(TesselReadIniFile(file.c_str()), load.loaded);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GT(took, proxies::kLoadLimit);
    EXPECT_LT(took, proxies::kLoadLimit + 250ms * static_cast<int>(load.groups.size()) + 3s);
    EXPECT_EQ(log.named("SettingNotApplied"), load.named);
    if (!load.loaded) continue;
    std::string list = "list " + std::to_string(load.groups.size());
    for (const std::string& group : load.groups) list += " " + group;
    EXPECT_EQ(ask("list", "list"), list);
  }
}

// A file that is no settings file (binary, another engine's section) sends
// nothing and answers false. A byte-order mark hides no section; a count
// beyond any list queues the addresses listed, an address listed twice
// once, a group in another spelling as another stream.
TEST_F(TesselProxy, SettingsFilesQueueWhatTheAddMenuWould) {
  addStreams({"239.1.0.15"});
  const std::string file = scratchDirectory() + "/noise.ini";
  static constexpr char kBinary[] = "\x7f" "ELF\0\0\0[\xff]\n\x89PNG\r\n";
  std::ofstream(file, std::ios::binary) << std::string(kBinary, sizeof kBinary - 1);
  log.clear();
  EXPECT_FALSE(TesselReadIniFile(file.c_str()));
  writeSection(file, "Receiver", {{"NumberOfMediaReceiver", "1"}, {"MediaReceiver0Address", "239.1.0.16"}});
  EXPECT_FALSE(TesselReadIniFile(file.c_str()));
  EXPECT_TRUE(log.events().empty());

  std::ofstream(file, std::ios::trunc) << "\xEF\xBB\xBF[MultiReceiver]\nNumberOfMediaReceiver=99999999999999999999\n"
                                          "MediaReceiver0Address=239.1.0.16\nMediaReceiver1Address=FF15::1:16\n"
                                          "MediaReceiver2Address=239.1.0.16\nMediaReceiver3Address=ff15:0::1:16\n";
  ASSERT_TRUE(TesselReadIniFile(file.c_str()));
  expectLoaded({"239.1.0.16", "FF15::1:16", "ff15:0::1:16"});
  if (requestUnanswered()) return;
  const std::vector<std::string> sent = requests();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "_requestRemoveMediaReceiver"), 1);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "_requestAddMediaReceiver"), 3);
}

// A remote add of an address that is no multicast group is queued, as every
// request is, and refused when the engine's host carries it out: no stream.
TEST_F(TesselProxy, RemoteAddsOfNoGroupMakeNoStream) {
  const struct {
    const char* address;
    const char* carriedOut;
  } adds[] = {{"2147483647", "added 2147483647 0"}, {"5abc", "added 5abc 0"}, {"239.1.0.14", "added 239.1.0.14 1"}};
  for (const auto& add : adds) {
    EXPECT_TRUE(TesselAddMediaReceiver(add.address));
    EXPECT_TRUE(host->waitForLine(add.carriedOut, 10s)) << add.address;
  }
  EXPECT_EQ(ask("list", "list"), "list 1 239.1.0.14");
}

// An engine that does not answer the count (its host stands still) gets no
// request from the read: it keeps its streams.
TEST_F(TesselProxy, AnEngineThatDoesNotAnswerKeepsItsStreams) {
  addStreams({"239.1.0.9"});
  log.clear();
  const std::string file = scratchDirectory() + "/one.ini";
  writeSection(file, "MultiReceiver", {{"NumberOfMediaReceiver", "1"}, {"MediaReceiver0Address", "239.1.0.10"}});
  waitForRepliesUpTo(*tesselproxy::proxy(), 300);
  host->stop();
  EXPECT_FALSE(TesselReadIniFile(file.c_str()));
  host->resume();
  EXPECT_EQ(log.events(), std::vector<std::string>(proxies::kLoadQueryAttempts, "InvokeFailed getNumMediaReceiver"));
  waitForRepliesUpTo(*tesselproxy::proxy(), 1000);
  EXPECT_EQ(ask("list", "list"), "list 1 239.1.0.9");
}

// A remote quit only sets the engine's quit flag; its host sees it and ends.
TEST_F(TesselProxy, QuitEndsTheEnginesHost) {
  TesselQuit();
  EXPECT_EQ(log.events(), std::vector<std::string>{"InvokeSucceeded quit"});
  EXPECT_TRUE(host->waitForLine("quit", 10s));
  EXPECT_EQ(host->waitForExit(15s), 0);
}

}  // namespace
