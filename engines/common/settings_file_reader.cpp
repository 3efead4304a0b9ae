/*
 * Reads one section from an ini snapshot taken at construction and turns each key's text into a
 * value with the row's parse. Lookups use a sentinel default to tell a missing key from any stored
 * text. A value the row does not take goes through refuse, which posts a warning and records the
 * key in a mutable list that the const reader can still grow. The free functions convert values to
 * and from their file and registry texts.
 */
#include "settings_file_reader.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "koNotify.h"

namespace engines {

namespace {

// What the file holds for a missing key: no value of any form.
constexpr const char* kMissing = "\x01";

// A text as the row parses it; the empty text has no characters at all.
std::string_view view(const koString& text) { return text.isEmpty() ? std::string_view() : text.c_str(); }
// An empty koString is printed as "" without using its c_str().
const char* printable(const koString& text) { return text.isEmpty() ? "" : text.c_str(); }

}  // namespace

SettingsFileReader::SettingsFileReader(const koString& path, const char* section)
    : _path(path), _section(section), _file(koIniFile(path).load()) {}

koString SettingsFileReader::text(const koString& key, const koString& current) const {
  return _file.readString(_section, key, current);
}

std::optional<long long> SettingsFileReader::value(const engine_settings::Setting& row, long long current) const {
  return value(row, row.key, current);
}

std::optional<long long> SettingsFileReader::value(const engine_settings::Setting& row, const koString& key,
                                                   long long current) const {
  const koString t = _file.readString(_section, key, kMissing);
  // The sentinel came back, so the key is absent and the current value stays, with no report.
  if (t == kMissing) return current;
  bool recognised = true;
  const long long v = engine_settings::parse(row, view(t), recognised);
  // An unrecognised text still yields a value from parse; that substitution is reported before the
  // take check below.
  if (!recognised) reportGiven(row, key, t, v);
  // A parsed value is refused if the row does not take it; the empty optional tells the caller to
  // send nothing.
  if (row.takes(v)) return v;
  refuse(key, t);
  return std::nullopt;
}

unsigned SettingsFileReader::count(const engine_settings::Setting& row, unsigned limit, bool* beyond) const {
  if (beyond) *beyond = false;
  const koString t = _file.readString(_section, row.key, kMissing);
  if (t == kMissing) return 0;
  bool recognised = true;
  const long long listed = engine_settings::parse(row, view(t), recognised);
  if (beyond) *beyond = listed > row.high;
  // With limit 10, row.high 8 and text "12", beyond is true and n = clamp(12, 0, 8) = 8. Because 8
  // differs from 12, the cut is reported.
  const long long n = std::clamp<long long>(listed, 0, std::min<long long>(limit, row.high));
  if (!recognised || n != listed) reportGiven(row, row.key, t, n);
  return static_cast<unsigned>(n);
}

bool SettingsFileReader::refuse(const koString& key, const koString& value) const {
  koNotify::post(koNotify::Warn, "settings file %s: %s=%s is not used", printable(_path), printable(key),
                 printable(value));
  _refused.push_back(key);
  return false;
}

void SettingsFileReader::absent(const koString& key, const koString& name) const {
  koNotify::post(koNotify::Notice, "settings file %s: %s=%s names nothing here; the selection stays", printable(_path),
                 printable(key), printable(name));
  _absent.push_back(key);
}

void SettingsFileReader::reportGiven(const engine_settings::Setting& row, const koString& key, const koString& text,
                                     long long value) const {
  koNotify::post(koNotify::Warn, "settings file %s: %s=%s gives %s", printable(_path), printable(key),
                 printable(text), settingText(row, value).c_str());
}

koString settingText(const engine_settings::Setting& row, long long value) {
  // Switches and names are written as words; the other forms fall through to the decimal number.
  switch (row.form) {
    case engine_settings::Form::Switch: return value ? "true" : "false";
    case engine_settings::Form::Name: return engine_settings::nameOf(row, value);
    case engine_settings::Form::Number:
    case engine_settings::Form::Rate:
    case engine_settings::Form::Text: break;
  }
  return koString(std::to_string(value).c_str());
}

koString registryText(const engine_settings::Setting& row, long long value) {
  // Only the switch spelling differs from the file's; names and numbers share settingText.
  if (row.form == engine_settings::Form::Switch) return value ? "True" : "False";
  return settingText(row, value);
}

long long registryValue(const engine_settings::Setting& row, const koString& text) {
  const std::string_view t = view(text);
  // Any switch text other than "true", in any case, gives 0.
  if (row.form == engine_settings::Form::Switch) return engine_settings::equalNoCase(t, "true") ? 1 : 0;
  // A name maps to row.first plus its index: with first 2, the third name gives 4. An unmatched
  // text gives row.fallback.
  for (int i = 0; i < row.nameCount; ++i)
    if (engine_settings::equalNoCase(t, row.names[i])) return row.first + i;
  return row.fallback;
}

bool takesRegistryValue(const engine_settings::Setting& row, const char* section, long long value) {
  if (row.takes(value)) return true;
  koNotify::post(koNotify::Warn, "registry value %s\\%s=%lld is not used", section, row.key, value);
  return false;
}

}  // namespace engines
