// The flat interface of the engine library: every entry without an engine,
// and the entries that do more than forward with one.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "OrrinStub.h"
#include "engine_rig.h"
#include "orrin_flat.h"
#include "OrrinIfCases.h"
#include "orrin_flat_cases.h"
#include "orrin_library.h"
#include "orrin_skeleton.h"
#include "vzRMIProperty.h"

using namespace orrintest;
using namespace std::chrono_literals;

namespace {

// An engine interface nobody calls: the cases call the flat entries.
class NoEngine : public OrrinIfFake {};

int countEvents(const char*, intptr_t, void* user) {
  ++*static_cast<int*>(user);
  return 0;
}

// Without an engine every forwarding entry answers 0, false or an empty
// text (never a null pointer) and leaves out-parameters alone; the library's
// own entries do nothing but the registry and Shutdown.
TEST(OrrinFlat, EveryEntryWithoutAnEngine) {
  ASSERT_EQ(OrrinIsInitialized(), 0);
  NoEngine unused;
  for (const auto& row : OrrinFlatCases()) {
    SCOPED_TRACE(row.name);
    const rmitest::Bytes got = row.call(unused);
    for (unsigned char b : got) ASSERT_EQ(b, 0);
  }
  EXPECT_TRUE(unused.calls().empty());

  using TextEntry = const char* (*)();
  for (TextEntry entry : {TextEntry{&OrrinGetAddress}, &OrrinCreateIPv4Address, &OrrinCreateIPv6Address,
                          &OrrinGetCaption}) {
    ASSERT_NE(entry(), nullptr);
    EXPECT_STREQ(entry(), "");
  }
  using IndexedText = const char* (*)(int);
  for (IndexedText entry : {IndexedText{&OrrinGetVideoSourceFriendlyName}, &OrrinGetAudioSourceFriendlyName,
                            &OrrinGetVideoSourcePropertyPageName, &OrrinGetAudioSourcePropertyPageName,
                            &OrrinGetVideoEncoderFriendlyName, &OrrinGetAudioEncoderFriendlyName}) {
    ASSERT_NE(entry(0), nullptr);
    EXPECT_STREQ(entry(0), "");
  }
  int a = 7, b = 8;
  char text[128] = "untouched";
  OrrinGetErrorMessage(&a, &b, text);
  EXPECT_EQ(a, 7);
  EXPECT_STREQ(text, "untouched");
  OrrinGetErrorMessage(nullptr, nullptr, nullptr);  // null out-pointers are no fault

  OrrinSetAddress("239.1.2.3");
  OrrinSetAddress(nullptr);
  OrrinSetTimeToLive(3);
  OrrinSendStatus();
  EXPECT_FALSE(OrrinCheckQuit());
  EXPECT_FALSE(OrrinWriteIniFile((scratchDirectory() + "/none.ini").c_str()));
  EXPECT_FALSE(OrrinReadIniFile(nullptr));
  int events = 0;
  EXPECT_TRUE(OrrinSetUICallbackFunction(&countEvents, &events));
  EXPECT_EQ(events, 0);
  EXPECT_TRUE(OrrinShutdown());
  EXPECT_EQ(OrrinIsInitialized(), 0);
}

// The registry entries work with or without an engine: a missing value
// gives the default, and the copy fits the caller's 256 bytes.
TEST(OrrinFlat, RegistryEntries) {
  char value[256];
  std::memset(value, 'x', sizeof value);
  OrrinReadRegistry("SenderRemote", "Nothing", "fallback", value);
  EXPECT_STREQ(value, "fallback");
  OrrinWriteRegistry("SenderRemote", "Address", "239.9.9.9");
  OrrinReadRegistry("SenderRemote", "Address", "fallback", value);
  EXPECT_STREQ(value, "239.9.9.9");
  const std::string longText(300, 'a');
  OrrinReadRegistry("SenderRemote", "Missing", longText.c_str(), value);
  EXPECT_EQ(std::strlen(value), 255u);
  OrrinReadRegistry("SenderRemote", "Missing", nullptr, value);
  EXPECT_STREQ(value, "");
}

// The entries that do more than forward, on a running engine.
TEST(OrrinFlat, WithAnEngine) {
  SKIP_OUTSIDE_NETNS();
  ASSERT_TRUE(registerModules());
  useTestRates();
  ASSERT_TRUE(OrrinInitialize(0));
  EXPECT_EQ(OrrinIsInitialized(), 1);
  const koString group = testGroup();
  OrrinSetAddress(group.c_str());
  EXPECT_STREQ(OrrinGetAddress(), group.c_str());

  // Text results: one buffer per thread, overwritten by the next.
  const char* video = OrrinGetVideoSourceFriendlyName(0);
  EXPECT_STREQ(video, "Still Picture");
  const char* audio = OrrinGetAudioSourceFriendlyName(0);
  EXPECT_EQ(video, audio);
  EXPECT_STREQ(video, "Test Tone");
  OrrinSetCaption("");
  ASSERT_NE(OrrinGetCaption(), nullptr);
  EXPECT_STREQ(OrrinGetCaption(), "");
  // A text longer than the buffer is cut to it, at a character boundary.
  std::string longCaption;
  while (longCaption.size() < 2000) longCaption += "\xE3\x81\x82";
  OrrinSetCaption(longCaption.c_str());
  const std::string cut = OrrinGetCaption();
  EXPECT_LE(cut.size(), 1023u);
  EXPECT_EQ(cut.size() % 3, 0u);
  EXPECT_EQ(longCaption.compare(0, cut.size(), cut), 0);

  int count = -1, category = -1;
  char text[128];
  OrrinGetErrorMessage(&count, &category, text);
  EXPECT_EQ(count, 0);
  EXPECT_STREQ(text, "");
  int width = 0, height = 0;
  OrrinGetBulgelensMaskSize(&width, &height);
  EXPECT_EQ(width, 160);
  EXPECT_EQ(height, 120);

  // The skeleton followed the address: a remote control on the group finds
  // it, and a remote quit reaches the host's poll.
  koObjectPtr<QuietStub> stub(new QuietStub);
  moveTo(*stub, group);
  stub->open();
  EXPECT_TRUE(waitFor([&] { return stub->getAddress() == group; }, 5s));
  EXPECT_FALSE(OrrinCheckQuit());
  stub->quit();
  EXPECT_TRUE(waitFor([] { return OrrinCheckQuit(); }, 3s));
  stub->close();

  // A caption is one line: one with a line break is refused, the caption
  // held stays, and the settings file keeps it.
  OrrinSetCaption("one line");
  for (const char* broken : {"two\nlines", "one\rline", "ends\r\n", "\n"}) {
    OrrinSetCaption(broken);
    EXPECT_STREQ(OrrinGetCaption(), "one line") << broken;
  }

  const std::string file = scratchDirectory() + "/flat.ini";
  EXPECT_TRUE(OrrinWriteIniFile(file.c_str()));
  EXPECT_NE(readText(file).find("\nCaption=one line\n"), std::string::npos) << readText(file);
  OrrinSetCaption("");
  EXPECT_TRUE(OrrinReadIniFile(file.c_str()));
  EXPECT_STREQ(OrrinGetCaption(), "one line");

  // The remote control's channel follows the time to live and the group a
  // file read gives, as it follows the flat setters.
  const koString moved = testGroup(1);
  std::ofstream(file, std::ios::trunc) << "[Sender]\nMulticastAddress=" << moved.c_str() << "\nMulticastTimeToLive=3\n";
  EXPECT_TRUE(OrrinReadIniFile(file.c_str()));
  const koObjectPtr<vzRMIProperty> channel = orrin::skeleton()->getRMIProperty();
  EXPECT_EQ(channel->getTimeToLive(), 3u);
  EXPECT_EQ(channel->getAddress(), moved);
  EXPECT_TRUE(OrrinShutdown());
  EXPECT_EQ(OrrinIsInitialized(), 0);
  EXPECT_STREQ(OrrinGetCaption(), "");  // unbound again
}

// The keys of "SettingNotApplied" the engine raises.
int recordNotApplied(const char* event, intptr_t datum, void* user) {
  if (std::string(event) == "SettingNotApplied")
    static_cast<std::vector<std::string>*>(user)->push_back(reinterpret_cast<const char*>(datum));
  return 0;
}

// Started with its settings file, the engine's first status record leaves on
// the file's group with its values, and the remote control's channel opens
// there with the file's time to live; a callback registered before the
// start hears what the file's read refused.
TEST(OrrinFlat, StartedWithItsSettingsFileEverythingIsOnItsGroup) {
  SKIP_OUTSIDE_NETNS();
  ASSERT_TRUE(registerModules());
  useTestRates();
  const koString group = testGroup();
  const std::string file = scratchDirectory() + "/start.ini";
  std::ofstream(file) << "[Sender]\nMulticastAddress=" << group.c_str()
                      << "\nMulticastTimeToLive=2\nFocusDisplay=Bulgelens\nMulticastPacketSize=12\n";
  StatusListener status(group);
  std::vector<std::string> refused;
  OrrinSetUICallbackFunction(&recordNotApplied, &refused);
  int read = -1;
  ASSERT_TRUE(OrrinInitializeWithSettingsFile(0, file.c_str(), &read));
  EXPECT_EQ(read, 0);  // a value refused, the others applied
  EXPECT_EQ(refused, std::vector<std::string>{"MulticastPacketSize"});
  ASSERT_TRUE(status.waitBeyond(0));
  EXPECT_EQ(status.last().focusDisplay, 2);
  const koObjectPtr<vzRMIProperty> channel = orrin::skeleton()->getRMIProperty();
  EXPECT_EQ(channel->getAddress(), group);
  EXPECT_EQ(channel->getTimeToLive(), 2u);
  EXPECT_TRUE(OrrinShutdown());

  // Without a file, as OrrinInitialize.
  refused.clear();
  ASSERT_TRUE(OrrinInitializeWithSettingsFile(0, nullptr, &read));
  EXPECT_EQ(read, 0);
  EXPECT_EQ(OrrinGetFocusDisplay(), 0);
  EXPECT_TRUE(OrrinShutdown());
}

}  // namespace
