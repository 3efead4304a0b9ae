// The engine's settings: the settings file (section "Sender", 37 keys: the
// 34 of orrin_settings_file.h through the engine's own operations, then the
// still picture's and the digital clock's), and the registry values read at
// start and written at shutdown, all rows of the sender's settings table
// (rmi/orrin/OrrinIf.settings). What is read is outside input: each value
// goes through its setter, which refuses what is out of range; what is
// refused is reported and changes nothing.
#include "Orrin.h"
#include "OrrinIfBindings.h"
#include "koRegistry.h"
#include "orrin_filters.h"
#include "orrin_rules.h"
#include "orrin_settings_file.h"
#include "settings_file_access.h"
#include "settings_walk.h"
#include "ui_events.h"

namespace {

namespace rows = engine_settings::orrin;

constexpr const char* kProductKey = "1.1.1.1";
constexpr const char* kSection = rows::kSection;

}  // namespace

// Every key of section "Sender": the 34 of the operations, then the still
// picture's and the digital clock's; false when the file could not be
// written (any key).
bool Orrin::writeIniFile(const koString& path) {
  auto guard = lock();
  if (!engines::isWritableFile(path)) return false;
  orrin::SettingsEntries entries;
  orrin::askSettings(*this, {}, entries);
  const koString none;
  entries.push_back({rows::kStillPictureFilePath.key, _stillPicture ? _stillPicture->getFilename() : none});
  entries.push_back({rows::kDigitalClockHeaderString.key, _digitalClock ? _digitalClock->getHeaderString() : none});
  entries.push_back({rows::kDigitalClockFooterString.key, _digitalClock ? _digitalClock->getFooterString() : none});
  return engines::writeSettings(path, orrin::kSettingsSection, entries);
}

// One frozen span under the engine lock: no remote call interleaves, the
// graph is torn down once and built once, and one announcement leaves (on
// the group the file names). False for a path that names no readable
// regular file or a file without the section, which change nothing, and
// after a value refused, each raised as "SettingNotApplied" (its key).
bool Orrin::readIniFile(const koString& path) {
  auto guard = lock();
  if (!engines::isReadableFile(path) || !_graphManager) return false;
  const orrin::SettingsFileReader file(path);
  if (!file.holdsSection()) return false;
  freeze(true);
  const bool applied = applySettingsFile(file);
  freeze(false);
  announce();
  return applied;
}

// At start, where the registry's values were read: the file's are the last
// word, and the first graph and announcement follow them.
bool Orrin::readStartSettings(const koString& path) {
  if (!engines::isReadableFile(path)) return false;
  const orrin::SettingsFileReader file(path);
  if (!file.holdsSection()) return false;
  bool applied = false;
  beforeFirstBuild([&] { applied = applySettingsFile(file); });
  return applied;
}

bool Orrin::applySettingsFile(const orrin::SettingsFileReader& file) {
  orrin::ApplyOptions options;
  options.notApplied = [this](const koString& key) {
    if (_uiCallback) _uiCallback(engines::kSettingNotApplied, engines::textDatum(key.c_str()), _uiCallbackUserData);
  };
  const bool applied = orrin::applySettings(*this, file, options);
  if (_stillPicture)
    _stillPicture->setFilename(file.text(rows::kStillPictureFilePath.key, _stillPicture->getFilename()));
  if (_digitalClock) {
    _digitalClock->setHeaderString(file.text(rows::kDigitalClockHeaderString.key, _digitalClock->getHeaderString()));
    _digitalClock->setFooterString(file.text(rows::kDigitalClockFooterString.key, _digitalClock->getFooterString()));
  }
  return applied;
}

// No graph exists yet, so nothing is torn down or built here; the status
// transmission is off meanwhile (a new group's announcement on the old one
// is dropped).
void Orrin::beforeFirstBuild(const std::function<void()>& apply) {
  changeStatusSender([](HeraldaSender& s) { s.setTransmissionOn(false); });
  _frozen = true;
  apply();
  _frozen = false;
  changeStatusSender([](HeraldaSender& s) { s.setTransmissionOn(true); });
}

// The registry values are the table's rows so marked, in table order.
void Orrin::loadRegistry() {
  auto guard = lock();
  koRegistry registry;
  registry.createKey(kProductKey, koRegistry::CurrentUser);
  beforeFirstBuild(
      [&] { engines::exchangeRegistryValues<OrrinIf>(*this, orrin::kSettings, registry, kSection, true); });
  registry.closeKey();
}

void Orrin::saveRegistry() {
  auto guard = lock();
  koRegistry::Batch batch(koRegistry::CurrentUser);  // one rewrite of the store
  koRegistry registry;
  registry.createKey(kProductKey, koRegistry::CurrentUser);
  engines::exchangeRegistryValues<OrrinIf>(*this, orrin::kSettings, registry, kSection, false);
  registry.closeKey();
}
