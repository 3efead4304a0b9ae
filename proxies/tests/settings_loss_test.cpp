// Settings files read through the three proxies over a network that loses
// datagrams: registered with CTest as
// `tools/netns-run --loss 10 -- proxies_loss_test`, the engine's host beside
// this process in the one namespace, so that requests and replies alike are
// lost. After every read the engine is thawed (well before it would thaw
// itself), and every read that answered true left the engine holding every
// value of its file; a file of every row's maximum is read whole within the
// limit, and the multi-stream engine ends each load with its file's streams.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host_process.h"
#include "netns_test.h"
#include "orrin_flat.h"
#include "pellam_flat.h"
#include "proxy_testing.h"
#include "settings_load.h"
#include "tessel_flat.h"

using namespace proxytest;
using namespace std::chrono_literals;

namespace {

constexpr int kReads = 6;

// The rejected senders, which the receiver keeps in an order of its own.
bool isRejection(const std::string& key) { return key.rfind("RejectionAddress", 0) == 0; }
std::multiset<std::string> rejections(const Settings& settings) {
  std::multiset<std::string> addresses;
  for (const auto& [key, value] : settings)
    if (isRejection(key)) addresses.insert(value);
  return addresses;
}

// An engine's host beside the test, the proxy talking to it.
class LossyRead : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_OUTSIDE_NETNS();
    ASSERT_TRUE(registerModules());
  }

  void startHost(const char* program, const std::function<bool()>& answers) {
    host = std::make_unique<HostProcess>(0, std::vector<std::string>{program});
    ASSERT_TRUE(host->started());
    ASSERT_TRUE(host->waitForLine("ready", 60s));
    ASSERT_TRUE(eventually(answers, 30s));
  }
  std::string ask(const std::string& command, const std::string& answer) {
    host->writeLine(command);
    std::string line;
    EXPECT_TRUE(host->waitForLine(answer, 10s, &line)) << command;
    return line;
  }
  // The engine's own settings file, written by its host.
  Settings engineSettings(const char* section) {
    const std::string path = scratchDirectory() + "/engine.ini";
    std::remove(path.c_str());
    EXPECT_EQ(ask("write " + path, "written"), "written 1");
    return readSection(path, section);
  }

  // Reads each file in turn through `read`; after each the engine is thawed,
  // and holds the file's values when the read said true. Most reads do, or
  // with `whole` every read, each within the load's limit.
  void readAll(const char* section, const std::vector<Settings>& files, bool (*read)(const char*),
               bool whole = false) {
    int taken = 0;
    for (int i = 0; i < kReads; ++i) {
      SCOPED_TRACE(i);
      const Settings& settings = files[static_cast<std::size_t>(i) % files.size()];
      const std::string file = scratchDirectory() + "/lossy.ini";
      writeSection(file, section, settings);
      const auto start = std::chrono::steady_clock::now();
      const bool answered = read(file.c_str());
      if (whole) {
        EXPECT_TRUE(answered);
        EXPECT_LT(std::chrono::steady_clock::now() - start, proxies::kLoadLimit + 5s);
      }
      EXPECT_TRUE(eventually([&] { return ask("frozen", "frozen") == "frozen 0"; }, 10s));
      if (!answered) continue;
      ++taken;
      const Settings held = engineSettings(section);
      for (const auto& [key, value] : settings) {
        if (isRejection(key)) continue;
        EXPECT_EQ(held.count(key) ? held.at(key) : "(none)", value) << key;
      }
      EXPECT_EQ(rejections(held), rejections(settings));
    }
    EXPECT_GE(taken, kReads / 2);
  }

  // Quit is a one-way call the network may lose as well: sent again until
  // the host ends.
  void quit(void (*send)()) {
    EXPECT_TRUE(eventually([&] {
      send();
      return host->waitForLine("quit", 2s);
    }, 30s));
  }

  std::unique_ptr<HostProcess> host;
};

TEST_F(LossyRead, SenderIsNeverLeftFrozenAndTakesEveryValueOfATrueRead) {
  useSenderTestRates();
  ASSERT_TRUE(OrrinInitialize());
  startHost(VZ_ORRIN_HOST, [] { return OrrinGetPacketSize() == 1024; });
  const std::vector<Settings> files = {
      {{"Caption", "first"}, {"CaptionOn", "true"}, {"FocusDisplay", "Bulgelens"}, {"FocusTransmissionOn", "true"},
       {"FocusDisplayBulgelensMaskWidth", "300"}, {"AudioSenderMaxTransmissionRate", "70000000"},
       {"FocusCoordinate", "VideoWindow"}, {"VideoSource", "Digital Clock"}},
      {{"Caption", "second"}, {"CaptionOn", "false"}, {"FocusDisplay", "PartialZoom"}, {"FocusTransmissionOn", "false"},
       {"FocusDisplayBulgelensMaskWidth", "200"}, {"AudioSenderMaxTransmissionRate", "80000000"},
       {"FocusCoordinate", "DesktopWindow"}, {"VideoSource", "Still Picture"}},
  };
  readAll("Sender", files, OrrinReadIniFile);
  quit(OrrinQuit);
  OrrinShutdown();
}

TEST_F(LossyRead, ReceiverIsNeverLeftFrozenAndTakesEveryValueOfATrueRead) {
  ASSERT_TRUE(PellamInitialize());
  startHost(VZ_PELLAM_HOST, [] { return std::string(PellamGetAddress()) == "234.5.6.7"; });
  const std::vector<Settings> files = {
      {{"PointerGeneralPointer", "Star"}, {"PointerRaiseOn", "false"}, {"NumberOfRejectionAddress", "2"},
       {"RejectionAddress0", "198.18.0.50"}, {"RejectionAddress1", "198.18.0.51"},
       {"PointerDetailGeneralPointerPhrase", "first"}, {"PointerDetailLocusPointerColorG", "40"},
       {"PointerSenderMaxTransmissionRate", "500000"}, {"PointerCoordinate", "DesktopWindow"}},
      {{"PointerGeneralPointer", "Arrow"}, {"PointerRaiseOn", "true"}, {"NumberOfRejectionAddress", "1"},
       {"RejectionAddress0", "198.18.0.52"}, {"PointerDetailGeneralPointerPhrase", "second"},
       {"PointerDetailLocusPointerColorG", "41"}, {"PointerSenderMaxTransmissionRate", "600000"},
       {"PointerCoordinate", "VideoWindow"}},
  };
  readAll("Receiver", files, PellamReadIniFile);
  quit(PellamQuit);
  PellamShutdown();
}

// The receiver's file with every row at its maximum: the most rejected
// senders, each as long as a sender's address gets, the highest numbers,
// the last names, the longest phrases; `n` tells two such files apart.
// Under the sanitizers every reply comes several times later, and beside a
// busy machine's load a list of the most senders, read back at 10 % loss,
// comes near the load's limit: there half as many.
#ifdef VZ_SANITIZED
constexpr int kMostRejections = 128;
#else
constexpr int kMostRejections = 256;
#endif

Settings receiverMaximum(int n) {
  Settings settings = {{"MulticastTimeToLive", "255"},
                       {"SynchronizeSenderAddressOn", "true"},
                       {"NumberOfRejectionAddress", std::to_string(kMostRejections)},
                       {"PointerSenderMaxTransmissionRate", "2147483647"},
                       {"PointerSenderTransmissionCount", "16"},
                       {"PointerSenderPacketSize", "8192"},
                       {"PointerGeneralPointer", "DetailPointer"},
                       {"PointerRaiseOn", "true"},
                       {"PointerRaisePointer", "DetailPointer"},
                       {"PointerDrawLocusOn", "true"},
                       {"PointerLocusPointer", "DetailPointer"},
                       {"PointerAutomaticSetupOn", "false"},  // else the engine sets the slots itself
                       {"PointerCoordinate", "VideoWindow"}};
  for (int i = 0; i < kMostRejections; ++i) {
    char address[64];
    std::snprintf(address, sizeof address, "fd%02x:ffff:ffff:ffff:ffff:ffff:ffff:%04x", n, i);
    settings["RejectionAddress" + std::to_string(i)] = address;
  }
  for (const char* slot : {"General", "Locus", "Raise1", "Raise2", "Raise3", "Raise4", "Raise5"}) {
    const std::string detail = std::string("PointerDetail") + slot;
    settings[detail + "Pointer"] = "11";
    settings[detail + "PointerPhrase"] = std::string(124, static_cast<char>('a' + n)) + slot[0] + std::to_string(n) + "!";
    for (const char* component : {"R", "G", "B"}) settings[detail + "PointerColor" + component] = "255";
  }
  return settings;
}

TEST_F(LossyRead, ReceiverTakesAFileOfEveryRowsMaximumWithinTheLimit) {
  ASSERT_TRUE(PellamInitialize());
  startHost(VZ_PELLAM_HOST, [] { return std::string(PellamGetAddress()) == "234.5.6.7"; });
  readAll("Receiver", {receiverMaximum(1), receiverMaximum(2)}, PellamReadIniFile, true);
  quit(PellamQuit);
  PellamShutdown();
}

// The engine's streams as its host lists them, in any order.
std::multiset<std::string> listed(const std::string& line) {
  std::istringstream words(line);
  std::string word;
  int count = 0;
  words >> word >> count;
  std::multiset<std::string> streams;
  while (words >> word) streams.insert(word);
  return streams;
}

// A multi-stream file of `groups`, its streams as the host lists them.
std::multiset<std::string> writeStreams(const std::string& file, const std::vector<std::string>& groups) {
  Settings settings = {{"NumberOfMediaReceiver", std::to_string(groups.size())}};
  for (std::size_t g = 0; g < groups.size(); ++g) settings["MediaReceiver" + std::to_string(g) + "Address"] = groups[g];
  writeSection(file, "MultiReceiver", settings);
  return {groups.begin(), groups.end()};
}

// Loads in a row through the multi-stream proxy, the engine's host carrying
// requests out once a second as the multi-stream program does: each answers
// true once the engine shows each of its file's streams once, the next
// starting from them.
TEST_F(LossyRead, MultiStreamLoadsInARowEndWithTheirFilesStreams) {
  ASSERT_TRUE(TesselInitialize());
  startHost(VZ_TESSEL_HOST, [] { return TesselGetNumMediaReceiver() == 0; });
  ask("tick 1000", "ticking");
  const std::vector<std::vector<std::string>> files = {{"239.1.2.1", "239.1.2.2"}, {"239.1.2.3"}};
  const std::string file = scratchDirectory() + "/streams.ini";
  for (int i = 0; i < kReads; ++i) {
    const std::vector<std::string>& groups = files[static_cast<std::size_t>(i) % files.size()];
    SCOPED_TRACE(groups.front());
    const std::multiset<std::string> streams = writeStreams(file, groups);
    EXPECT_TRUE(TesselReadIniFile(file.c_str()));
    EXPECT_EQ(listed(ask("list", "list")), streams);
  }
  quit(TesselQuit);
  TesselShutdown();
}

// Files of many streams, one after the other, each replacing every stream
// of the one before: each loads whole within the load's limit. Each stream
// starts several times slower under the sanitizers, which load files of
// fewer streams.
#ifdef VZ_SANITIZED
constexpr int kMostStreams = 16;
#else
constexpr int kMostStreams = 32;
#endif

TEST_F(LossyRead, MultiStreamFilesOfManyStreamsLoadWhole) {
  ASSERT_TRUE(TesselInitialize());
  startHost(VZ_TESSEL_HOST, [] { return TesselGetNumMediaReceiver() == 0; });
  ask("tick 1000", "ticking");
  const std::string file = scratchDirectory() + "/most.ini";
  for (int n = 0; n < 2; ++n) {
    SCOPED_TRACE(n);
    std::vector<std::string> groups;
    for (int i = 0; i < kMostStreams; ++i) groups.push_back("239.1." + std::to_string(3 + n) + "." + std::to_string(i + 1));
    const std::multiset<std::string> streams = writeStreams(file, groups);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(TesselReadIniFile(file.c_str()));
    EXPECT_LT(std::chrono::steady_clock::now() - start, proxies::kLoadLimit + 1s);
    EXPECT_EQ(listed(ask("list", "list")), streams);
  }
  quit(TesselQuit);
  TesselShutdown();
}

}  // namespace
