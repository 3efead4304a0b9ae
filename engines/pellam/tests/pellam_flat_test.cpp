// The library as a host loads it, through its flat entries only: what they
// do without an engine, the start and stop, the first answers, texts in the
// result buffer, and every move of the engine, which takes the
// remote-control channel along.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include "HeraldaSender.h"
#include "PellamStub.h"
#include "joined_groups.h"
#include "netns_test.h"
#include "pellam_flat.h"
#include "temporary_registry.h"
#include "test_group.h"

namespace {

class Stub : public PellamStub {
 public:
  void invokeNotify(const koString&, bool succeeded) override { failed += !succeeded; }
  std::atomic<int> failed{0};
};

// A stub on the group whose queries give up after `timeoutMs`.
koObjectPtr<Stub> stubOn(const koString& group, unsigned timeoutMs) {
  koObjectPtr<Stub> stub(new Stub);
  koObjectPtr<vzRMIProperty> settings = stub->getRMIProperty();
  settings->setAddress(group);
  settings->setInvokeTimeout(timeoutMs);
  stub->setRMIProperty(settings);
  stub->open();
  return stub;
}

TEST(PellamFlat, EntriesWithoutAnEngine) {
  TemporaryRegistry registry;
  EXPECT_FALSE(PellamIsInitialized());
  EXPECT_FALSE(PellamGetValid());
  ASSERT_NE(PellamGetAddress(), nullptr);
  EXPECT_STREQ(PellamGetAddress(), "");
  PellamSetAddress("239.1.2.3");
  PellamSetTimeToLive(4);
  EXPECT_EQ(PellamGetTimeToLive(), 0ul);
  EXPECT_FALSE(PellamCheckQuit());
  EXPECT_FALSE(PellamReadIniFile("/nonexistent.ini"));
  EXPECT_FALSE(PellamWriteIniFile("/tmp/never-written.ini"));
  EXPECT_FALSE(std::filesystem::exists("/tmp/never-written.ini"));
  EXPECT_FALSE(PellamSetCallbackFunction(nullptr, nullptr));
  EXPECT_TRUE(PellamShutdown()) << "only ends the core library";

  // The registry entries work at any time, under the product's own key.
  PellamWriteRegistry("Receiver", "Left", "120");
  char value[VZ_FLAT_REGISTRY_VALUE_SIZE] = {};
  PellamReadRegistry("Receiver", "Left", "0", value);
  EXPECT_STREQ(value, "120");
  PellamReadRegistry("Receiver", "Missing", "default", value);
  EXPECT_STREQ(value, "default");
}

class PellamFlatEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_OUTSIDE_NETNS();
    ASSERT_TRUE(registry.copyStore(VZ_PELLAM_TEST_STORE));
    ASSERT_TRUE(PellamInitialize(0));
  }
  void TearDown() override { EXPECT_TRUE(PellamShutdown()); }
  TemporaryRegistry registry;
};

TEST_F(PellamFlatEngine, FirstAnswers) {
  EXPECT_TRUE(PellamIsInitialized());
  EXPECT_TRUE(PellamGetValid());
  EXPECT_FALSE(PellamReceiveSenderData());
  EXPECT_STREQ(PellamGetAddress(), "234.5.6.7");
  PellamSetAddress(testGroup().c_str());  // away from the default group before anything else
  const char* general = PellamGetPointerPhrase(0);
  ASSERT_NE(general, nullptr);
  EXPECT_STREQ(general, "");
  EXPECT_STREQ(PellamGetPointerPhrase(2), "Kestova");
  EXPECT_STREQ(PellamGetPointerPhrase(99), "");
  int count = -1, category = -1;
  char text[VZ_FLAT_ERROR_TEXT_SIZE] = "x";
  PellamGetErrorMessage(&count, &category, text);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(category, 0);
  EXPECT_STREQ(text, "");
  unsigned char rgb[3] = {};
  PellamGetPointerColor(0, rgb);
  EXPECT_EQ(rgb[0], 255);
  EXPECT_TRUE(PellamSetCallbackFunction(nullptr, nullptr));
  EXPECT_FALSE(PellamCheckQuit());
}

// A text result lives in this thread's buffer until its next text result.
TEST_F(PellamFlatEngine, TextResultsShareTheThreadsBuffer) {
  PellamSetAddress(testGroup().c_str());
  const std::string phrase(127, 'p');
  PellamSetPointerPhrase(3, std::string(400, 'p').c_str());
  const char* first = PellamGetPointerPhrase(3);
  EXPECT_EQ(std::string(first), phrase) << "kept at the filter's 127 bytes";
  const char* second = PellamGetPointerPhrase(2);
  EXPECT_EQ(first, second) << "one buffer";
  EXPECT_STREQ(first, "Kestova");
}

// A phrase is one line: one with a line break is refused, the phrase held
// stays, and a save after it holds every key as the save before it did.
TEST_F(PellamFlatEngine, APhraseWithALineBreakIsRefusedAndEverySaveHoldsEveryKey) {
  PellamSetAddress(testGroup().c_str());
  PellamSetPointerPhrase(2, "one line");
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("pellam_phrase_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string before = (folder / "before.ini").string(), after = (folder / "after.ini").string();
  ASSERT_TRUE(PellamWriteIniFile(before.c_str()));
  for (const char* broken : {"two\nlines", "one\rline", "ends\r\n", "\n"}) {
    PellamSetPointerPhrase(2, broken);
    EXPECT_STREQ(PellamGetPointerPhrase(2), "one line") << broken;
  }
  EXPECT_TRUE(PellamWriteIniFile(after.c_str()));
  const auto text = [](const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_NE(text(before).find("\nPointerDetailRaise1PointerPhrase=one line\n"), std::string::npos) << text(before);
  EXPECT_EQ(text(after), text(before));
  std::filesystem::remove_all(folder);
}

// A local change of group moves the remote-control channel too: a control
// on the old group no longer reaches the engine, one on the new group does.
TEST_F(PellamFlatEngine, SetAddressMovesTheRemoteControlChannel) {
  const koString before = testGroup(0), after = testGroup(1);
  PellamSetAddress(before.c_str());
  koObjectPtr<Stub> old = stubOn(before, 300);
  PellamSetTimeToLive(2);
  EXPECT_EQ(PellamGetTimeToLive(), 2ul);
  bool reached = false;
  for (int i = 0; i < 20 && !reached; ++i) reached = old->getTimeToLive() == 2;
  ASSERT_TRUE(reached) << "the control reaches the engine on its group";

  PellamSetAddress(after.c_str());
  EXPECT_STREQ(PellamGetAddress(), after.c_str());
  const int failedBefore = old->failed;
  old->getTimeToLive();
  EXPECT_GT(old->failed, failedBefore) << "the old group hears nothing";
  koObjectPtr<Stub> moved = stubOn(after, 300);
  reached = false;
  for (int i = 0; i < 20 && !reached; ++i) reached = std::strcmp(moved->getAddress().c_str(), after.c_str()) == 0;
  EXPECT_TRUE(reached) << "the new group does";
  old->close();
  moved->close();
}

// Every path that moves the receiver takes its remote control along to the
// group it receives, and leaves no membership of the group it left: its
// dialog's entry, a remote control, following its sender (back to where it
// began, as a sender moved away and back leads it), its own settings file.
TEST_F(PellamFlatEngine, EveryMoveTakesTheRemoteControlAlong) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("pellam_moves_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "moved.ini").string();
  const koString start = testGroup(0);
  PellamSetAddress(start.c_str());
  PellamSetSynchronizeSenderAddressOn(true);

  using Move = std::function<void(const koString& from, const koString& to)>;
  const struct {
    const char* path;
    int group;  // the testGroup the receiver moves to
    Move move;
  } moves[] = {
      {"its dialog", 1, [](const koString&, const koString& to) { PellamSetAddress(to.c_str()); }},
      {"a remote control", 2,
       [](const koString& from, const koString& to) {
         koObjectPtr<Stub> control = stubOn(from, 300);
         control->setAddress(to);
         control->close();
       }},
      {"following its sender", 0,
       [](const koString& from, const koString& to) {
         koObjectPtr<HeraldaSender> sender(new HeraldaSender);
         sender->setAddress(from);
         sender->setPort(8000);
         sender->open();
         Heralda record;
         record.multicastAddress = to;
         const auto moved = [&] { return std::strcmp(PellamGetAddress(), to.c_str()) == 0; };
         for (int i = 0; i < 50 && !moved(); ++i) {
           sender->send(record);
           eventually(moved, std::chrono::milliseconds(200));
         }
         sender->close();
       }},
      {"its own settings file", 3,
       [&file](const koString&, const koString& to) {
         std::ofstream(file) << "[Receiver]\nMulticastAddress=" << to.c_str() << "\n";
         EXPECT_TRUE(PellamReadIniFile(file.c_str()));
       }},
  };
  koString at = start;
  for (const auto& m : moves) {
    SCOPED_TRACE(m.path);
    const koString to = testGroup(m.group);
    m.move(at, to);
    EXPECT_STREQ(PellamGetAddress(), to.c_str());
    const std::set<std::string> only{to.c_str()};
    EXPECT_TRUE(eventually([&] { return joinedGroups() == only; }))
        << "joined: " << testing::PrintToString(joinedGroups());
    koObjectPtr<Stub> control = stubOn(to, 300);
    EXPECT_TRUE(eventually([&] { return control->getAddress() == to; }))
        << "a remote control on the receiver's group reaches it";
    control->close();
    at = to;
  }
  std::filesystem::remove_all(folder);
}

// Keys without a value, as a settings file may hold them: the count of
// rejected senders alone, then every key the engine writes with its value
// emptied. Each reads as its row's fallback (a count or a number as 0) or
// is refused (a group, which makes the read answer false); the rest of the
// file is read and the engine goes on.
TEST_F(PellamFlatEngine, KeysWithoutAValueReadAsTheirFallbacks) {
  const std::string group = testGroup().c_str();
  PellamSetAddress(group.c_str());
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("pellam_flat_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "empty.ini").string();

  PellamAddRejectionAddress("198.18.0.7");
  std::ofstream(path) << "[Receiver]\nNumberOfRejectionAddress=\n";
  ASSERT_TRUE(PellamReadIniFile(path.c_str()));
  EXPECT_EQ(PellamGetNumRejectionAddress(), 0u);

  PellamAddRejectionAddress("198.18.0.7");
  ASSERT_TRUE(PellamWriteIniFile(path.c_str()));
  std::ifstream written(path);
  std::string emptied, line;
  while (std::getline(written, line)) emptied += line.substr(0, line.find('=')) + (line[0] == '[' ? "\n" : "=\n");
  written.close();
  std::ofstream(path) << emptied;
  EXPECT_FALSE(PellamReadIniFile(path.c_str()));
  EXPECT_EQ(PellamGetNumRejectionAddress(), 0u);
  EXPECT_STREQ(PellamGetAddress(), group.c_str());
  EXPECT_EQ(PellamGetTimeToLive(), 0ul);
  EXPECT_EQ(PellamGetPointer(0), 0);
  EXPECT_STREQ(PellamGetPointerPhrase(2), "");
  EXPECT_TRUE(PellamGetValid());
  std::filesystem::remove_all(folder);
}

// A second start without a stop stops the first engine cleanly first.
TEST_F(PellamFlatEngine, InitializeTwice) {
  PellamSetAddress(testGroup().c_str());
  ASSERT_TRUE(PellamInitialize(0));
  PellamSetAddress(testGroup().c_str());
  EXPECT_TRUE(PellamIsInitialized());
  EXPECT_TRUE(PellamGetValid());
}

}  // namespace
