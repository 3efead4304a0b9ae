/*
 * Pellamproxy's settings file and channel move, each handed to a shared proxies helper: writing
 * asks the engine's settings into entries and then writes them, reading checks the file before
 * applying it, and moving sends setAddress with a query.
 */
#include "Pellamproxy.h"

#include "channel_move.h"
#include "pellam_settings_file.h"
#include "settings_load.h"

Pellamproxy::~Pellamproxy() = default;

bool Pellamproxy::writeIniFile(const koString& path) {
  // Filled by the ask step and read by the write step that follows it.
  engines::SettingsEntries entries;
  return proxies::saveSettings(
      path, _events, [&](const engines::LinkOptions& options) { return pellam::askSettings(*this, options, entries); },
      [&] { return engines::writeSettings(path, pellam::kSettingsSection, entries); });
}

bool Pellamproxy::readIniFile(const koString& path) {
  // Both checks return false before any call reaches the engine.
  if (!engines::isReadableFile(path)) return false;
  const engines::SettingsFileReader file(path, pellam::kSettingsSection);
  if (!file.holdsSection()) return false;
  return proxies::loadSettings<pellam::ApplyOptions>(
      *this, _events, [&](const pellam::ApplyOptions& options) { return pellam::applySettings(*this, file, options); });
}

bool Pellamproxy::moveAddress(const koString& address) {
  static const koString kName("setAddress");
  // getTimeToLive is the query whose answer shows where the engine listens.
  return proxies::confirmMove(*this, _events, kName, [&] { setAddress(address); }, [&] { getTimeToLive(); });
}
