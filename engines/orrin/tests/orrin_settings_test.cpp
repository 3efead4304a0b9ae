// The settings file and the registry values: a round trip into a fresh
// engine, damaged files, what survives a restart.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "OrrinIfBindings.h"
#include "engine_rig.h"
#include "koNotify.h"
#include "koRegistry.h"
#include "not_text_files.h"

using namespace orrintest;
using namespace std::chrono_literals;

namespace {

void writeText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

Settings parse(const std::string& text) { return settingsIn(text); }

// What the engine would write now.
Settings snapshot(Engine& engine) {
  Settings settings = writtenSettings(*engine);
  EXPECT_FALSE(settings.empty());
  return settings;
}

int builds(Engine& engine) {
  int count = 0, category = 0;
  koString text;
  engine->getErrorMessage(count, category, text);
  return count;
}

// Standard error while `work` runs (the engine reports what it refuses there).
template <typename Work>
std::string errorsOf(Work work) {
  const std::string path = scratchDirectory() + "/stderr.txt";
  std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(file, STDERR_FILENO);
  close(file);
  work();
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  return readText(path);
}

class OrrinSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("VARZEL_NETNS")) GTEST_SKIP() << "needs tools/netns-run";
    ASSERT_TRUE(registerModules());
    koNotify::setOutput(koNotify::StandardError);
    ASSERT_TRUE(engine.start());
  }
  const std::string file = scratchDirectory() + "/sender.ini";
  TestEngine engine;
};

// Everything written and read into a fresh engine comes back equal, with
// one build and one announcement on the group the file names.
TEST_F(OrrinSettings, RoundTripIntoAFreshEngine) {
  const koString group = testGroup(3);
  Orrin& a = *engine;
  a.freeze(true);
  a.setVideoTransmissionOn(false);
  a.setFocusTransmissionOn(true);
  a.setAddress(group);
  a.setTimeToLive(2);
  a.setTransmissionCount(2);
  a.setPacketSize(2048);
  a.setVideoSenderMainMaxTransmissionRate(100000000);
  a.setVideoSenderSubMaxTransmissionRate(static_cast<int>(3000000000u));  // above an int's range
  a.setAudioSenderMaxTransmissionRate(80000000);
  a.setPointerSenderMaxTransmissionRate(70000000);
  a.setStatusSenderMaxTransmissionRate(2000000);
  a.setVideoSource(engine.videoSourceNamed("Digital Clock"));
  a.setVideoEncoder(engine.videoEncoderNamed("Varzel Motion JPEG Video Encoder"));
  a.setAudioEncoder(engine.audioEncoderNamed("Varzel PCM Audio Encoder"));
  a.setFocusDisplay(2);
  a.setFocusFrameVisible(false);
  a.setVideoResolution(4);
  a.setPartialZoomSourceVideoResolution(3);
  a.setPartialZoomOutputVideoResolution(6);
  a.setBulgelensOutputVideoResolution(2);
  a.setBulgelensMaskType(1);
  a.setBulgelensMaskSize(200, 150);
  a.setImageCompoundBaseVideoResolution(1);
  a.setImageCompoundAdditionalVideoResolution(0);
  a.setImageCompoundMaskType(2);
  a.setImageCompoundBlendingType(1);
  a.setFocusCoordinate(0);
  a.setCaptionOn(false);
  a.setCaption("Kestova \xE3\x81\x82 caption");
  a.freeze(false);
  ASSERT_TRUE(a.writeIniFile(file.c_str()));
  const std::string written = readText(file);
  EXPECT_NE(written.find("VideoSenderSubMaxTransmissionRate=3000000000"), std::string::npos) << written;
  engine.stop();

  TestEngine fresh;
  ASSERT_TRUE(fresh.start());
  StatusListener status(group);
  const Settings before = snapshot(fresh);
  EXPECT_NE(before, parse(written));
  const int built = builds(fresh);
  ASSERT_TRUE(fresh->readIniFile(file.c_str()));
  EXPECT_EQ(snapshot(fresh), parse(written));
  EXPECT_EQ(fresh->getAddress(), group);
  EXPECT_EQ(fresh->getFocusDisplay(), 2);
  EXPECT_EQ(builds(fresh), built);  // built, and the build succeeded
  EXPECT_TRUE(fresh->getValid());
  ASSERT_TRUE(status.waitBeyond(0));
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(status.count(), 1);
  EXPECT_EQ(status.last().focusDisplay, 2);
  EXPECT_EQ(status.last().bulgelensMaskWidth, 200);
}

// Reading the file back without changes builds the graph exactly once (a
// failing layout counts every build) and changes nothing.
TEST_F(OrrinSettings, WritingAndReadingBackBuildsOnce) {
  engine->setDirectVideoModeOn(true);
  engine->setDVInterleavedModeOn(true);
  ASSERT_TRUE(engine->writeIniFile(file.c_str()));
  const Settings before = snapshot(engine);
  const int built = builds(engine);
  ASSERT_TRUE(engine->readIniFile(file.c_str()));
  EXPECT_EQ(builds(engine), built + 1);
  EXPECT_EQ(snapshot(engine), before);
}

// A file written while no focus display is shown holds focus sending off,
// and reading it back takes the switch off; choosing a display afterwards
// sends the presenter's pointer all the same, as it does without the load.
// A file that holds a display with focus sending off keeps it off, even
// read while none is shown (a host started with its settings file).
TEST_F(OrrinSettings, AFocusDisplayChosenAfterALoadSendsThePointer) {
  ASSERT_TRUE(engine->writeIniFile(file.c_str()));
  EXPECT_EQ(parse(readText(file))["FocusTransmissionOn"], "false");
  for (int display : {1, 2, 3}) {
    SCOPED_TRACE(display);
    ASSERT_TRUE(engine->readIniFile(file.c_str()));
    engine->setFocusDisplay(display);
    EXPECT_EQ(engine->getFocusDisplay(), display);
    EXPECT_TRUE(engine->getFocusTransmissionOn());
    engine->setFocusDisplay(0);
  }

  engine->setFocusDisplay(1);
  engine->setFocusTransmissionOn(false);
  engine->setFocusDisplay(2);  // from one display to another: the switch stays
  EXPECT_FALSE(engine->getFocusTransmissionOn());
  ASSERT_TRUE(engine->writeIniFile(file.c_str()));
  engine->setFocusDisplay(0);
  ASSERT_TRUE(engine->readIniFile(file.c_str()));
  EXPECT_EQ(engine->getFocusDisplay(), 2);
  EXPECT_FALSE(engine->getFocusTransmissionOn());
}

// The keys of "SettingNotApplied" the engine raises.
int recordNotApplied(const char* event, std::intptr_t datum, void* user) {
  if (std::string_view(event) == "SettingNotApplied")
    static_cast<std::vector<std::string>*>(user)->push_back(reinterpret_cast<const char*>(datum));
  return 0;
}

// A damaged file applies what it can use and reports the rest; a value
// refused makes the load answer false and is named to the host, as a
// setting the engine did not take. A source that is not on this machine
// keeps the selection and is named too, but the load holds: the file may
// come from another machine. A file without the section is no load.
TEST_F(OrrinSettings, DamagedFiles) {
  const struct {
    const char* what;
    std::string content;
    Settings changed;    // keys whose value changes, and to what
    const char* report;  // what the report names, null: none
    bool loads = true;   // the answer of the load
    bool named = false;  // a key named to the host although the load holds
  } cases[] = {
      // A display chosen where none showed sends the pointer, as by hand;
      // none shown reads as not sending it.
      {"one key alone", "[Sender]\nFocusDisplay=imagecompound\n",
       {{"FocusDisplay", "ImageCompound"}, {"FocusTransmissionOn", "true"}}, nullptr},
      {"a name of no focus display gives None", "[Sender]\nFocusDisplay=Sideways\n",
       {{"FocusDisplay", "None"}, {"FocusTransmissionOn", "false"}}, "FocusDisplay=Sideways gives None"},
      {"a resolution name in lower case", "[Sender]\nFocusDisplayVideoResolution=cif\n",
       {{"FocusDisplayVideoResolution", "CIF"}}, nullptr},
      {"a resolution that is no name gives SQCIF", "[Sender]\nFocusDisplayVideoResolution=320x240x\n",
       {{"FocusDisplayVideoResolution", "SQCIF"}}, "FocusDisplayVideoResolution=320x240x gives SQCIF"},
      {"a zoom size the receivers do not make", "[Sender]\nFocusDisplayBulgelensVideoResolution=Through\n", {},
       "FocusDisplayBulgelensVideoResolution=Through is not used", false},
      {"a zoom mask the receivers do not know", "[Sender]\nFocusDisplayBulgelensMaskType=Checkers\n", {},
       "FocusDisplayBulgelensMaskType=Checkers is not used", false},
      {"a zoom mask wider than a receiver takes", "[Sender]\nFocusDisplayBulgelensMaskWidth=4096\n", {},
       "FocusDisplayBulgelensMaskWidth=4096 is not used", false},
      {"the largest zoom mask", "[Sender]\nFocusDisplayBulgelensMaskWidth=1920\nFocusDisplayBulgelensMaskHeight=1200\n",
       {{"FocusDisplayBulgelensMaskWidth", "1920"}, {"FocusDisplayBulgelensMaskHeight", "1200"}}, nullptr},
      {"a time to live out of range", "[Sender]\nMulticastTimeToLive=999\n", {}, "MulticastTimeToLive=999", false},
      {"a time to live that is no number reads as 0", "[Sender]\nMulticastTimeToLive=abc\n",
       {{"MulticastTimeToLive", "0"}}, "MulticastTimeToLive=abc gives 0"},
      {"a good time to live", "[Sender]\nMulticastTimeToLive=7\n", {{"MulticastTimeToLive", "7"}}, nullptr},
      {"a host instead of a group", "[Sender]\nMulticastAddress=198.18.0.1\n", {}, "MulticastAddress=198.18.0.1", false},
      {"a packet size too small", "[Sender]\nMulticastPacketSize=12\n", {}, "MulticastPacketSize=12", false},
      {"a rate of zero", "[Sender]\nAudioSenderMaxTransmissionRate=0\n", {}, "AudioSenderMaxTransmissionRate=0", false},
      {"the highest rate", "[Sender]\nAudioSenderMaxTransmissionRate=4294967295\n",
       {{"AudioSenderMaxTransmissionRate", "4294967295"}}, nullptr},
      {"a rate beyond the highest", "[Sender]\nAudioSenderMaxTransmissionRate=4294967296\n", {},
       "AudioSenderMaxTransmissionRate=4294967296", false},
      {"a device that is not here", "[Sender]\nVideoSource=No Such Camera\n", {},
       "VideoSource=No Such Camera names nothing here", true, true},
      {"an encoder that is not here", "[Sender]\nVideoEncoder=No Such Codec\n", {},
       "VideoEncoder=No Such Codec names nothing here", true, true},
      {"a mask of no width", "[Sender]\nFocusDisplayBulgelensMaskWidth=0\n", {}, "FocusDisplayBulgelensMaskWidth", false},
      {"a switch in capitals", "[Sender]\nCaptionOn=TRUE\n", {{"CaptionOn", "true"}}, nullptr},
      {"a switch that is neither is false", "[Sender]\nCaptionOn=yes\n", {{"CaptionOn", "false"}},
       "CaptionOn=yes gives false"},
      {"cut in the middle of a key", "[Sender]\nVideoTransmissionOn=false\nMulticastTimeTo",
       {{"VideoTransmissionOn", "false"}}, nullptr},
      {"another section only", "[Receiver]\nFocusDisplay=Bulgelens\n", {}, nullptr, false},
      {"no text at all", std::string("\x01\x02\xff\xfe", 4), {}, nullptr, false},
  };
  Settings now = snapshot(engine);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeText(file, c.content);
    Settings expected = now;
    for (const auto& [key, value] : c.changed) expected[key] = value;
    std::vector<std::string> named;
    engine->setUICallbackFunction(&recordNotApplied, &named);
    bool read = false;
    const std::string errors = errorsOf([&] { read = engine->readIniFile(file.c_str()); });
    engine->setUICallbackFunction(nullptr, nullptr);
    EXPECT_EQ(read, c.loads);
    if ((!c.loads || c.named) && c.report) {
      ASSERT_FALSE(named.empty());
      const std::string report = c.report;
      EXPECT_TRUE(report.starts_with(named[0]) || named[0].starts_with(report)) << named[0];
    } else {
      EXPECT_TRUE(named.empty());
    }
    now = snapshot(engine);
    EXPECT_EQ(now, expected);
    if (c.report)
      EXPECT_NE(errors.find(c.report), std::string::npos) << errors;
    else
      EXPECT_EQ(errors.find("is not used"), std::string::npos) << errors;
  }
}

// The numbers of the table's rows, as the settings file and the registry
// hold them: every row of a number or a rate, with its key.
std::vector<const engine_settings::Setting*> numberRows(bool registry) {
  using engine_settings::Form;
  std::vector<const engine_settings::Setting*> rows;
  for (const auto& b : orrin::kSettings)
    for (const engine_settings::Setting* row : {b.row, b.second})
      if (row && row->key && (registry ? row->registry : row->file) &&
          (row->form == Form::Number || row->form == Form::Rate))
        rows.push_back(row);
  return rows;
}

// Every number of the file that its row does not take, a negative one or
// one past the row's range, is refused: the engine keeps its value and the
// report names the key.
TEST_F(OrrinSettings, NumbersTheRowsDoNotTakeAreRefused) {
  const auto rows = numberRows(false);
  ASSERT_GE(rows.size(), 10u);
  const struct {
    const char* what;
    std::string (*text)(const engine_settings::Setting&);
  } beyond[] = {
      {"negative", [](const engine_settings::Setting&) { return std::string("-5"); }},
      {"past the highest", [](const engine_settings::Setting& row) { return std::to_string(row.high + 1); }},
      {"below the lowest", [](const engine_settings::Setting& row) { return std::to_string(row.low - 1); }},
  };
  for (const auto& b : beyond) {
    SCOPED_TRACE(b.what);
    std::string content = "[Sender]\n";
    for (const auto* row : rows) content += std::string(row->key) + "=" + b.text(*row) + "\n";
    writeText(file, content);
    const Settings before = snapshot(engine);
    std::vector<std::string> named;
    engine->setUICallbackFunction(&recordNotApplied, &named);
    const std::string errors = errorsOf([&] { EXPECT_FALSE(engine->readIniFile(file.c_str())); });
    engine->setUICallbackFunction(nullptr, nullptr);
    EXPECT_EQ(snapshot(engine), before);
    for (const auto* row : rows) {
      const std::string refused = std::string(row->key) + "=" + b.text(*row) + " is not used";
      EXPECT_NE(errors.find(refused), std::string::npos) << refused << "\n" << errors;
      EXPECT_NE(std::find(named.begin(), named.end(), row->key), named.end()) << row->key;
    }
  }
}

// The same for the registry values read at start: a number the row does not
// take leaves the engine's own and is reported.
TEST_F(OrrinSettings, RegistryNumbersTheRowsDoNotTakeAreRefused) {
  const auto rows = numberRows(true);
  ASSERT_GE(rows.size(), 5u);
  for (const auto* row : rows) {
    SCOPED_TRACE(row->key);
    ASSERT_TRUE(row->hasInitial);
    for (const long long stored : {row->low - 1, 0LL}) {
      engine.stop();
      {
        koRegistry registry;
        registry.createKey("1.1.1.1", koRegistry::CurrentUser);
        registry.writeUInt("Sender", row->key, static_cast<unsigned>(stored));
        registry.closeKey();
      }
      bool started = false;
      const std::string errors = errorsOf([&] { started = engine.start(0, true); });
      ASSERT_TRUE(started);
      for (const auto& b : orrin::kSettings) {
        if (b.row == row) {
          EXPECT_EQ(b.get(*engine), row->initial) << stored;
        }
      }
      const std::string refused =
          "registry value Sender\\" + std::string(row->key) + "=" + std::to_string(stored) + " is not used";
      EXPECT_NE(errors.find(refused), std::string::npos) << refused << "\n" << errors;
    }
  }
}

TEST_F(OrrinSettings, PathsThatNameNoFile) {
  const Settings before = snapshot(engine);
  EXPECT_FALSE(engine->readIniFile(""));
  EXPECT_FALSE(engine->readIniFile((scratchDirectory() + "/missing.ini").c_str()));
  EXPECT_FALSE(engine->readIniFile(scratchDirectory().c_str()));  // a folder
  EXPECT_FALSE(engine->writeIniFile(""));
  EXPECT_FALSE(engine->writeIniFile((scratchDirectory() + "/no/such/folder/x.ini").c_str()));
  EXPECT_FALSE(engine->writeIniFile(scratchDirectory().c_str()));
  EXPECT_EQ(snapshot(engine), before);
}

// A settings file that is no 8-bit text (an editor's UTF-16, say): a save
// into it answers false and leaves every byte, and a load changes nothing.
TEST_F(OrrinSettings, AFileThatIsNoTextIsLeftAsItWas) {
  const Settings before = snapshot(engine);
  for (const NotTextFile& c : notTextFiles("[Sender]\r\nMulticastTimeToLive=7\r\nCaption=wide\r\n")) {
    SCOPED_TRACE(c.name);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
    EXPECT_FALSE(engine->writeIniFile(file.c_str()));
    EXPECT_EQ(readText(file), c.bytes);
    EXPECT_FALSE(engine->readIniFile(file.c_str()));
    EXPECT_EQ(snapshot(engine), before);
  }
}

// Rates, sources, encoders and the window settings come back after a
// restart from the registry; an unknown policy word reads as OriginalSize.
TEST_F(OrrinSettings, RegistryValuesSurviveARestart) {
  const int clock = engine.videoSourceNamed("Digital Clock");
  const int mjpeg = engine.videoEncoderNamed("Varzel Motion JPEG Video Encoder");
  engine->setVideoSenderSubMaxTransmissionRate(3000000);
  engine->setStatusSenderMaxTransmissionRate(2000000);
  engine->setVideoSource(clock);
  engine->setVideoEncoder(mjpeg);
  engine->setAudioEncoder(2);
  engine->setVideoWindowPolicy(0);
  engine->setKeepVideoAspect(false);
  engine->setFitWindowToVideo(true);
  engine.stop();

  ASSERT_TRUE(engine.start(0, true));
  EXPECT_EQ(engine->getVideoSenderSubMaxTransmissionRate(), 3000000);
  EXPECT_EQ(engine->getStatusSenderMaxTransmissionRate(), 2000000);
  EXPECT_EQ(engine->getVideoSource(), clock);
  EXPECT_EQ(engine->getVideoEncoder(), mjpeg);
  EXPECT_EQ(engine->getAudioEncoder(), 2);
  EXPECT_EQ(engine->getVideoWindowPolicy(), 0);
  EXPECT_FALSE(engine->getKeepVideoAspect());
  EXPECT_TRUE(engine->getFitWindowToVideo());
  EXPECT_TRUE(engine->getValid());
  engine.stop();

  {
    koRegistry registry;
    registry.createKey("1.1.1.1", koRegistry::CurrentUser);
    registry.writeString("Sender", "VideoWindowPolicy", "Original");
    registry.writeString("Sender", "VideoSource", "No Such Camera");
    registry.writeUInt("Sender", "AudioSenderMaxTransmissionRate", 5);  // below any rate a setter takes
    registry.closeKey();
  }
  ASSERT_TRUE(engine.start(0, true));
  EXPECT_EQ(engine->getVideoWindowPolicy(), 1);
  EXPECT_EQ(engine->getVideoSource(), 0);
  EXPECT_EQ(engine->getAudioSenderMaxTransmissionRate(), 1048576);
}

// A fresh engine holds what its settings table says it starts with (but
// for the group and the stored rates, which the rig chooses).
TEST_F(OrrinSettings, AFreshEngineHoldsTheTablesDefaults) {
  using engine_settings::Access;
  OrrinIf& e = *engine;
  int checked = 0;
  for (const auto& b : orrin::kSettings) {
    const engine_settings::Setting& row = *b.row;
    if (row.registry || b.access == Access::Group) continue;
    if (b.access == Access::Value && row.hasInitial) {
      EXPECT_EQ(b.get(e), row.initial) << row.key;
    } else if ((b.access == Access::Group || b.access == Access::Text) && row.initialText) {
      EXPECT_EQ(b.getText(e), koString(row.initialText)) << row.key;
    } else if (b.access == Access::Pair) {
      EXPECT_EQ(b.getPair(e), std::make_pair(static_cast<int>(row.initial), static_cast<int>(b.second->initial)))
          << row.key;
    } else {
      continue;
    }
    ++checked;
  }
  EXPECT_GT(checked, 20);
}

}  // namespace
