#include "Pellamproxy.h"

#include "pellam_settings_file.h"

Pellamproxy::~Pellamproxy() = default;

bool Pellamproxy::writeIniFile(const koString& path) {
  if (!engines::isWritableFile(path)) return false;
  engines::SettingsEntries entries;
  if (!pellam::askSettings(*this, [this] { return _events.failures(); }, entries)) return false;
  return engines::writeSettings(path, pellam::kSettingsSection, entries);
}

bool Pellamproxy::readIniFile(const koString& path) {
  if (!engines::isReadableFile(path)) return false;
  pellam::ApplyOptions options;
  options.unanswered = [this] { return _events.failures(); };
  options.channelMoved = [this] {
    proxies::awaitAnswer(_events, [this] { getTimeToLive(); }, proxies::kMoveLimit);
  };
  freeze(true);
  const bool applied = pellam::applySettings(*this, path, options);
  freeze(false);
  return applied;
}
