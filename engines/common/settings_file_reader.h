// One section of a settings file, read once and looked up key by key, for
// the engines' readers (the engine's own and its proxy's). Each value is
// parsed by its row of the settings table: a missing key keeps the current
// value, a text that is no value of the row's form (an empty one too) gives
// the row's fallback, and a value the engine does not take (a negative
// number among them) is reported and not used, its key kept for the load's
// caller (refusedKeys); so is a name that matches nothing here, which is no
// fault of the file (absentKeys).
#pragma once

#include <optional>
#include <vector>

#include "engine_settings.h"
#include "koIniFile.h"
#include "koString.h"

namespace engines {

class SettingsFileReader {
 public:
  SettingsFileReader(const koString& path, const char* section);

  // Whether the file holds the section: a file without it (one that is no
  // settings file, or past the size limit, among them) is no file to load.
  bool holdsSection() const { return _file.hasSection(_section); }

  // The key's text, `current` when the file has none.
  koString text(const koString& key, const koString& current) const;
  // The value of the row's key (or of `key`, for rows that stand for several
  // keys); empty, after a report, for a value the row does not take.
  std::optional<long long> value(const engine_settings::Setting& row, long long current) const;
  std::optional<long long> value(const engine_settings::Setting& row, const koString& key, long long current) const;
  // The number of entries of a list (the row's key): 0 when missing, and
  // within 0 to the lower of `limit` and the row's highest value (a text
  // that is no number gives the fallback; what lies beyond is reported and
  // cut; `beyond`, where given, tells whether the count was more than the
  // row's highest value: no list a file may hold).
  unsigned count(const engine_settings::Setting& row, unsigned limit, bool* beyond = nullptr) const;
  // Reports a value that is not used and keeps its key; false, so that a
  // caller can write `ok || refuse(...)`.
  bool refuse(const koString& key, const koString& value) const;
  // Reports a name that matches nothing here (a source or encoder this
  // machine lacks): the selection stays, and the load still holds; its key
  // is kept apart from the refused ones (absentKeys).
  void absent(const koString& key, const koString& name) const;
  // The keys of the values refused so far, in the order refused.
  const std::vector<koString>& refusedKeys() const { return _refused; }
  // The keys of the names absent here, in the order met.
  const std::vector<koString>& absentKeys() const { return _absent; }

 private:
  // Reports a text that gives another value than it says.
  void reportGiven(const engine_settings::Setting& row, const koString& key, const koString& text,
                   long long value) const;

  koString _path;
  const char* _section;
  koIniFile::Snapshot _file;
  mutable std::vector<koString> _refused;
  mutable std::vector<koString> _absent;
};

// The text a value of the row is written as (a rate as its unsigned number).
koString settingText(const engine_settings::Setting& row, long long value);

// A switch or a name as a registry value holds it: "True" or "False", the
// value's name; and the value such a text gives (case aside; any other text
// gives false, or the row's fallback).
koString registryText(const engine_settings::Setting& row, long long value);
long long registryValue(const engine_settings::Setting& row, const koString& text);
// Whether the row takes a value read from the registry; one it does not
// take is reported.
bool takesRegistryValue(const engine_settings::Setting& row, const char* section, long long value);

}  // namespace engines
