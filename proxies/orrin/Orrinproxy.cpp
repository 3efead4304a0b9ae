/*
 * The Orrin proxy's settings-file and address operations, built on the common helpers: a save asks
 * every value before writing the file, a load checks the file and its section before any freeze is
 * sent, and an address move is confirmed by probing with getTimeToLive.
 */
#include "Orrinproxy.h"

#include "channel_move.h"
#include "orrin_settings_file.h"
#include "settings_file_access.h"
#include "settings_load.h"

Orrinproxy::~Orrinproxy() = default;

bool Orrinproxy::writeIniFile(const koString& path) {
  orrin::SettingsEntries entries;
  return proxies::saveSettings(
      path, _events, [&](const engines::LinkOptions& options) { return orrin::askSettings(*this, options, entries); },
      [&] { return engines::writeSettings(path, orrin::kSettingsSection, entries); });
}

bool Orrinproxy::readIniFile(const koString& path) {
  if (!engines::isReadableFile(path)) return false;
  const orrin::SettingsFileReader file(path);
  if (!file.holdsSection()) return false;
  return proxies::loadSettings<orrin::ApplyOptions>(
      *this, _events, [&](const orrin::ApplyOptions& options) { return orrin::applySettings(*this, file, options); });
}

bool Orrinproxy::moveAddress(const koString& address) {
  // Static, because a failure report hands the callback a pointer to this name that must stay
  // valid.
  static const koString kName("setAddress");
  return proxies::confirmMove(*this, _events, kName, [&] { setAddress(address); }, [&] { getTimeToLive(); });
}
