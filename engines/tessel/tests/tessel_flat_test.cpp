// The library's flat entries as a host calls them: what they answer without
// an engine, the registry before the first start, start and stop, the
// remote-control channel, new group addresses, and the host's side of the
// request queues.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TesselStub.h"
#include "netns_test.h"
#include "settings_store.h"
#include "tessel_flat.h"
#include "tessel_testing.h"
#include "test_group.h"

extern char** environ;

namespace {

class FlatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_OUTSIDE_NETNS();
    ASSERT_TRUE(tesseltest::registerModules());
  }
  void TearDown() override { TesselShutdown(); }
};

// Every entry but start, stop and the registry answers nothing without an
// engine: before the first start and after a stop alike.
void expectNoEngine() {
  EXPECT_EQ(TesselGetNumMediaReceiver(), 0);
  EXPECT_FALSE(TesselAddMediaReceiver("239.1.1.1"));
  EXPECT_FALSE(TesselRemoveMediaReceiver(0));
  EXPECT_FALSE(TesselGetMediaReceiverValid(0));
  EXPECT_STREQ(TesselGetMediaReceiverAddress(0), "");
  EXPECT_STREQ(TesselGetMediaReceiverCaption(0), "");
  int a = 7, b = 7;
  TesselGetMediaReceiverVideoSize(0, &a, &b);
  TesselGetMediaReceiverVideoPosition(0, &a, &b);
  EXPECT_EQ(a, 7);
  EXPECT_EQ(b, 7);
  TesselSetVideoWindowMinimize(true);
  EXPECT_FALSE(TesselGetVideoWindowMinimize());
  EXPECT_FALSE(TesselCheckQuit());
  char address[VZ_FLAT_QUEUED_ADDRESS_SIZE] = "untouched";
  EXPECT_FALSE(TesselCheckRequestAddMediaReceiver(address));
  EXPECT_STREQ(address, "untouched");
  int index = 7;
  EXPECT_FALSE(TesselCheckRequestRemoveMediaReceiver(&index));
  EXPECT_EQ(index, 7);
  EXPECT_FALSE(TesselWriteIniFile("/tmp/never.ini"));
  EXPECT_FALSE(TesselReadIniFile("/tmp/never.ini"));
  EXPECT_FALSE(TesselSetUICallbackFunction(nullptr, nullptr));
  TesselSetAddress("239.1.1.1");
  EXPECT_STREQ(TesselGetAddress(), "");
  TesselSetTimeToLive(3);
  EXPECT_EQ(TesselGetTimeToLive(), 0ul);
  EXPECT_STREQ(TesselCreateIPv4Address(), "");
  EXPECT_STREQ(TesselCreateIPv6Address(), "");
  // The registry entries work without an engine.
  TesselWriteRegistry("MultiReceiverRemote", "Flat", "value");
  char value[VZ_FLAT_REGISTRY_VALUE_SIZE] = {};
  TesselReadRegistry("MultiReceiverRemote", "Flat", "default", value);
  EXPECT_STREQ(value, "value");
  TesselReadRegistry("MultiReceiverRemote", "Missing", "default", value);
  EXPECT_STREQ(value, "default");
}

// The registry entries before any start read and write under the product's
// own key, as after it: a program reads its stored language so before its
// engine starts, and no key of a product without a name is left behind. In
// a process of its own, where nothing named the product yet.
TEST(FlatRegistry, BeforeTheFirstStartUnderTheProductsKey) {
  const char* const kChild = "TESSEL_FLAT_FRESH_PROCESS";
  if (!std::getenv(kChild)) {
    const std::string filter = std::string("--gtest_filter=") +
                               ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "." +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name();
    char self[] = "/proc/self/exe";
    char* argv[] = {self, const_cast<char*>(filter.c_str()), nullptr};
    setenv(kChild, "1", 1);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self, nullptr, nullptr, argv, environ);
    unsetenv(kChild);
    ASSERT_EQ(spawned, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's failures are above";
    return;
  }
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("tessel_flat_store_" + std::to_string(getpid()));
  std::filesystem::remove_all(root);
  setenv("VARZEL_REGISTRY", root.c_str(), 1);
  const std::string product = "Software\\Kestova\\Varzel Software (03.11.11)\\1.1.1.1\\MultiReceiver";
  platform::settings::Store store{root};
  ASSERT_TRUE(store.writeString(platform::settings::Hive::CurrentUser, product, "Language", "en"));
  char value[VZ_FLAT_REGISTRY_VALUE_SIZE] = {};
  TesselReadRegistry("MultiReceiver", "Language", "ja", value);
  EXPECT_STREQ(value, "en");
  TesselWriteRegistry("MultiReceiver", "Written", "before the start");
  EXPECT_EQ(store.readString(platform::settings::Hive::CurrentUser, product, "Written").value_or("none"),
            "before the start");
  EXPECT_EQ(store.subKeys(platform::settings::Hive::CurrentUser, "Software"), std::vector<std::string>{"Kestova"});
  std::filesystem::remove_all(root);
}

TEST_F(FlatTest, WithoutAnEngine_EntriesAnswerNothing) {
  {
    SCOPED_TRACE("before the start");
    expectNoEngine();
  }
  ASSERT_TRUE(TesselInitialize());
  EXPECT_TRUE(TesselShutdown());
  {
    SCOPED_TRACE("after the stop");
    expectNoEngine();
  }
  EXPECT_TRUE(TesselShutdown());  // once more: nothing to do
}

TEST_F(FlatTest, RemoteControlChannel_MovesOnlyToASoundGroupAndTimeToLive) {
  ASSERT_TRUE(TesselInitialize());
  EXPECT_TRUE(TesselInitialize());  // already started: nothing changes
  EXPECT_STREQ(TesselGetAddress(), "234.5.6.7");
  EXPECT_EQ(TesselGetTimeToLive(), 1ul);
  const std::string group = testGroup().c_str();
  TesselSetAddress(group.c_str());
  EXPECT_EQ(std::string(TesselGetAddress()), group);
  TesselSetAddress("10.0.0.1");  // no multicast group
  TesselSetAddress(nullptr);
  EXPECT_EQ(std::string(TesselGetAddress()), group);
  TesselSetTimeToLive(5);
  EXPECT_EQ(TesselGetTimeToLive(), 5ul);
  TesselSetTimeToLive(0);
  TesselSetTimeToLive(256);
  EXPECT_EQ(TesselGetTimeToLive(), 5ul);
}

TEST_F(FlatTest, NewAddresses_AreMulticastGroups) {
  ASSERT_TRUE(TesselInitialize());
  for (int n = 0; n < 20; ++n) {
    const std::string v4 = TesselCreateIPv4Address();
    in_addr a{};
    ASSERT_EQ(inet_pton(AF_INET, v4.c_str(), &a), 1) << v4;
    const uint32_t host = ntohl(a.s_addr);
    EXPECT_GE(host, 0xE0000100u) << v4;  // 224.0.1.0
    EXPECT_LE(host, 0xEFFFFFFEu) << v4;  // 239.255.255.254
    const std::string v6 = TesselCreateIPv6Address();
    in6_addr b{};
    ASSERT_EQ(inet_pton(AF_INET6, v6.c_str(), &b), 1) << v6;
    EXPECT_EQ(b.s6_addr[0], 0xFF) << v6;
  }
}

// The host's own adds and settings files, through the entries: a count
// without a value lists no stream, an address that is no multicast group
// makes none.
TEST_F(FlatTest, SettingsFilesAndAdds_MakeStreamsOfMulticastGroupsOnly) {
  ASSERT_TRUE(TesselInitialize());
  TesselSetAddress(testGroup(30).c_str());
  const std::string group = testGroup(1).c_str();
  ASSERT_TRUE(TesselAddMediaReceiver(group.c_str()));
  for (const char* address : {"2147483647", "5abc", "", "198.18.0.1"})
    EXPECT_FALSE(TesselAddMediaReceiver(address)) << address;
  EXPECT_FALSE(TesselAddMediaReceiver(nullptr));
  EXPECT_EQ(TesselGetNumMediaReceiver(), 1);

  const std::string file = "/tmp/vz_tessel_flat_" + std::to_string(getpid()) + ".ini";
  std::ofstream(file) << "[MultiReceiver]\nNumberOfMediaReceiver=\n";
  ASSERT_TRUE(TesselReadIniFile(file.c_str()));
  EXPECT_EQ(TesselGetNumMediaReceiver(), 0);
  std::ofstream(file) << "[MultiReceiver]\nNumberOfMediaReceiver=3\nMediaReceiver0Address=5abc\n"
                         "MediaReceiver1Address=2147483647\nMediaReceiver2Address="
                      << group << "\n";
  EXPECT_FALSE(TesselReadIniFile(file.c_str()));  // its entries that are no group not taken
  ASSERT_EQ(TesselGetNumMediaReceiver(), 1);
  EXPECT_EQ(std::string(TesselGetMediaReceiverAddress(0)), group);
  std::remove(file.c_str());
}

class Stub : public TesselStub {
 public:
  void invokeNotify(const koString&, bool) override {}
};

// A remote caller queues through the engine's skeleton on its channel; the
// host pops with the entries, a removal giving the index the stream has then.
TEST_F(FlatTest, RemoteRequests_ArePoppedThroughTheEntries) {
  ASSERT_TRUE(TesselInitialize());
  const koString channel = testGroup(30);
  TesselSetAddress(channel.c_str());
  koObjectPtr<Stub> stub(new Stub);
  koObjectPtr<vzRMIProperty> settings = stub->getRMIProperty();
  settings->setAddress(channel);
  settings->setInvokeTimeout(3000);
  stub->setRMIProperty(settings);
  ASSERT_TRUE(stub->open());

  const std::string longest(VZ_FLAT_QUEUED_ADDRESS_SIZE - 1, '9');
  ASSERT_TRUE(stub->addMediaReceiver(testGroup(1)));
  ASSERT_TRUE(stub->_requestAddMediaReceiver(""));
  ASSERT_TRUE(stub->_requestAddMediaReceiver(longest.c_str()));
  char address[VZ_FLAT_QUEUED_ADDRESS_SIZE];
  ASSERT_TRUE(TesselCheckRequestAddMediaReceiver(address));
  EXPECT_STREQ(address, testGroup(1).c_str());
  ASSERT_TRUE(TesselCheckRequestAddMediaReceiver(address));
  EXPECT_STREQ(address, "");
  ASSERT_TRUE(TesselCheckRequestAddMediaReceiver(address));
  EXPECT_EQ(std::string(address), longest);
  EXPECT_FALSE(TesselCheckRequestAddMediaReceiver(address));
  EXPECT_EQ(std::string(address), longest);

  ASSERT_TRUE(TesselAddMediaReceiver(testGroup(1).c_str()));
  ASSERT_TRUE(TesselAddMediaReceiver(testGroup(2).c_str()));
  int a = 7, b = 7;  // a bad index leaves the caller's outputs alone
  TesselGetMediaReceiverVideoSize(2, &a, &b);
  TesselGetMediaReceiverVideoPosition(-1, &a, &b);
  EXPECT_EQ(a, 7);
  EXPECT_EQ(b, 7);
  TesselGetMediaReceiverVideoSize(1, &a, nullptr);
  EXPECT_EQ(a, 1);  // no picture yet: the window's default size
  ASSERT_TRUE(stub->removeMediaReceiver(1));
  ASSERT_TRUE(TesselRemoveMediaReceiver(0));  // the host's own removal moves the stream down
  int index = -1;
  ASSERT_TRUE(TesselCheckRequestRemoveMediaReceiver(&index));
  EXPECT_EQ(index, 0);
  EXPECT_TRUE(TesselRemoveMediaReceiver(index));
  EXPECT_EQ(TesselGetNumMediaReceiver(), 0);

  stub->quit();
  EXPECT_TRUE(tesseltest::waitFor([] { return TesselCheckQuit(); }));
  stub->close();
}

}  // namespace
