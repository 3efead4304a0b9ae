// Orrinproxy against the sender host program on another host: flat calls
// and their effect on the engine, settings files written and read remotely
// against the ones the engine writes itself, an engine that stops answering
// in the middle of a read, a remote quit, setters and the host's end while a
// picture is paced out at the lowest rate; and the library alone, with no
// engine on the group.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "HeraldaReceiver.h"
#include "host_process.h"
#include "koRegistry.h"
#include "losing_read.h"
#include "netns_test.h"
#include "not_text_files.h"
#include "orrin_flat.h"
#include "orrinproxy_library.h"
#include "plain_multicast.h"
#include "proxy_testing.h"
#include "settings_link.h"
#include "settings_load.h"
#include "settings_load_cases.h"

using namespace proxytest;
using namespace std::chrono_literals;

namespace {

// The keys only the engine holds: the proxy neither writes nor reads them.
const std::vector<std::string> kEngineOnlyKeys = {"StillPictureFilePath", "DigitalClockHeaderString",
                                                  "DigitalClockFooterString"};

// The status records the engine announces on its group.
struct StatusCount {
  StatusCount() : receiver(new HeraldaReceiver(&heard, this)) {
    receiver->setAddress("234.5.6.7");
    receiver->setPort(8000);
    receiver->open();
  }
  ~StatusCount() { receiver->close(); }
  static void heard(int, const Heralda& record, void* user) {
    auto* self = static_cast<StatusCount*>(user);
    std::lock_guard<std::mutex> guard(self->lastLock);
    self->last = record;
    ++self->records;
  }
  // The record announced now: the second heard from here on (the host
  // announces every second; one may have been on its way).
  std::string announced() {
    const int seen = records;
    eventually([&] { return records >= seen + 2; }, 5s);
    std::lock_guard<std::mutex> guard(lastLock);
    return orrintest::recordText(last);
  }

  std::atomic<int> records{0};
  std::mutex lastLock;
  Heralda last;  // guarded by lastLock
  koObjectPtr<HeraldaReceiver> receiver;
};

class OrrinProxyAlone : public ::testing::Test {
 protected:
  void SetUp() override {
    if (hostNames().empty()) GTEST_SKIP() << "needs tools/netns-hosts";
    ASSERT_TRUE(OrrinInitialize());
    OrrinSetUICallbackFunction(&InvokeLog::callback, &log);
  }
  void TearDown() override { OrrinShutdown(); }

  InvokeLog log;
};

// With no engine on the group, a query gives its failure value after the
// reply wait and "InvokeFailed"; a call without result returns at once and
// "InvokeSucceeded", since nothing confirms it.
TEST_F(OrrinProxyAlone, QueriesFailAfterTheReplyWaitAndCallsWithoutResultSucceed) {
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(OrrinGetPacketSize(), 0u);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, 95ms);
  EXPECT_LT(waited, 2s);
  EXPECT_STREQ(OrrinGetCaption(), "");
  int width = 7, height = 7;
  OrrinGetBulgelensMaskSize(&width, &height);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
  start = std::chrono::steady_clock::now();
  OrrinSetStart(true);
  OrrinQuit();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 95ms);
  EXPECT_EQ(log.events(), (std::vector<std::string>{"InvokeFailed getPacketSize", "InvokeFailed getCaption",
                                                    "InvokeFailed getBulgelensMaskSize", "InvokeSucceeded setStart",
                                                    "InvokeSucceeded quit"}));
  // Each name outlives the call it reported: a program may keep it.
  ASSERT_EQ(log.data().size(), 5u);
  EXPECT_STREQ(log.data()[0], "getPacketSize");
  EXPECT_STREQ(log.data()[3], "setStart");
  OrrinSetUICallbackFunction(nullptr, nullptr);
  log.clear();
  EXPECT_FALSE(OrrinGetStart());
  OrrinSetCaption("unheard");
  EXPECT_TRUE(log.events().empty());
}

// A settings file through a proxy whose engine does not answer: writing
// asks the first query at each attempt, makes no file and says false;
// reading sends freeze on,
// asks the first query at every attempt, stops there and still sends freeze
// off.
TEST_F(OrrinProxyAlone, SettingsFilesFailAtTheFirstUnansweredQuery) {
  const std::string written = scratchDirectory() + "/unanswered.ini";
  EXPECT_FALSE(OrrinWriteIniFile(written.c_str()));
  EXPECT_FALSE(std::filesystem::exists(written));
  EXPECT_EQ(log.events(),
            std::vector<std::string>(proxies::kLoadQueryAttempts, "InvokeFailed getVideoTransmissionOn"));

  log.clear();
  const std::string file = scratchDirectory() + "/to_read.ini";
  writeSection(file, "Sender", {{"Caption", "never sent"}, {"FocusDisplay", "Bulgelens"}});
  EXPECT_FALSE(OrrinReadIniFile(file.c_str()));
  EXPECT_EQ(log.events(), unansweredRead("getVideoTransmissionOn"));

  // Paths that name no file send nothing at all.
  log.clear();
  EXPECT_FALSE(OrrinReadIniFile(""));
  EXPECT_FALSE(OrrinReadIniFile(nullptr));
  EXPECT_FALSE(OrrinReadIniFile((scratchDirectory() + "/missing.ini").c_str()));
  EXPECT_FALSE(OrrinReadIniFile(scratchDirectory().c_str()));
  EXPECT_FALSE(OrrinWriteIniFile(""));
  EXPECT_FALSE(OrrinWriteIniFile((scratchDirectory() + "/no/such/folder.ini").c_str()));
  EXPECT_TRUE(log.events().empty());
}

// Registry values and the address generators' neighbours that need no
// engine: the registry is this machine's, and nothing travels.
TEST_F(OrrinProxyAlone, RegistryEntriesActOnThisMachine) {
  ASSERT_TRUE(registerModules());
  OrrinWriteRegistry("SenderRemote", "Language", "xx");
  char value[VZ_FLAT_REGISTRY_VALUE_SIZE] = {};
  OrrinReadRegistry("SenderRemote", "Language", "ja", value);
  EXPECT_STREQ(value, "xx");
  OrrinReadRegistry("SenderRemote", "Missing", "fallback", value);
  EXPECT_STREQ(value, "fallback");
  koRegistry registry;
  registry.createKey("1.1.1.1", koRegistry::CurrentUser);
  EXPECT_EQ(registry.readString("SenderRemote", "Language", ""), "xx");
  registry.closeKey();
  EXPECT_EQ(OrrinIsInitialized(), 1);
  EXPECT_TRUE(log.events().empty());
}

// Between Shutdown and the next Initialize nothing is sent and nothing
// reported; the registry entries still work.
TEST(OrrinProxyLibrary, ShutdownLeavesOnlyTheRegistryEntries) {
  if (hostNames().empty()) GTEST_SKIP() << "needs tools/netns-hosts";
  ASSERT_TRUE(registerModules());
  InvokeLog log;
  ASSERT_TRUE(OrrinInitialize());
  OrrinSetUICallbackFunction(&InvokeLog::callback, &log);
  EXPECT_TRUE(OrrinShutdown());
  EXPECT_EQ(OrrinIsInitialized(), 0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(OrrinGetPacketSize(), 0u);
  EXPECT_STREQ(OrrinGetAddress(), "");
  OrrinSetCaption("nowhere");
  OrrinQuit();
  EXPECT_FALSE(OrrinWriteIniFile((scratchDirectory() + "/after.ini").c_str()));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 50ms);
  EXPECT_TRUE(log.events().empty());
  OrrinWriteRegistry("SenderRemote", "After", "1");
  char value[VZ_FLAT_REGISTRY_VALUE_SIZE] = {};
  OrrinReadRegistry("SenderRemote", "After", "0", value);
  EXPECT_STREQ(value, "1");
  EXPECT_TRUE(OrrinShutdown());
}

// The sender host program on host 1, this proxy on the last host.
class OrrinProxy : public ::testing::Test {
 protected:
  void SetUp() override {
    if (hostNames().size() < 2) GTEST_SKIP() << "needs tools/netns-hosts 2";
    ASSERT_TRUE(registerModules());
    useSenderTestRates();
    ASSERT_TRUE(OrrinInitialize());
    waitForRepliesUpTo(*orrinproxy::proxy(), 1000);
    OrrinSetUICallbackFunction(&InvokeLog::callback, &log);
  }
  void TearDown() override { OrrinShutdown(); }

  // Starts the host (it writes its settings file when it ends) and waits
  // until its engine answers through the proxy.
  void startEngine(const char* source = "still") {
    std::remove(hostFile.c_str());
    host = std::make_unique<HostProcess>(1, std::vector<std::string>{VZ_PEER, "--settings", hostFile, "--source",
                                                                     source});
    ASSERT_TRUE(host->started());
    ASSERT_TRUE(eventually([] { return OrrinGetPacketSize() == 1024; }, 30s));
    log.clear();
  }
  // A remote quit: the host ends of itself and writes its settings file.
  Settings quitEngine() {
    OrrinQuit();
    EXPECT_EQ(host->waitForExit(15s), 0);
    return readSection(hostFile, "Sender");
  }
  // The main video stream at its lowest rate, 1024 bit/s, at which a picture
  // of the clock takes half an hour to be paced out; returns once one is
  // under way (the header of the next picture on `group` went out, or none
  // came as one was under way when the rate changed) and the clock's next
  // picture, a tenth of a second on, waits behind it.
  void pictureUnderWayAtTheLowestRate(const char* group) {
    const int watch = plain::openReceiver(group, 8100, 1 << 20, 100);
    ASSERT_GE(watch, 0);
    OrrinSetVideoSenderMainMaxTransmissionRate(1024);
    ASSERT_TRUE(eventually([] { return OrrinGetVideoSenderMainMaxTransmissionRate() == 1024; }, 10s));
    char datagram[9000];
    while (::recv(watch, datagram, sizeof datagram, MSG_DONTWAIT) > 0) {
    }
    eventually([&] { return ::recv(watch, datagram, sizeof datagram, 0) == 64; }, 3s);
    ::close(watch);
    std::this_thread::sleep_for(500ms);  // not waited on: what the calls meet, not whether they pass
  }
  // How long the host took to end after `end`, which asks it to; its exit code.
  int timeToEnd(const char* how, const std::function<void()>& end) {
    const auto start = std::chrono::steady_clock::now();
    end();
    const int code = host->waitForExit(15s);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::printf("%s ended the host at the lowest rate in %lld ms\n", how, static_cast<long long>(took.count()));
    return code;
  }
  bool failed() const {
    for (const std::string& event : log.events())
      if (event.rfind("InvokeFailed", 0) == 0) return true;
    return false;
  }

  InvokeLog log;
  std::unique_ptr<HostProcess> host;
  const std::string hostFile = scratchDirectory() + "/host.ini";
};

// Each flat call through the proxy reaches the engine: its getter answers
// the new value, each call is reported under its operation's name, and the
// settings file the host writes when a remote quit ends it holds the values.
TEST_F(OrrinProxy, FlatCallsReachTheEngine) {
  startEngine();
  const std::string group = "239.77.0.9";
  const struct {
    const char* operation;  // reported for the setter
    std::function<void()> call;
    std::function<bool()> check;
    const char* key;  // in the host's settings file
    const char* value;
  } rows[] = {
      {"setCaption", [] { OrrinSetCaption("from afar \xE3\x81\x82"); },
       [] { return std::strcmp(OrrinGetCaption(), "from afar \xE3\x81\x82") == 0; }, "Caption",
       "from afar \xE3\x81\x82"},
      {"setCaptionOn", [] { OrrinSetCaptionOn(true); }, [] { return OrrinGetCaptionOn(); }, "CaptionOn", "true"},
      {"setVideoTransmissionOn", [] { OrrinSetVideoTransmissionOn(false); },
       [] { return !OrrinGetVideoTransmissionOn(); }, "VideoTransmissionOn", "false"},
      {"setFocusDisplay", [] { OrrinSetFocusDisplay(2); }, [] { return OrrinGetFocusDisplay() == 2; }, "FocusDisplay",
       "Bulgelens"},
      {"setBulgelensMaskSize", [] { OrrinSetBulgelensMaskSize(200, 150); },
       [] {
         int width = 0, height = 0;
         OrrinGetBulgelensMaskSize(&width, &height);
         return width == 200 && height == 150;
       },
       "FocusDisplayBulgelensMaskHeight", "150"},
      {"setFocusCoordinate", [] { OrrinSetFocusCoordinate(1); }, [] { return OrrinGetFocusCoordinate() == 1; },
       "FocusCoordinate", "VideoWindow"},
      {"setPacketSize", [] { OrrinSetPacketSize(2048); }, [] { return OrrinGetPacketSize() == 2048; },
       "MulticastPacketSize", "2048"},
      {"setAudioSenderMaxTransmissionRate", [] { OrrinSetAudioSenderMaxTransmissionRate(90'000'000); },
       [] { return OrrinGetAudioSenderMaxTransmissionRate() == 90'000'000; }, "AudioSenderMaxTransmissionRate",
       "90000000"},
      // The stub's channel follows the call, and the skeleton's: both on
      // the new time to live and the new group.
      {"setTimeToLive", [] { OrrinSetTimeToLive(3); },
       [] { return OrrinGetTimeToLive() == 3 && orrinproxy::proxy()->getChannelTimeToLive() == 3; },
       "MulticastTimeToLive", "3"},
      {"setAddress", [&] { OrrinSetAddress(group.c_str()); },
       [&] { return OrrinGetAddress() == group && orrinproxy::proxy()->getChannelAddress() == group.c_str(); },
       "MulticastAddress", group.c_str()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.operation);
    log.clear();
    row.call();
    ASSERT_FALSE(log.events().empty());
    EXPECT_EQ(log.events().front(), std::string("InvokeSucceeded ") + row.operation);
    EXPECT_TRUE(eventually(row.check, 10s));
  }
  // A malformed group moves neither end: the engine still answers.
  OrrinSetAddress("198.18.0.11");
  EXPECT_EQ(orrinproxy::proxy()->getChannelAddress(), group.c_str());
  EXPECT_EQ(OrrinGetAddress(), group);

  // Queries with text and pairs, the address generators on the engine's machine.
  log.clear();
  EXPECT_STREQ(OrrinGetVideoSourceFriendlyName(OrrinGetVideoSource()), "Still Picture");
  EXPECT_TRUE(isMulticastGroup(OrrinCreateIPv4Address()));
  EXPECT_EQ(log.events(), (std::vector<std::string>{"InvokeSucceeded getVideoSource",
                                                    "InvokeSucceeded getVideoSourceFriendlyName",
                                                    "InvokeSucceeded createIPv4Address"}));

  const Settings saved = quitEngine();
  EXPECT_EQ(log.events().back(), "InvokeSucceeded quit");
  for (const auto& row : rows) EXPECT_EQ(saved.at(row.key), row.value) << row.key;
}

// A file written through the proxy holds the engine's values of the 34 keys
// as the engine writes them itself; a file read through the proxy changes
// the engine as the engine's own reader would, moving the proxy with the
// group it names, and leaves the engine's own three keys alone.
TEST_F(OrrinProxy, SettingsFilesEqualTheEnginesOwn) {
  startEngine();
  const std::string written = scratchDirectory() + "/remote.ini";
  ASSERT_TRUE(OrrinWriteIniFile(written.c_str()));
  const Settings remote = readSection(written, "Sender");
  EXPECT_EQ(remote.size(), 34u);
  EXPECT_FALSE(failed());

  Settings changed = remote;
  changed["Caption"] = "read remotely";
  changed["CaptionOn"] = "true";
  changed["FocusDisplay"] = "ImageCompound";
  changed["FocusDisplayImageCompoundMaskType"] = "Checkers";
  changed["FocusDisplayBulgelensMaskWidth"] = "320";
  changed["FocusDisplayBulgelensMaskHeight"] = "200";
  changed["MulticastAddress"] = "239.77.0.10";
  changed["MulticastTimeToLive"] = "2";
  changed["VideoSenderSubMaxTransmissionRate"] = "80000000";
  changed["VideoTransmissionOn"] = "false";
  Settings toRead = changed;
  toRead["StillPictureFilePath"] = "/nowhere/picture.bmp";  // not the proxy's to carry
  const std::string file = scratchDirectory() + "/changed.ini";
  writeSection(file, "Sender", toRead);
  log.clear();
  ASSERT_TRUE(OrrinReadIniFile(file.c_str()));
  // Only the probes that wait for the engine's skeleton on its new group or
  // time to live may have gone unanswered.
  for (const std::string& event : log.events()) EXPECT_NE(event.rfind("InvokeFailed", 0) == 0 && event != "InvokeFailed getTimeToLive", true) << event;
  EXPECT_EQ(log.events().front(), "InvokeSucceeded freeze");
  EXPECT_EQ(log.events().back(), "InvokeSucceeded freeze");
  EXPECT_EQ(orrinproxy::proxy()->getChannelAddress(), "239.77.0.10");

  const std::string again = scratchDirectory() + "/again.ini";
  ASSERT_TRUE(eventually([&] { return OrrinWriteIniFile(again.c_str()); }, 10s));
  EXPECT_EQ(readSection(again, "Sender"), changed);

  const Settings local = quitEngine();
  EXPECT_EQ(local.size(), 37u);
  EXPECT_EQ(without(local, kEngineOnlyKeys), changed);
  EXPECT_NE(local.at("StillPictureFilePath"), "/nowhere/picture.bmp");
}

// A file loaded through the proxy (the control program's Load Setting)
// leaves the sender as setting the same values by hand through it does,
// row by row (settings_load_cases.h): set, saved, back to where the row
// began, loaded; what the engine's getters answer and the record it
// announces, which the viewers build from.
TEST_F(OrrinProxy, ALoadLeavesTheSenderAsTheSameValuesSetByHand) {
  startEngine("clock");
  StatusCount status;
  OrrinIf& sender = *orrinproxy::proxy();
  const std::string baseline = scratchDirectory() + "/baseline.ini", file = scratchDirectory() + "/load.ini",
                    now = scratchDirectory() + "/now.ini";
  ASSERT_TRUE(OrrinWriteIniFile(baseline.c_str()));
  auto written = [&] {
    std::remove(now.c_str());
    return OrrinWriteIniFile(now.c_str()) ? readSection(now, "Sender") : Settings{};
  };
  for (const orrintest::LoadCase& row : orrintest::loadCases()) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(OrrinReadIniFile(baseline.c_str()));
    Settings byHand;
    for (const orrintest::LoadStep& step : row.steps) {
      step.set(sender);
      EXPECT_TRUE(eventually([&] { return (byHand = written())[step.key] == step.value; }, 15s)) << step.key;
    }
    // Two alike in a row: each key of one is read while the others may still change.
    EXPECT_TRUE(eventually(
        [&] {
          const Settings again = written();
          const bool same = again == byHand;
          byHand = again;
          return same;
        },
        15s));
    const std::string record = status.announced();
    if (row.fileLines.empty()) {
      ASSERT_TRUE(OrrinWriteIniFile(file.c_str()));
    } else {
      std::ofstream lines(file, std::ios::trunc);
      lines << "[Sender]\n";
      for (const std::string& line : row.fileLines) lines << line << "\n";
    }

    ASSERT_TRUE(OrrinReadIniFile(baseline.c_str()));
    ASSERT_TRUE(OrrinReadIniFile(file.c_str()));
    EXPECT_EQ(written(), byHand);
    eventually([&] { return status.announced() == record; }, 10s);
    EXPECT_EQ(status.announced(), record);
  }
}

// A settings file that is no 8-bit text (an editor's UTF-16, say): a save
// through the proxy answers false and leaves every byte; a load changes
// nothing.
TEST_F(OrrinProxy, AFileThatIsNoTextIsLeftAsItWas) {
  startEngine();
  const std::string file = scratchDirectory() + "/wide.ini";
  for (const NotTextFile& c : notTextFiles("[Sender]\r\nCaption=wide\r\n")) {
    SCOPED_TRACE(c.name);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
    EXPECT_FALSE(OrrinWriteIniFile(file.c_str()));
    std::ostringstream now;
    now << std::ifstream(file, std::ios::binary).rdbuf();
    EXPECT_EQ(now.str(), c.bytes);
    EXPECT_FALSE(OrrinReadIniFile(file.c_str()));
  }
  EXPECT_STRNE(OrrinGetCaption(), "wide");
  EXPECT_FALSE(failed());
}

// A file from another machine names a camera and an encoder this one lacks:
// the engine keeps its selection, takes the file's other keys, and the load
// answers true.
TEST_F(OrrinProxy, AFileFromAnotherMachineLoads) {
  startEngine();
  const std::string source = OrrinGetVideoSourceFriendlyName(OrrinGetVideoSource());
  const std::string encoder = OrrinGetVideoEncoderFriendlyName(OrrinGetVideoEncoder());
  const std::string file = scratchDirectory() + "/elsewhere.ini";
  writeSection(file, "Sender",
               {{"VideoSource", "No Such Camera"}, {"VideoEncoder", "No Such Codec"}, {"Caption", "from elsewhere"}});
  EXPECT_TRUE(OrrinReadIniFile(file.c_str()));
  EXPECT_STREQ(OrrinGetCaption(), "from elsewhere");
  EXPECT_EQ(OrrinGetVideoSourceFriendlyName(OrrinGetVideoSource()), source);
  EXPECT_EQ(OrrinGetVideoEncoderFriendlyName(OrrinGetVideoEncoder()), encoder);
  EXPECT_FALSE(failed());
}

// A caption with a line break, sent as a remote call, is refused: the
// caption held stays, and the settings files written through the proxy and
// by the host at its end keep it, the host ending with 0.
TEST_F(OrrinProxy, ACaptionWithALineBreakIsRefusedAndEverySaveHolds) {
  startEngine();
  OrrinSetCaption("one line");
  ASSERT_TRUE(eventually([] { return std::strcmp(OrrinGetCaption(), "one line") == 0; }, 10s));
  for (const char* broken : {"two\nlines", "one\rline", "ends\r\n"}) {
    OrrinSetCaption(broken);
    EXPECT_STREQ(OrrinGetCaption(), "one line") << broken;
  }
  const std::string written = scratchDirectory() + "/broken.ini";
  ASSERT_TRUE(OrrinWriteIniFile(written.c_str()));
  EXPECT_EQ(readSection(written, "Sender").at("Caption"), "one line");
  EXPECT_FALSE(failed());
  EXPECT_EQ(quitEngine().at("Caption"), "one line");
}

// The engine stops answering in the middle of a read (its host stands
// still): the read stops at the first query without reply (the setter's
// read-back) and says false, sends no setter after it and still sends freeze
// off. When the engine goes on, the keys read before it stopped are applied,
// the rest untouched, and the engine is not left frozen.
TEST_F(OrrinProxy, AnEngineThatStopsAnsweringMidReadKeepsItsSettings) {
  startEngine();
  OrrinSetCaption("before");
  OrrinSetFocusDisplay(1);
  ASSERT_TRUE(eventually([] { return OrrinGetFocusDisplay() == 1; }, 10s));
  const std::string file = scratchDirectory() + "/stop.ini";
  writeSection(file, "Sender",
               {{"AudioTransmissionOn", "false"},
                {"AudioSenderMaxTransmissionRate", "70000000"},
                {"StatusSenderMaxTransmissionRate", "2000000"},
                {"FocusDisplay", "Bulgelens"},
                {"Caption", "after"}});
  StatusCount status;
  waitForRepliesUpTo(*orrinproxy::proxy(), 300);
  log.onEvent = [&](const std::string& event) {
    if (event == "InvokeSucceeded setAudioSenderMaxTransmissionRate") host->stop();
  };
  log.clear();
  EXPECT_FALSE(OrrinReadIniFile(file.c_str()));
  log.onEvent = nullptr;
  const std::vector<std::string> events = log.events();
  host->resume();

  const std::vector<std::string> end = {"InvokeSucceeded setAudioSenderMaxTransmissionRate",
                                        "InvokeFailed getAudioSenderMaxTransmissionRate"};
  const auto stopped = std::search(events.begin(), events.end(), end.begin(), end.end());
  ASSERT_NE(stopped, events.end());
  EXPECT_EQ(std::vector<std::string>(stopped + 1, events.end()), unansweredEnd("getAudioSenderMaxTransmissionRate"));
  EXPECT_EQ(events.front(), "InvokeSucceeded freeze");

  waitForRepliesUpTo(*orrinproxy::proxy(), 1000);
  ASSERT_TRUE(eventually([] { return OrrinGetPacketSize() == 1024; }, 10s));
  EXPECT_FALSE(OrrinGetAudioTransmissionOn());
  // Rate setters run beside the channel: their value shows once carried out.
  EXPECT_TRUE(eventually([] { return OrrinGetAudioSenderMaxTransmissionRate() == 70'000'000; }, 10s));
  EXPECT_NE(OrrinGetStatusSenderMaxTransmissionRate(), 2'000'000);
  EXPECT_EQ(OrrinGetFocusDisplay(), 1);
  EXPECT_STREQ(OrrinGetCaption(), "before");
  // Thawed: a frozen engine announces nothing; this one does again.
  status.records = 0;
  EXPECT_TRUE(eventually([&] { return status.records > 0; }, 10s));
  const Settings local = quitEngine();
  EXPECT_EQ(local.at("Caption"), "before");
  EXPECT_EQ(local.at("AudioSenderMaxTransmissionRate"), "70000000");
}

// While a picture is paced out at the lowest rate every setter is carried
// out (each within a fraction of a second; polled here with a generous
// bound), the queries meanwhile answered; a raised rate takes the picture
// along; and a remote quit ends the host.
TEST_F(OrrinProxy, AtTheLowestRateEverySetterIsAppliedAndARemoteQuitEndsTheHost) {
  startEngine("clock");
  pictureUnderWayAtTheLowestRate("234.5.6.7");
  const std::string group = "239.77.0.12";
  const struct {
    const char* operation;
    std::function<void()> call;
    std::function<bool()> check;
  } rows[] = {
      {"setCaption", [] { OrrinSetCaption("hello"); }, [] { return std::strcmp(OrrinGetCaption(), "hello") == 0; }},
      {"setCaptionOn", [] { OrrinSetCaptionOn(false); }, [] { return !OrrinGetCaptionOn(); }},
      {"setPacketSize", [] { OrrinSetPacketSize(2048); }, [] { return OrrinGetPacketSize() == 2048; }},
      {"setTransmissionCount", [] { OrrinSetTransmissionCount(2); }, [] { return OrrinGetTransmissionCount() == 2; }},
      {"setTimeToLive", [] { OrrinSetTimeToLive(2); }, [] { return OrrinGetTimeToLive() == 2; }},
      {"setAddress", [&] { OrrinSetAddress(group.c_str()); }, [&] { return OrrinGetAddress() == group; }},
      {"setVideoSenderMainMaxTransmissionRate", [] { OrrinSetVideoSenderMainMaxTransmissionRate(100'000'000); },
       [] { return OrrinGetVideoSenderMainMaxTransmissionRate() == 100'000'000; }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.operation);
    const auto start = std::chrono::steady_clock::now();
    row.call();
    EXPECT_TRUE(eventually(row.check, 10s));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::printf("%s applied at the lowest rate in %lld ms\n", row.operation, static_cast<long long>(took.count()));
  }
  // The picture under way went on at the raised rate: the next ones follow.
  const int watch = plain::openReceiver(group.c_str(), 8100, 1 << 20, 100);
  ASSERT_GE(watch, 0);
  int headers = 0;
  char datagram[9000];
  EXPECT_TRUE(eventually([&] { return (headers += ::recv(watch, datagram, sizeof datagram, 0) == 64) >= 2; }, 10s));
  ::close(watch);

  pictureUnderWayAtTheLowestRate(group.c_str());
  EXPECT_EQ(timeToEnd("a remote quit", [] { OrrinQuit(); }), 0);
}

// A caption while a picture is paced out at the lowest rate, then SIGTERM:
// the host ends and saves its settings.
TEST_F(OrrinProxy, AtTheLowestRateSigtermEndsTheHost) {
  startEngine("clock");
  pictureUnderWayAtTheLowestRate("234.5.6.7");
  OrrinSetCaption("hello");
  EXPECT_TRUE(eventually([] { return std::strcmp(OrrinGetCaption(), "hello") == 0; }, 10s));
  EXPECT_EQ(timeToEnd("SIGTERM", [&] { host->terminate(); }), 0);
  EXPECT_EQ(readSection(hostFile, "Sender").at("Caption"), "hello");
}

// The sender double on host 1, which loses the calls it is told to as a
// network would; this proxy on the last host.
class OrrinProxyLosing : public OrrinProxy {
 protected:
  void startDouble() {
    host = std::make_unique<HostProcess>(1, std::vector<std::string>{VZ_DOUBLE});
    ASSERT_TRUE(host->started());
    ASSERT_TRUE(host->waitForLine("ready", 30s));
    ASSERT_TRUE(eventually([] { return OrrinGetPacketSize() == 1024; }, 30s));
  }
};

// Calls lost on the way to the engine: a read sends freeze on and off in
// enough copies that one of each arrives, sends a value again until the
// engine holds it, and names one the engine never takes (then answers
// false); the engine is frozen while the values arrive and never left so.
TEST_F(OrrinProxyLosing, ReadsSendLostCallsAgainOrNameTheValue) {
  startDouble();
  const std::vector<Loss> cases = withFreezeLosses({
      {"setCaption 2"},
      {"setFocusDisplay 3"},
      {"setBulgelensMaskSize 1"},
      {"setVideoSource 1"},
      {"setAddress 1"},  // the proxy moved alone, and went back
      {"setFocusDisplay 99", "FocusDisplay"},
  });
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lost);
    ++n;
    const std::string caption = "load " + std::to_string(n);
    const int display = 1 + n % 3;
    const std::string group = "239.77.1." + std::to_string(n);
    const std::string file = scratchDirectory() + "/losing.ini";
    writeSection(file, "Sender",
                 {{"Caption", caption},
                  {"FocusDisplay", display == 1 ? "PartialZoom" : display == 2 ? "Bulgelens" : "ImageCompound"},
                  {"FocusDisplayBulgelensMaskWidth", std::to_string(100 + n)},
                  {"VideoSource", n % 2 ? "Digital Clock" : "Still Picture"},
                  {"MulticastAddress", group}});
    const LosingRead read =
        readWhileLosing(*host, log, c.lost, "setCaption", [&] { return OrrinReadIniFile(file.c_str()); });
    expectLosingRead(read, c.notApplied);
    EXPECT_STREQ(OrrinGetCaption(), caption.c_str());
    EXPECT_EQ(OrrinGetAddress(), group);
    EXPECT_EQ(orrinproxy::proxy()->getChannelAddress(), group.c_str());
    int width = 0, height = 0;
    OrrinGetBulgelensMaskSize(&width, &height);
    EXPECT_EQ(width, 100 + n);
    EXPECT_EQ(OrrinGetVideoSource(), n % 2 ? 1 : 0);
    if (!c.notApplied) {
      EXPECT_EQ(OrrinGetFocusDisplay(), display);
    }
  }
}

}  // namespace
