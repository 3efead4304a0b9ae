// The receiver's settings file and registry values: a written file read
// into a fresh engine gives the same state; damaged files change only what
// their values allow; the registry values come back at the next start.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "PellamIfBindings.h"
#include "koRegistry.h"
#include "log_capture.h"
#include "netns_test.h"
#include "not_text_files.h"
#include "pellam_testing.h"
#include "temporary_registry.h"
#include "test_group.h"

using namespace pellamtest;

namespace {

// Calls c_str only on a non-empty koString and otherwise answers an empty std::string, so every
// text field of a State compares with plain ==.
std::string text(const koString& s) { return s.isEmpty() ? "" : s.c_str(); }

// Gives each case its own copy of the test registry store and a temporary directory for settings
// files, which TearDown removes after the case.
class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_OUTSIDE_NETNS();
    // A store of the case's own: what an earlier case's engine saved at its
    // stop would reach this one's start.
    ASSERT_TRUE(store.copyStore(VZ_PELLAM_TEST_STORE));
    // The directory name carries the process id, so test processes running side by side never
    // share files, while cases within one process reuse the same path.
    directory = std::filesystem::temp_directory_path() / ("pellam_settings_" + std::to_string(getpid()));
    std::filesystem::create_directories(directory);
  }
  void TearDown() override {
    // The error_code overload makes a failed removal answer through ec instead of throwing out of
    // TearDown.
    std::error_code ec;
    std::filesystem::remove_all(directory, ec);
  }
  // Answers the path of a file in the case's directory. A non-empty body is written under a
  // [Receiver] header, and the temporary ofstream closes at the end of that statement, so the file
  // is complete before the path returns. An empty body creates nothing, which the round-trip case
  // relies on, since writeIniFile makes that file itself.
  std::string file(const std::string& name, const std::string& body = {}) {
    const std::string path = (directory / name).string();
    if (!body.empty()) std::ofstream(path) << "[Receiver]\n" << body;
    return path;
  }
  TemporaryRegistry store;
  std::filesystem::path directory;
};

// Everything the file holds, as the engine answers it.
struct State {
  // The fields are declared in the same order as the brace initializer in of() fills them, and
  // that initializer depends on this order.
  std::string address;
  unsigned long ttl;
  bool follow;
  std::vector<std::string> rejections;
  int rate, count, packet, general, raisePointer, locusPointer, coordinate;
  bool raiseOn, locusOn, automatic;
  // One tuple per pointer slot: the shape, the phrase, then the R, G and B components.
  std::vector<std::tuple<int, std::string, int, int, int>> slots;

  // The brace list reads each getter straight into its field. It leaves rejections and slots
  // empty, and the two loops below fill them.
  static State of(Pellam& e) {
    State s{text(e.getAddress()), e.getTimeToLive(), e.getSynchronizeSenderAddressOn(), {},
            e.getPointerSenderMaxTransmissionRate(), e.getPointerSenderTransmissionCount(),
            e.getPointerSenderPacketSize(), e.getGeneralPointer(), e.getRaisePointer(), e.getLocusPointer(),
            e.getPointerCoordinate(), e.getRaiseOn(), e.getDrawLocusOn(), e.getPointerAutomaticSetupOn(), {}};
    // Reads the rejection list by index up to the count the engine reports, so the order of the
    // addresses counts in ==.
    for (unsigned i = 0; i < e.getNumRejectionAddress(); ++i) s.rejections.push_back(text(e.getRejectionAddress(i)));
    // Slots 0 to 6 follow the key order General, Locus, Raise1 to Raise5: the damaged-file cases
    // check the Locus colour in slot 1, Raise1 in slot 2 and Raise2 in slot 3.
    for (int slot = 0; slot < 7; ++slot) {
      // Zeroed, so a component the getter leaves unwritten compares as 0.
      unsigned char rgb[3] = {};
      e.getPointerColor(slot, rgb);
      s.slots.emplace_back(e.getPointer(slot), text(e.getPointerPhrase(slot)), rgb[0], rgb[1], rgb[2]);
    }
    return s;
  }
  // The defaulted == compares every member, including the contents and order of both vectors.
  friend bool operator==(const State&, const State&) = default;
};

TEST_F(Settings, WrittenFileReadsBackIntoAFreshEngine) {
  const koString group = testGroup();
  // No body, so only a path is made; writeIniFile creates the file.
  const std::string path = file("round.ini");
  State written;
  {
    // This engine lives in an inner block, so it stops before the fresh engine on the same group
    // starts.
    Engine e(testOptions(group));
    ASSERT_TRUE(e.started());
    e->setAddress(testGroup(1));
    e->setTimeToLive(3);
    e->setSynchronizeSenderAddressOn(true);
    for (const char* a : {"198.18.0.21", "198.18.0.22", "fd42::23"}) e->addRejectionAddress(a);
    e->setPointerSenderMaxTransmissionRate(2000000);
    e->setPointerSenderTransmissionCount(2);
    e->setPointerSenderPacketSize(2048);
    e->setGeneralPointer(5);
    e->setRaiseOn(false);
    e->setRaisePointer(11);
    e->setDrawLocusOn(true);
    e->setLocusPointer(8);
    e->setPointerCoordinate(0);
    for (int slot = 0; slot < 7; ++slot) {
      // Gives the slots the shapes 0, 5, 10, 3, 8, 1, 6, one distinct value for each slot within 0
      // to 11.
      e->setPointer(slot, (slot * 5) % 12);
      e->setPointerPhrase(slot, koString(("phrase " + std::to_string(slot)).c_str()));
      // Gives each slot a different colour, for example (0,100,250) for slot 0 and (6,100,244) for
      // slot 6, so swapped slots would not compare equal.
      const unsigned char rgb[3] = {static_cast<unsigned char>(slot), 100, static_cast<unsigned char>(250 - slot)};
      e->setPointerColor(slot, rgb);
    }
    ASSERT_TRUE(e->writeIniFile(path.c_str()));
    // Captured from the engine that wrote the file, after the write, as the state the file must
    // give back.
    written = State::of(*e);
  }
  Engine fresh(testOptions(group));
  ASSERT_TRUE(fresh.started());
  // The count before the load, so the check below sees exactly one rebuild caused by readIniFile.
  const unsigned builds = fresh->getNumBuilds();
  ASSERT_TRUE(fresh->readIniFile(path.c_str()));
  EXPECT_TRUE(State::of(*fresh) == written);
  EXPECT_EQ(fresh->getNumBuilds(), builds + 1) << "one rebuild at the end, even for a fresh engine";
  EXPECT_EQ(fresh->getAddress(), testGroup(1).c_str());
}

TEST_F(Settings, DamagedFilesChangeOnlyWhatTheirValuesAllow) {
  Engine e(testOptions(testGroup()));
  ASSERT_TRUE(e.started());
  // Five rejections, so the three-address case shows that a load replaces the list rather than
  // adding to it.
  for (const char* a : {"198.18.0.1", "198.18.0.2", "198.18.0.3", "198.18.0.4", "198.18.0.5"})
    e->addRejectionAddress(a);
  // 500 characters for slot 3's phrase; the case expects only 127 of them to be kept.
  const std::string longPhrase = "PointerDetailRaise2PointerPhrase=" + std::string(500, 'q') + "\n";
  const struct {
    const char* what;
    const char* body;
    bool (*holds)(Pellam& e);
  } cases[] = {
      {"a name in capitals", "PointerGeneralPointer=STAR\n", [](Pellam& p) { return p.getGeneralPointer() == 5; }},
      {"an unknown name", "PointerGeneralPointer=Pencil\n", [](Pellam& p) { return p.getGeneralPointer() == 0; }},
      {"a colour past 255 keeps its low byte", "PointerDetailLocusPointerColorG=300\n",
       [](Pellam& p) {
         unsigned char rgb[3] = {};
         p.getPointerColor(1, rgb);
         // 300 keeps its low byte: 300 - 256 = 44, checked in the green component of slot 1.
         return rgb[1] == 44;
       }},
      {"three rejections replace five", "NumberOfRejectionAddress=3\nRejectionAddress0=10.0.0.1\n"
                                        "RejectionAddress1=10.0.0.2\nRejectionAddress2=10.0.0.3\n",
       [](Pellam& p) { return p.getNumRejectionAddress() == 3 && text(p.getRejectionAddress(2)) == "10.0.0.3"; }},
      {"a count past what the file holds", "NumberOfRejectionAddress=100000\nRejectionAddress0=10.0.0.9\n",
       [](Pellam& p) { return p.getNumRejectionAddress() == 1; }},
      {"a negative count", "NumberOfRejectionAddress=-4\nRejectionAddress0=10.0.0.9\n",
       [](Pellam& p) { return p.getNumRejectionAddress() == 0; }},
      {"a time to live out of range", "MulticastTimeToLive=999\n", [](Pellam& p) { return p.getTimeToLive() == 1; }},
      {"a time to live that is no number reads as 0", "MulticastTimeToLive=abc\n",
       [](Pellam& p) { return p.getTimeToLive() == 0; }},
      {"a host instead of a group", "MulticastAddress=198.18.0.1\n",
       [](Pellam& p) { return p.getAddress() == testGroup(); }},
      {"the general pointer without a shape", "PointerGeneralPointer=none\n",
       [](Pellam& p) { return p.getGeneralPointer() == 12345; }},
      {"a pointer rate below the sender's floor", "PointerSenderMaxTransmissionRate=100\n",
       [](Pellam& p) { return p.getPointerSenderMaxTransmissionRate() != 100; }},
      {"a pointer packet size below the transport's", "PointerSenderPacketSize=12\n",
       [](Pellam& p) { return p.getPointerSenderPacketSize() != 12; }},
      {"a shape out of range", "PointerDetailGeneralPointer=42\n", [](Pellam& p) { return p.getPointer(0) == 0; }},
      {"an empty shape is 0", "PointerDetailRaise1Pointer=\n", [](Pellam& p) { return p.getPointer(2) == 0; }},
      {"a coordinate in capitals", "PointerCoordinate=VIDEOWINDOW\n",
       [](Pellam& p) { return p.getPointerCoordinate() == 1; }},
      {"an unknown coordinate", "PointerCoordinate=corner\n", [](Pellam& p) { return p.getPointerCoordinate() == 0; }},
      {"a switch in capitals", "SynchronizeSenderAddressOn=TRUE\n",
       [](Pellam& p) { return p.getSynchronizeSenderAddressOn(); }},
      {"a switch that is no switch", "SynchronizeSenderAddressOn=yes\n",
       [](Pellam& p) { return !p.getSynchronizeSenderAddressOn(); }},
      {"a negative transmission count", "PointerSenderTransmissionCount=-1\n",
       [](Pellam& p) { return p.getPointerSenderTransmissionCount() == 1; }},
      {"a phrase longer than the filter keeps", longPhrase.c_str(),
       [](Pellam& p) { return p.getPointerPhrase(3).length() == 127; }},
  };
  // A value refused makes the load answer false; one read as another does not.
  for (const auto& c : cases) {
    // Each case rewrites the same file; ofstream truncates it by default.
    const std::string path = file("damaged.ini", c.body);
    // A new capture for each case, so only this load's log lines are searched.
    LogCapture log;
    const bool read = e->readIniFile(path.c_str());
    bool refused = false;
    for (const std::string& line : log.lines()) refused = refused || line.find(" is not used") != std::string::npos;
    // A load must answer false exactly when some line says " is not used".
    EXPECT_EQ(read, !refused) << c.what;
    EXPECT_TRUE(c.holds(*e)) << c.what;
  }
}

// Every number of the file that its row does not take, a negative one or
// one past the row's range, is refused: the engine keeps its value and the
// report names the key. The rows reached by an operation, then each pointer
// slot's shape and colour (a colour past 255 keeps its low byte), then the
// count of rejected senders, which lists none.
TEST_F(Settings, NumbersTheRowsDoNotTakeAreRefused) {
  using engine_settings::Form;
  namespace rows = engine_settings::pellam;
  Engine e(testOptions(testGroup()));
  ASSERT_TRUE(e.started());
  // One rejection, so clearing the list shows up in the expected State.
  e->addRejectionAddress("198.18.0.7");
  struct Key {
    std::string key;
    const engine_settings::Setting& row;
  };
  std::vector<Key> keys;
  // Collects every file row with Value access whose form is Number or Rate, keyed by its own name.
  for (const auto& b : pellam::kSettings)
    if (b.access == engine_settings::Access::Value && b.row->file &&
        (b.row->form == Form::Number || b.row->form == Form::Rate))
      keys.push_back({b.row->key, *b.row});
  // Guards against a table that yields almost no rows, which would make the loop below check
  // little.
  ASSERT_GE(keys.size(), 4u);
  for (const char* slot : {"General", "Locus", "Raise1", "Raise2", "Raise3", "Raise4", "Raise5"}) {
    keys.push_back({std::string("PointerDetail") + slot + "Pointer", rows::kPointer});
    for (const char* c : {"R", "G", "B"})
      keys.push_back({std::string("PointerDetail") + slot + "PointerColor" + c, rows::kPointerColor});
  }
  // Two kinds of bad number: "-5" for every row, and each row's high + 1. For colour rows, high +
  // 1 is not refused; its low byte is taken instead, so the expected State sets every component to
  // 0.
  const struct {
    const char* what;
    std::string (*text)(const engine_settings::Setting&);
    bool colours;  // whether a colour's component is refused too
  } beyond[] = {
      {"negative", [](const engine_settings::Setting&) { return std::string("-5"); }, true},
      {"past the highest", [](const engine_settings::Setting& row) { return std::to_string(row.high + 1); }, false},
  };
  for (const auto& b : beyond) {
    SCOPED_TRACE(b.what);
    // The rejection count comes first in the file, given the same kind of bad value as its own
    // row.
    std::string body = "NumberOfRejectionAddress=" + b.text(rows::kNumberOfRejectionAddress) + "\n";
    for (const Key& k : keys) body += k.key + "=" + b.text(k.row) + "\n";
    // Taken after the previous round re-added the rejection, so both rounds start from the same
    // list.
    const State before = State::of(*e);
    LogCapture log;
    ASSERT_FALSE(e->readIniFile(file("numbers.ini", body).c_str()));
    State expected = before;
    // Even a refused count empties the rejection list.
    expected.rejections.clear();
    if (!b.colours)
      for (auto& slot : expected.slots) std::get<2>(slot) = std::get<3>(slot) = std::get<4>(slot) = 0;  // 256's low byte
    EXPECT_TRUE(State::of(*e) == expected);
    std::string lines;
    for (const std::string& line : log.lines()) lines += line + "\n";
    for (const Key& k : keys) {
      // In the high + 1 round, colour keys are taken as their low byte rather than refused, so no
      // refusal is looked for.
      if (&k.row == &rows::kPointerColor && !b.colours) continue;
      const std::string refused = k.key + "=" + b.text(k.row) + " is not used";
      EXPECT_NE(lines.find(refused), std::string::npos) << refused << "\n" << lines;
    }
    // The count is reported with " gives" instead of " is not used".
    const std::string listed = "NumberOfRejectionAddress=" + b.text(rows::kNumberOfRejectionAddress) + " gives";
    EXPECT_NE(lines.find(listed), std::string::npos) << lines;
    // Restores the single rejection for the next round.
    e->addRejectionAddress("198.18.0.7");
  }
}

// Values a load refuses are named to the host, as settings the engine did
// not take, and the load answers false; the other keys are applied.
TEST_F(Settings, RefusedValuesAreNamedToTheHost) {
  Engine e(testOptions(testGroup()));
  ASSERT_TRUE(e.started());
  std::vector<std::string> named;
  // Collects, in arrival order, the key names carried as C strings in the datum of each
  // SettingNotApplied event.
  e->setCallbackFunction(
      [](const char* event, std::intptr_t datum, void* user) {
        if (std::string_view(event) == "SettingNotApplied")
          static_cast<std::vector<std::string>*>(user)->push_back(reinterpret_cast<const char*>(datum));
        return 0;
      },
      &named);
  const std::string path = file("refused.ini",
                                "MulticastTimeToLive=256\nPointerSenderMaxTransmissionRate=-1\n"
                                "PointerSenderPacketSize=99999999\nPointerGeneralPointer=STAR\n");
  EXPECT_FALSE(e->readIniFile(path.c_str()));
  // STAR is read as another value rather than refused, so it is applied (5) and not named.
  EXPECT_EQ(named, (std::vector<std::string>{"MulticastTimeToLive", "PointerSenderMaxTransmissionRate",
                                             "PointerSenderPacketSize"}));
  // 256 is refused, so the time to live keeps the 1 it held before the load.
  EXPECT_EQ(e->getTimeToLive(), 1ul);
  EXPECT_EQ(e->getGeneralPointer(), 5);
  // Hands the callback back to the rig's event log. Otherwise the engine, declared before named
  // and so destroyed after it, would keep a pointer to the destroyed vector.
  e->setCallbackFunction(&pellamtest::EventLog::callback, &e.events());
}

// A settings file that is no 8-bit text (an editor's UTF-16, say): a save
// into it answers false and leaves every byte, and a load changes nothing.
TEST_F(Settings, AFileThatIsNoTextIsLeftAsItWas) {
  Engine e(testOptions(testGroup()));
  ASSERT_TRUE(e.started());
  // 3 differs from the files' 7, so any value taken from those files would show.
  e->setTimeToLive(3);
  const std::string path = file("wide.ini");
  for (const NotTextFile& c : notTextFiles("[Receiver]\r\nMulticastTimeToLive=7\r\n")) {
    SCOPED_TRACE(c.name);
    // Binary with trunc, so the file holds exactly the case's bytes.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
    EXPECT_FALSE(e->writeIniFile(path.c_str()));
    std::ostringstream now;
    // Reads the whole file back, so the save can be checked to have left every byte unchanged.
    now << std::ifstream(path, std::ios::binary).rdbuf();
    EXPECT_EQ(now.str(), c.bytes);
    EXPECT_FALSE(e->readIniFile(path.c_str()));
    EXPECT_EQ(e->getTimeToLive(), 3ul);
  }
}

TEST_F(Settings, UnreadableFilesChangeNothing) {
  Engine e(testOptions(testGroup()));
  ASSERT_TRUE(e.started());
  e->setGeneralPointer(4);
  // The baseline for showing that no failed call rebuilt the graph.
  const unsigned builds = e->getNumBuilds();
  EXPECT_FALSE(e->readIniFile(""));
  EXPECT_FALSE(e->readIniFile((directory / "missing.ini").c_str()));
  EXPECT_FALSE(e->writeIniFile(""));
  // A missing folder; writeIniFile must fail rather than create it.
  EXPECT_FALSE(e->writeIniFile((directory / "no" / "such" / "folder.ini").c_str()));
  EXPECT_EQ(e->getGeneralPointer(), 4);
  EXPECT_EQ(e->getNumBuilds(), builds);

  // Bytes that are no settings file at all, and a file of another engine's
  // section: refused, and nothing changes.
  std::mt19937 random(7);
  std::string noise(4000, '\0');
  // Each 32-bit draw is cut down to one char.
  for (char& c : noise) c = static_cast<char>(random());
  const std::string path = (directory / "noise.ini").string();
  std::ofstream(path, std::ios::binary) << noise;
  EXPECT_FALSE(e->readIniFile(path.c_str()));
  // Text mode with trunc replaces the noise with a well-formed file whose section is [Sender], not
  // [Receiver].
  std::ofstream(path, std::ios::trunc) << "[Sender]\nPointerGeneralPointer=1\n";
  EXPECT_FALSE(e->readIniFile(path.c_str()));
  EXPECT_EQ(e->getGeneralPointer(), 4);
  EXPECT_EQ(e->getNumBuilds(), builds);
  // After all these failed loads and saves the engine still reports itself valid.
  EXPECT_TRUE(e->getValid());
}

// The four registry values are written at the stop and read at the next
// start; a policy named otherwise reads as OriginalSize.
TEST_F(Settings, RegistryValuesComeBackAtTheNextStart) {
  const koString group = testGroup();
  {
    Engine e(testOptions(group));
    ASSERT_TRUE(e.started());
    e->setSynchronizeSenderAddressOn(true);
    e->setVideoWindowPolicy(0);
    e->setKeepVideoAspect(false);
    e->setFitWindowToVideo(true);
  }
  {
    Engine e(testOptions(group));
    ASSERT_TRUE(e.started());
    EXPECT_TRUE(e->getSynchronizeSenderAddressOn());
    EXPECT_EQ(e->getVideoWindowPolicy(), 0);
    EXPECT_FALSE(e->getKeepVideoAspect());
    EXPECT_TRUE(e->getFitWindowToVideo());
  }
  koRegistry registry;
  ASSERT_TRUE(registry.createKey("1.1.1.1", koRegistry::CurrentUser));
  // Written directly as strings, to check how the engine reads them: "fit" must give policy 1, and
  // "TRUE" in capitals must give true.
  ASSERT_TRUE(registry.writeString("Receiver", "VideoWindowPolicy", "fit"));
  ASSERT_TRUE(registry.writeString("Receiver", "KeepVideoAspect", "TRUE"));
  // Closed before the next engine starts reading the same values.
  registry.closeKey();
  Engine e(testOptions(group));
  ASSERT_TRUE(e.started());
  EXPECT_EQ(e->getVideoWindowPolicy(), 1);
  EXPECT_TRUE(e->getKeepVideoAspect());
}

// A fresh engine holds what its settings table says it starts with (but
// for the group, which the rig chooses).
TEST_F(Settings, AFreshEngineHoldsTheTablesDefaults) {
  Engine e(testOptions(testGroup()));
  ASSERT_TRUE(e.started());
  PellamIf& engine = *e;
  int checked = 0;
  for (const auto& b : pellam::kSettings) {
    // Only Value rows that declare an initial value are compared with the getter's answer.
    if (b.access != engine_settings::Access::Value || !b.row->hasInitial) continue;
    EXPECT_EQ(b.get(engine), b.row->initial) << b.row->key;
    ++checked;
  }
  // More than 12 rows checked, so a table that lost its initial values would fail here.
  EXPECT_GT(checked, 12);
}

}  // namespace
