#include "Pellamproxy.h"

#include "pellam_settings_file.h"

Pellamproxy::~Pellamproxy() = default;

bool Pellamproxy::writeIniFile(const koString& path) {
  if (!engines::isWritableFile(path)) return false;
  _events.mark();
  engines::SettingsEntries entries;
  if (!pellam::askSettings(*this, [this] { return _events.answeredSinceMark(); }, entries)) return false;
  return engines::writeSettings(path, pellam::kSettingsSection, entries);
}

bool Pellamproxy::readIniFile(const koString& path) {
  if (!engines::isReadableFile(path)) return false;
  _events.mark();
  pellam::ApplyOptions options;
  options.answered = [this] { return _events.answeredSinceMark(); };
  options.channelMoved = [this] {
    if (proxies::awaitAnswer(_events, [this] { getTimeToLive(); }, proxies::kMoveLimit)) _events.mark();
  };
  freeze(true);
  const bool applied = pellam::applySettings(*this, path, options);
  freeze(false);
  return applied;
}
