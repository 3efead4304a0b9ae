// The settings procedures over an engine's table: every row of the test
// engine's table (tests/sample/SampleIf.settings) is written, read back,
// held to what it takes and kept by the generated double, with no code of
// its own. A row added to that table is covered by these tests as it stands.
#include "settings_walk.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <string>

#include "SampleIfBindings.h"
#include "SampleIfSettingsDouble.h"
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

class SettingsTable : public ::testing::Test {
 protected:
  // A settings file holding the entries, for a fresh engine to read.
  void apply(SampleIf& engine, const SettingsEntries& entries) {
    const koString path = (_folder + "/settings" + std::to_string(_files++) + ".ini").c_str();
    ASSERT_TRUE(engines::writeSettings(path, rows::kSection, entries));
    const engines::SettingsFileReader file(path, rows::kSection);
    EXPECT_TRUE(engines::applySettings<SampleIf>(engine, kBindings, file, {}, kNoOwnRows));
  }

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
  for (const auto& b : kBindings) {
    const engine_settings::Setting& row = *b.row;
    switch (b.access) {
      case Access::Value: b.set(first, row.initial == row.high ? row.low : row.high); break;
      case Access::Group: b.setText(first, "239.1.2.3"); break;
      case Access::Text: b.setText(first, "another text"); break;
      case Access::Entry:
      case Access::Pair:
      case Access::Own: FAIL() << row.key << ": a form this test does not move";
    }
  }
  const SettingsEntries written = ask(first);
  SampleIfSettingsDouble second;
  ASSERT_NE(byKey(ask(second)), byKey(written));
  apply(second, written);
  EXPECT_EQ(byKey(ask(second)), byKey(written));
}

// A file's text read by its row: taken, its form's fallback, or refused
// (the engine keeps what it holds).
TEST_F(SettingsTable, FileTextsAreReadByTheirRows) {
  const struct {
    const char* key;
    const char* text;
    const char* held;
  } cases[] = {
      {"TimeToLive", "7", "7"},
      {"TimeToLive", "abc", "0"},           // no number: the fallback, which the row takes
      {"TimeToLive", "300", "1"},           // out of range: refused
      {"PacketSize", "64", "1024"},         // out of range: refused
      {"PacketSize", "abc", "1024"},        // the fallback is out of range too
      {"Shape", "STAR", "Star"},            // names compare without case
      {"Shape", "Hexagon", "Circle"},       // no name: the fallback
      {"CaptionOn", "TRUE", "true"},
      {"CaptionOn", "yes", "false"},
      {"MulticastAddress", "239.9.9.9", "239.9.9.9"},
      {"MulticastAddress", "example.org", "234.5.6.7"},  // a group only by its number
      {"Caption", "any text, as it stands", "any text, as it stands"},
  };
  for (const auto& c : cases) {
    SampleIfSettingsDouble engine;
    apply(engine, {{c.key, c.text}});
    EXPECT_EQ(byKey(ask(engine))[c.key], c.held) << c.key << "=" << c.text;
  }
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

}  // namespace
