// Settings files read through the sender's and the receiver's proxies over
// a network that loses datagrams: registered with CTest as
// `tools/netns-run --loss 10 -- proxies_loss_test`, the engine's host beside
// this process in the one namespace, so that requests and replies alike are
// lost. After every read the engine is thawed (well before it would thaw
// itself), and every read that answered true left the engine holding every
// value of its file.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host_process.h"
#include "netns_test.h"
#include "orrin_flat.h"
#include "pellam_flat.h"
#include "proxy_testing.h"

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
  // and holds the file's values when the read said true. Most reads do.
  void readAll(const char* section, const std::vector<Settings>& files, bool (*read)(const char*)) {
    int taken = 0;
    for (int i = 0; i < kReads; ++i) {
      SCOPED_TRACE(i);
      const Settings& settings = files[static_cast<std::size_t>(i) % files.size()];
      const std::string file = scratchDirectory() + "/lossy.ini";
      writeSection(file, section, settings);
      const bool answered = read(file.c_str());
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

}  // namespace
