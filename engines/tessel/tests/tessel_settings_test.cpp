// The engine's settings: the stream list in the settings file's section
// "MultiReceiver" and "VideoWindowMinimize" in the registry.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine_rig.h"
#include "koIniFile.h"
#include "message_box.h"
#include "not_text_files.h"
#include "temporary_registry.h"

namespace {

using tesseltest::EngineTest;
namespace fs = std::filesystem;

class SettingsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    folder = fs::temp_directory_path() / ("vz_tessel_settings_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    file = (folder / "streams.ini").string();
  }
  void TearDown() override {
    EngineTest::TearDown();
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  std::string contents() const {
    std::ifstream in(file);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  void writeFile(const std::string& text) const { std::ofstream(file) << text; }

  fs::path folder;
  std::string file;
};

TEST_F(SettingsTest, WrittenStreams_AreReadBackInTheirOrder) {
  add(2);
  add(0);
  add(3);
  ASSERT_TRUE(engine->writeIniFile(file.c_str()));
  const koIniFile ini(file.c_str());
  EXPECT_EQ(ini.readUInt("MultiReceiver", "NumberOfMediaReceiver", 99), 3u);
  EXPECT_STREQ(ini.readString("MultiReceiver", "MediaReceiver1Address", "").c_str(), group(0).c_str());

  engine->removeMediaReceiver(0);
  add(5);
  log.clear();
  ASSERT_TRUE(engine->readIniFile(file.c_str()));
  EXPECT_EQ(addresses(), (std::vector<std::string>{group(2).c_str(), group(0).c_str(), group(3).c_str()}));
  EXPECT_EQ(log.names(), (std::vector<std::string>{"TimerStop", "RemoveMediaReceiver", "RemoveMediaReceiver",
                                                   "RemoveMediaReceiver", "AddMediaReceiver", "AddMediaReceiver",
                                                   "AddMediaReceiver", "TimerStart"}));
  EXPECT_EQ(log.count("RemoveMediaReceiver", 0), 3);
}

TEST_F(SettingsTest, WriteIniFile_WithoutStreams_WritesTheCountAlone) {
  ASSERT_TRUE(engine->writeIniFile(file.c_str()));
  EXPECT_EQ(contents(), "[MultiReceiver]\nNumberOfMediaReceiver=0\n");
}

TEST_F(SettingsTest, AFileThatCannotBeUsed_IsRefusedWithoutEvents) {
  const std::string missing = (folder / "missing.ini").string();
  EXPECT_FALSE(engine->readIniFile(missing.c_str()));
  EXPECT_FALSE(engine->readIniFile(""));
  EXPECT_FALSE(engine->writeIniFile(""));
  EXPECT_FALSE(engine->writeIniFile((folder / "no" / "such.ini").string().c_str()));
  EXPECT_TRUE(log.names().empty());
}

// A settings file that is no 8-bit text (an editor's UTF-16, say): a save
// into it answers false and leaves every byte, and a load changes nothing.
TEST_F(SettingsTest, AFileThatIsNoText_IsLeftAsItWas) {
  add(2);
  const std::vector<std::string> streams = addresses();
  for (const NotTextFile& c : notTextFiles("[MultiReceiver]\r\nNumberOfMediaReceiver=0\r\n")) {
    SCOPED_TRACE(c.name);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
    EXPECT_FALSE(engine->writeIniFile(file.c_str()));
    EXPECT_EQ(contents(), c.bytes);
    EXPECT_FALSE(engine->readIniFile(file.c_str()));
    EXPECT_EQ(addresses(), streams);
  }
}

// A file that holds no section "MultiReceiver" is no settings file: refused,
// the streams kept, no event.
TEST_F(SettingsTest, AFileWithoutTheSection_ChangesNothing) {
  add(0);
  add(1);
  log.clear();
  static constexpr char kBinary[] = "\x7f" "ELF\x02\x01\x01\0\0\0[\xff\xfe]\n\x89PNG\r\n\x1a\n";
  const std::pair<const char*, std::string> files[] = {
      {"Empty", ""},
      {"Binary", std::string(kBinary, sizeof kBinary - 1)},
      {"AnotherEnginesSection", "[Receiver]\nNumberOfMediaReceiver=1\nMediaReceiver0Address=239.9.9.9\n"},
      {"KeysWithoutASection", "NumberOfMediaReceiver=1\nMediaReceiver0Address=239.9.9.9\n"},
      {"PastTheSizeLimit", "[MultiReceiver]\nNumberOfMediaReceiver=0\n"}};
  for (const auto& [name, text] : files) {
    writeFile(text);
    if (std::string_view(name) == "PastTheSizeLimit") fs::resize_file(file, 17 * 1024 * 1024);
    EXPECT_FALSE(engine->readIniFile(file.c_str())) << name;
    EXPECT_EQ(addresses(), (std::vector<std::string>{group(0).c_str(), group(1).c_str()})) << name;
  }
  EXPECT_TRUE(log.names().empty());
}

struct ReadCase {
  const char* name;
  const char* file;
  std::vector<std::string> addresses;  // after reading
  std::vector<std::string> notApplied;  // keys named; any makes the read fail
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadIniFile : public SettingsTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadIniFile, ReplacesEveryStream) {
  add(0);
  writeFile(GetParam().file);
  log.clear();
  EXPECT_EQ(engine->readIniFile(file.c_str()), GetParam().notApplied.empty());
  EXPECT_EQ(addresses(), GetParam().addresses);
  EXPECT_EQ(log.notApplied(), GetParam().notApplied);
  EXPECT_EQ(log.count("TimerStop"), 1);
  EXPECT_EQ(log.count("TimerStart"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadIniFile,
    ::testing::Values(
        ReadCase{"NoCount", "[MultiReceiver]\nMediaReceiver0Address=239.9.9.9\n", {}, {}},
        // A missing address key reads as the default group.
        ReadCase{"MissingAddress", "[MultiReceiver]\nNumberOfMediaReceiver=2\nMediaReceiver0Address=239.9.9.9\n",
                 {"239.9.9.9", "234.5.6.7"}, {}},
        // Address keys beyond the count are not read.
        ReadCase{"KeysBeyondTheCount",
                 "[MultiReceiver]\nNumberOfMediaReceiver=1\nMediaReceiver0Address=239.9.9.8\n"
                 "MediaReceiver1Address=239.9.9.9\n",
                 {"239.9.9.8"}, {}},
        // A count without a value lists nothing.
        ReadCase{"EmptyCount", "[MultiReceiver]\nNumberOfMediaReceiver=\nMediaReceiver0Address=239.9.9.9\n", {}, {}},
        // Addresses that are no multicast group are refused and named; the
        // others are read.
        ReadCase{"AddressesThatAreNoGroup",
                 "[MultiReceiver]\nNumberOfMediaReceiver=5\nMediaReceiver0Address=2147483647\n"
                 "MediaReceiver1Address=5abc\nMediaReceiver2Address=\nMediaReceiver3Address=239.9.9.7\n"
                 "MediaReceiver4Address=ff15::9\n",
                 {"239.9.9.7", "ff15::9"},
                 {"MediaReceiver0Address", "MediaReceiver1Address", "MediaReceiver2Address"}},
        ReadCase{"AnAddressOutOfRange",
                 "[MultiReceiver]\nNumberOfMediaReceiver=3\nMediaReceiver0Address=234.5.6.3\n"
                 "MediaReceiver1Address=234.5.6.300\nMediaReceiver2Address=234.5.6.5\n",
                 {"234.5.6.3", "234.5.6.5"},
                 {"MediaReceiver1Address"}},
        // A byte-order mark hides no section.
        ReadCase{"ByteOrderMark",
                 "\xEF\xBB\xBF[MultiReceiver]\nNumberOfMediaReceiver=1\nMediaReceiver0Address=239.9.9.9\n",
                 {"239.9.9.9"}, {}},
        // A count beyond any list reads the addresses present, no default.
        ReadCase{"CountBeyondAnyList",
                 "[MultiReceiver]\nNumberOfMediaReceiver=99999999999999999999\nMediaReceiver0Address=239.9.9.1\n"
                 "MediaReceiver1Address=239.9.9.2\nMediaReceiver3Address=239.9.9.3\n",
                 {"239.9.9.1", "239.9.9.2", "239.9.9.3"}, {}},
        // An address listed before as it stands is left out, and the read
        // holds (its stream is listed): the missing keys' default group
        // comes once.
        ReadCase{"GroupsListedTwice",
                 "[MultiReceiver]\nNumberOfMediaReceiver=6\nMediaReceiver0Address=FF15::1234\n"
                 "MediaReceiver1Address=FF15::1234\nMediaReceiver2Address=239.9.9.9\n"
                 "MediaReceiver3Address=239.9.9.9\n",
                 {"FF15::1234", "239.9.9.9", "234.5.6.7"}, {}},
        // One group in other spellings is listed in each: the Add menu takes
        // each of them.
        ReadCase{"OneGroupInOtherSpellings",
                 "[MultiReceiver]\nNumberOfMediaReceiver=3\nMediaReceiver0Address=FF15::AB\n"
                 "MediaReceiver1Address=ff15::ab\nMediaReceiver2Address=ff15:0::ab\n",
                 {"FF15::AB", "ff15::ab", "ff15:0::ab"}, {}}),
    [](const auto& row) { return std::string(row.param.name); });

// A stream the engine cannot make (its plug-ins missing: a box) fails the
// read, which names its key after those of the file's entries that are no
// group; the file's other streams are added.
TEST_F(SettingsTest, EntriesNotTaken_FailTheReadAndAreNamedTheFilesFirst) {
  writeFile(std::string("[MultiReceiver]\nNumberOfMediaReceiver=4\nMediaReceiver0Address=") + group(0).c_str() +
            "\nMediaReceiver1Address=" + group(1).c_str() + "\nMediaReceiver2Address=hello\nMediaReceiver3Address=" +
            group(3).c_str() + "\n");
  int boxes = 0;
  auto previous = platform::setMessageBoxHandler([&](std::string_view, std::string_view, auto) {
    ++boxes;
    return platform::MessageBoxAnswer::Ok;
  });
  // Group 1's receiver is made in a store without the plug-ins.
  std::unique_ptr<TemporaryRegistry> empty;
  log.setHandler([&](const tesseltest::EventLog::Event& event) {
    if (event.name == "AddMediaReceiver")
      empty = event.address == group(1).c_str() ? std::make_unique<TemporaryRegistry>() : nullptr;
  });
  const bool read = engine->readIniFile(file.c_str());
  log.setHandler(nullptr);
  empty.reset();
  platform::setMessageBoxHandler(previous);
  EXPECT_FALSE(read);
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(addresses(), (std::vector<std::string>{group(0).c_str(), group(3).c_str()}));
  EXPECT_EQ(log.notApplied(), (std::vector<std::string>{"MediaReceiver2Address", "MediaReceiver1Address"}));
}

// A count is cut to what the engine takes; a negative one lists nothing.
TEST_F(SettingsTest, CountsOutsideTheEnginesRange_AddNoMoreStreamsThanItTakes) {
  koObjectPtr<Tessel> small(new Tessel(2));
  ASSERT_TRUE(small->initialize());
  for (const auto& [count, streams] :
       {std::pair{"4294967295", 2}, {"99", 2}, {"3", 2}, {"-1", 0}, {"-4294967295", 0}}) {
    writeFile(std::string("[MultiReceiver]\nNumberOfMediaReceiver=") + count +
              "\nMediaReceiver0Address=239.9.9.1\nMediaReceiver1Address=239.9.9.2\nMediaReceiver2Address=239.9.9.3\n");
    ASSERT_TRUE(small->readIniFile(file.c_str()));
    EXPECT_EQ(small->getNumMediaReceiver(), streams) << count;
  }
  small->shutdown();
}

// "VideoWindowMinimize" is read at initialize, without regard to case, and
// written at shutdown.
TEST_F(SettingsTest, VideoWindowMinimize_RoundTripsThroughTheRegistry) {
  struct Row {
    const char* stored;
    bool minimized;
  };
  for (const Row& row : {Row{"True", true}, Row{"TRUE", true}, Row{"true", true}, Row{"False", false},
                         Row{"yes", false}, Row{"", false}}) {
    SCOPED_TRACE(row.stored);
    koRegistry registry;
    ASSERT_TRUE(registry.createKey("1.1.1.1", koRegistry::CurrentUser));
    registry.writeString("MultiReceiver", "VideoWindowMinimize", row.stored);
    koObjectPtr<Tessel> other(new Tessel);
    ASSERT_TRUE(other->initialize());
    EXPECT_EQ(other->getVideoWindowMinimize(), row.minimized);
    other->setVideoWindowMinimize(!row.minimized);
    other->shutdown();
    EXPECT_STREQ(registry.readString("MultiReceiver", "VideoWindowMinimize", "").c_str(),
                 row.minimized ? "False" : "True");
    registry.closeKey();
  }
}

}  // namespace
