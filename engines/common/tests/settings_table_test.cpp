// The settings procedures over an engine's table: every row of the test
// engine's table (tests/sample/SampleIf.settings) is written, read back,
// held to what it takes and kept by the generated double, with no code of
// its own. A row added to that table is covered by these tests as it stands.
#include "settings_walk.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "SampleIfBindings.h"
#include "SampleIfSettingsDouble.h"
#include "engine_lists.h"
#include "fuzz_input.h"

namespace {

using engine_settings::Access;
using engines::SettingsEntries;
namespace rows = engine_settings::sample;
constexpr auto& kBindings = sample::kSettings;

std::string str(const koString& text) { return text.isEmpty() ? std::string() : std::string(text.c_str()); }

// No row of the test table is the engine's own.
constexpr auto kNoOwnRows = [](auto&&...) {};

SettingsEntries ask(SampleIf& engine) {
  SettingsEntries entries;
  EXPECT_TRUE(engines::askSettings<SampleIf>(engine, kBindings, {}, entries, kNoOwnRows));
  return entries;
}

std::map<std::string, std::string> byKey(const SettingsEntries& entries) {
  std::map<std::string, std::string> out;
  for (const auto& e : entries) out[str(e.key)] = str(e.value);
  return out;
}

// Every row moved off its default, through the setters.
void moveEveryRow(SampleIf& engine) {
  for (const auto& b : kBindings) {
    const engine_settings::Setting& row = *b.row;
    switch (b.access) {
      case Access::Value: b.set(engine, row.initial == row.high ? row.low : row.high); break;
      case Access::Group: b.setText(engine, "239.1.2.3"); break;
      case Access::Text: b.setText(engine, "another text"); break;
      case Access::Entry:
      case Access::Pair:
      case Access::Own: FAIL() << row.key << ": a form this test does not move";
    }
  }
}

// The test engine behind a network that loses calls: the first calls of each
// setter named in `lost` (as many as it says) never reach the engine, which
// answers every query (a proxy's queries are asked again when unanswered).
// While `maskCaptionOn`, CaptionOn reads off unless the shape is Star (a
// value the engine shows only in some states).
class LossyEngine : public SampleIfSettingsDouble {
 public:
  std::map<std::string, int> lost;
  bool maskCaptionOn = false;

  void setMulticastAddress(const koString& v) override {
    pass("setMulticastAddress", [&] { Double::setMulticastAddress(v); });
  }
  void setTimeToLive(unsigned long v) override { pass("setTimeToLive", [&] { Double::setTimeToLive(v); }); }
  void setCaptionOn(bool v) override { pass("setCaptionOn", [&] { Double::setCaptionOn(v); }); }
  void setShape(int v) override { pass("setShape", [&] { Double::setShape(v); }); }
  void setCaption(const koString& v) override { pass("setCaption", [&] { Double::setCaption(v); }); }
  void setPacketSize(int v) override { pass("setPacketSize", [&] { Double::setPacketSize(v); }); }
  void setBrightness(int v) override { pass("setBrightness", [&] { Double::setBrightness(v); }); }
  bool getCaptionOn() const override { return Double::getCaptionOn() && (!maskCaptionOn || getShape() == 2); }

 private:
  using Double = SampleIfSettingsDouble;
  template <typename Set>
  void pass(const std::string& setter, Set set) {
    if (int& n = lost[setter]; n > 0) {
      --n;
      return;
    }
    set();
  }
};

class SettingsTable : public ::testing::Test {
 protected:
  // A settings file holding the entries, for a fresh engine to read; false
  // when the read refused a value.
  bool apply(SampleIf& engine, const SettingsEntries& entries) {
    return engines::applySettings<SampleIf>(engine, kBindings, fileOf(entries), {}, kNoOwnRows);
  }
  // The same through a proxy that confirms every value; false when one was
  // not taken, its key in `notApplied`.
  template <typename Shows = engines::settings_walk::ShownAsSent>
  bool applyConfirming(SampleIf& engine, const SettingsEntries& entries, Shows shows = {}) {
    engines::ApplyOptions options;
    options.confirm = true;
    options.notApplied = [this](const koString& key) { notApplied.push_back(str(key)); };
    return engines::applySettings<SampleIf>(engine, kBindings, fileOf(entries), options, kNoOwnRows, shows);
  }
  engines::SettingsFileReader fileOf(const SettingsEntries& entries) {
    const koString path = (_folder + "/settings" + std::to_string(_files++) + ".ini").c_str();
    EXPECT_TRUE(engines::writeSettings(path, rows::kSection, entries));
    return engines::SettingsFileReader(path, rows::kSection);
  }

  std::vector<std::string> notApplied;

 private:
  std::string _folder = fuzzing::scratchFolder("settings-table");
  int _files = 0;
};

TEST_F(SettingsTable, AFreshEngineWritesEveryRowsDefault) {
  SampleIfSettingsDouble engine;
  const SettingsEntries entries = ask(engine);
  ASSERT_EQ(entries.size(), std::size(kBindings));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const engine_settings::Setting& row = *kBindings[i].row;
    EXPECT_EQ(str(entries[i].key), row.key);
    const koString expected = row.initialText != nullptr ? koString(row.initialText) : engines::settingText(row, row.initial);
    EXPECT_EQ(str(entries[i].value), str(expected)) << row.key;
  }
}

// Every row moved off its default on one engine, written, and read by another.
TEST_F(SettingsTable, AFileWrittenByOneEngineSetsAnother) {
  SampleIfSettingsDouble first;
  moveEveryRow(first);
  const SettingsEntries written = ask(first);
  SampleIfSettingsDouble second;
  ASSERT_NE(byKey(ask(second)), byKey(written));
  EXPECT_TRUE(apply(second, written));
  EXPECT_EQ(byKey(ask(second)), byKey(written));
}

// A file's text read by its row: taken, its form's fallback, or refused
// (the engine keeps what it holds, and the read answers false).
TEST_F(SettingsTable, FileTextsAreReadByTheirRows) {
  const struct {
    const char* key;
    const char* text;
    const char* held;
    bool refused = false;
  } cases[] = {
      {"TimeToLive", "7", "7"},
      {"TimeToLive", "abc", "0"},                 // no number: the fallback, which the row takes
      {"TimeToLive", "300", "1", true},           // out of range: refused
      {"PacketSize", "64", "1024", true},         // out of range: refused
      {"PacketSize", "abc", "1024", true},        // the fallback is out of range too
      {"Shape", "STAR", "Star"},                  // names compare without case
      {"Shape", "Hexagon", "Circle"},             // no name: the fallback
      {"CaptionOn", "TRUE", "true"},
      {"CaptionOn", "yes", "false"},
      {"MulticastAddress", "239.9.9.9", "239.9.9.9"},
      {"MulticastAddress", "example.org", "234.5.6.7", true},  // a group only by its number
      {"Caption", "any text, as it stands", "any text, as it stands"},
  };
  for (const auto& c : cases) {
    SampleIfSettingsDouble engine;
    EXPECT_EQ(apply(engine, {{c.key, c.text}}), !c.refused) << c.key << "=" << c.text;
    EXPECT_EQ(byKey(ask(engine))[c.key], c.held) << c.key << "=" << c.text;
  }
}

// Values the read refused are named as values not taken (a channel's keys
// are all read before its group is judged) and make the read false; the
// rows around them are applied.
TEST_F(SettingsTable, RefusedValuesAreNamedAsNotTaken) {
  SampleIfSettingsDouble engine;
  EXPECT_FALSE(applyConfirming(
      engine, {{"MulticastAddress", "example.org"}, {"TimeToLive", "256"}, {"Caption", "kept"}, {"PacketSize", "-1"}}));
  EXPECT_EQ(notApplied, (std::vector<std::string>{"TimeToLive", "MulticastAddress", "PacketSize"}));
  EXPECT_EQ(byKey(ask(engine)).at("Caption"), "kept");
}

// Through a proxy that confirms, every setter lost a few times, one as often
// as it is sent again, still sets its row, and the read answers true.
TEST_F(SettingsTable, AConfirmingReadSendsALostValueAgain) {
  SampleIfSettingsDouble first;
  moveEveryRow(first);
  const SettingsEntries written = ask(first);
  LossyEngine second;
  for (const char* setter : {"setMulticastAddress", "setTimeToLive", "setCaptionOn", "setShape", "setCaption",
                             "setPacketSize", "setBrightness"})
    second.lost[setter] = 2;
  second.lost["setShape"] = engines::kResends;
  EXPECT_TRUE(applyConfirming(second, written));
  EXPECT_TRUE(notApplied.empty());
  EXPECT_EQ(byKey(ask(second)), byKey(written));
}

// A value the engine never takes is named and makes the read false; the
// rows after it are still applied.
TEST_F(SettingsTable, AConfirmingReadNamesTheValueNeverTaken) {
  LossyEngine engine;
  engine.lost["setShape"] = engines::kResends + 1;
  EXPECT_FALSE(applyConfirming(engine, {{"Shape", "Star"}, {"Caption", "after it"}, {"Brightness", "70"}}));
  EXPECT_EQ(notApplied, std::vector<std::string>{"Shape"});
  const auto held = byKey(ask(engine));
  EXPECT_EQ(held.at("Shape"), "Square");
  EXPECT_EQ(held.at("Caption"), "after it");
  EXPECT_EQ(held.at("Brightness"), "70");
}

// A value the engine shows only once a later row is in place is confirmed
// at the end, and sent again there when it was lost.
TEST_F(SettingsTable, AValueShownOnlyLaterIsConfirmedAtTheEnd) {
  const auto shows = [](auto& link, const auto& binding, long long sent) -> std::optional<long long> {
    if (binding.row != &rows::kCaptionOn || link.ask([](SampleIf& e) { return e.getShape(); }) == 2) return sent;
    return std::nullopt;
  };
  LossyEngine engine;
  engine.maskCaptionOn = true;
  engine.lost["setCaptionOn"] = 1;
  EXPECT_TRUE(applyConfirming(engine, {{"CaptionOn", "true"}, {"Shape", "Star"}}, shows));
  EXPECT_TRUE(notApplied.empty());
  EXPECT_TRUE(engine.getCaptionOn());
}

// The registry values are the rows marked so, written and read by name.
TEST_F(SettingsTable, RegistryValuesAreTheRowsMarkedSo) {
  struct Registry {
    std::map<std::string, std::string> values;
    koString readString(const char*, const char* key, const koString& current) {
      const auto found = values.find(key);
      return found == values.end() ? current : koString(found->second.c_str());
    }
    void writeString(const char*, const char* key, const koString& value) { values[key] = str(value); }
    unsigned readUInt(const char*, const char*, unsigned current) { return current; }
    void writeUInt(const char*, const char* key, unsigned value) { values[key] = std::to_string(value); }
  } registry;

  SampleIfSettingsDouble engine;
  engines::exchangeRegistryValues<SampleIf>(engine, kBindings, registry, rows::kSection, false);
  EXPECT_EQ(registry.values, (std::map<std::string, std::string>{{"CaptionOn", "False"}, {"Shape", "Square"}}));

  registry.values = {{"CaptionOn", "true"}, {"Shape", "star"}, {"TimeToLive", "9"}};
  engines::exchangeRegistryValues<SampleIf>(engine, kBindings, registry, rows::kSection, true);
  EXPECT_TRUE(engine.getCaptionOn());
  EXPECT_EQ(engine.getShape(), 2);
  EXPECT_EQ(engine.getTimeToLive(), 1u);  // not a registry value
}

// A list entry chosen by its display name, through a proxy whose count of
// the list is a reply a broken engine or any host on the group forged: the
// walk asks for no more names than a list holds, and none for a negative
// count. (Unbounded, 2^31 - 1 names would be asked, until the read's time
// ran out.)
TEST_F(SettingsTable, AnEntryFoundOverAForgedCountAsksNoMoreNamesThanAListHolds) {
  struct Lister {
    int count = 0;
    int asked = 0;  // names, the selected entry's among them
  };
  static constexpr engine_settings::Setting kSource{.key = "VideoSource", .form = engine_settings::Form::Text,
                                                    .file = true};
  const engine_settings::Binding<Lister> bindings[] = {
      {.access = Access::Entry,
       .row = &kSource,
       .get = [](Lister&) -> long long { return 0; },
       .set = [](Lister&, long long) {},
       .count = [](Lister& e) { return e.count; },
       .nameAt = [](Lister& e, int i) {
         ++e.asked;
         return koString("Camera ") + koString(i);
       }}};
  constexpr int kMost = engine_lists::kMaxEntries;
  const struct {
    int count;
    int names;
  } rows[] = {{2147483647, kMost}, {1000000, kMost}, {kMost + 1, kMost}, {-1, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.count);
    Lister engine{row.count};
    engines::ApplyOptions options;
    options.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);  // a proxy's read
    std::vector<std::string> absent;
    options.notApplied = [&absent](const koString& key) { absent.push_back(str(key)); };
    engines::applySettings<Lister>(engine, bindings, fileOf({{"VideoSource", "Absent"}}), options, kNoOwnRows);
    EXPECT_EQ(engine.asked, 1 + row.names);
    EXPECT_EQ(absent, std::vector<std::string>{"VideoSource"});
  }
}

}  // namespace
