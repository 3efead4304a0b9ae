#include "Orrinproxy.h"

#include "orrin_settings_file.h"
#include "settings_file_access.h"

Orrinproxy::~Orrinproxy() = default;

bool Orrinproxy::writeIniFile(const koString& path) {
  if (!engines::isWritableFile(path)) return false;
  _events.mark();
  orrin::SettingsEntries entries;
  if (!orrin::askSettings(*this, [this] { return _events.answeredSinceMark(); }, entries)) return false;
  return engines::writeSettings(path, orrin::kSettingsSection, entries);
}

bool Orrinproxy::readIniFile(const koString& path) {
  if (!engines::isReadableFile(path)) return false;
  const orrin::SettingsFileReader file(path);
  _events.mark();
  orrin::ApplyOptions options;
  options.answered = [this] { return _events.answeredSinceMark(); };
  options.checkApplied = false;
  options.channelMoved = [this] {
    if (proxies::awaitAnswer(_events, [this] { getTimeToLive(); }, proxies::kMoveLimit)) _events.mark();
  };
  freeze(true);
  const bool applied = orrin::applySettings(*this, file, options);
  freeze(false);
  return applied;
}
