#include "Orrinproxy.h"

#include "orrin_settings_file.h"
#include "settings_file_access.h"

Orrinproxy::~Orrinproxy() = default;

bool Orrinproxy::writeIniFile(const koString& path) {
  if (!engines::isWritableFile(path)) return false;
  orrin::SettingsEntries entries;
  if (!orrin::askSettings(*this, [this] { return _events.failures(); }, entries)) return false;
  return engines::writeSettings(path, orrin::kSettingsSection, entries);
}

bool Orrinproxy::readIniFile(const koString& path) {
  if (!engines::isReadableFile(path)) return false;
  const orrin::SettingsFileReader file(path);
  orrin::ApplyOptions options;
  options.unanswered = [this] { return _events.failures(); };
  options.checkApplied = false;
  options.channelMoved = [this] {
    proxies::awaitAnswer(_events, [this] { getTimeToLive(); }, proxies::kMoveLimit);
  };
  freeze(true);
  const bool applied = orrin::applySettings(*this, file, options);
  freeze(false);
  return applied;
}
