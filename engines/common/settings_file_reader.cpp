#include "settings_file_reader.h"

#include <string>
#include <string_view>

#include "koNotify.h"

namespace engines {

namespace {

// What the file holds for a missing key: no value of any form.
constexpr const char* kMissing = "\x01";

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
  if (t == kMissing) return current;
  bool recognised = true;
  const long long v = engine_settings::parse(row, t.isEmpty() ? "" : t.c_str(), recognised);
  if (!recognised)
    koNotify::post(koNotify::Warn, "settings file %s: %s=%s gives %s", _path.c_str(), key.c_str(),
                   t.isEmpty() ? "" : t.c_str(), settingText(row, v).c_str());
  if (row.takes(v)) return v;
  refuse(key, t);
  return std::nullopt;
}

bool SettingsFileReader::refuse(const koString& key, const koString& value) const {
  koNotify::post(koNotify::Warn, "settings file %s: %s=%s is not used", _path.c_str(), key.c_str(),
                 value.isEmpty() ? "" : value.c_str());
  return false;
}

koString settingText(const engine_settings::Setting& row, long long value) {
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
  if (row.form == engine_settings::Form::Switch) return value ? "True" : "False";
  return settingText(row, value);
}

long long registryValue(const engine_settings::Setting& row, const koString& text) {
  const std::string_view t = text.isEmpty() ? "" : text.c_str();
  if (row.form == engine_settings::Form::Switch) return engine_settings::equalNoCase(t, "true") ? 1 : 0;
  for (int i = 0; i < row.nameCount; ++i)
    if (engine_settings::equalNoCase(t, row.names[i])) return row.first + i;
  return row.fallback;
}

}  // namespace engines
