// The receiver's settings: section "Receiver" of a settings file the user
// names, written and read through the engine's own operations (the procedure
// of pellam_settings_file.h, which the proxy runs too), and four window and
// address values in the registry, read at start and written at stop: all
// rows of the receiver's settings table (rmi/pellam/PellamIf.settings). A
// settings file is outside input: every value goes through the operations'
// range checks and every count read is capped.
#include "Pellam.h"
#include "PellamIfBindings.h"
#include "koRegistry.h"
#include "pellam_settings_file.h"
#include "settings_walk.h"

using namespace pellam;

namespace {

constexpr const char* kSection = engine_settings::pellam::kSection;
constexpr const char* kRegistryKey = "1.1.1.1";
static_assert(kPointerSlots == kSlots && kMaxRejections == kMaxRejectionAddresses,
              "the settings file carries every slot and every rejected sender the engine keeps");

}  // namespace

bool Pellam::writeIniFile(const koString& path) {
  if (!engines::isWritableFile(path)) return false;
  engines::SettingsEntries entries;
  askSettings(*this, {}, entries);
  return engines::writeSettings(path, kSettingsSection, entries);
}

// Read under the lock and frozen, so that no status record or graph event
// rebuilds in between; thawing builds once at the end. A file without the
// section changes nothing; each value refused is raised as
// "SettingNotApplied" (its key) and makes the answer false.
bool Pellam::readIniFile(const koString& path) {
  if (!engines::isReadableFile(path)) return false;
  const engines::SettingsFileReader file(path, kSettingsSection);
  if (!file.holdsSection()) return false;
  auto guard = _lock.hold();
  ApplyOptions options;
  options.notApplied = [this](const koString& key) {
    _callback.raise(engines::kSettingNotApplied, engines::textDatum(key.c_str()));
  };
  freeze(true);
  const bool applied = applySettings(*this, file, options);
  freeze(false);
  return applied;
}

// The table's registry values, in table order.
void Pellam::saveRegistry() {
  koRegistry::Batch batch(koRegistry::CurrentUser);  // one rewrite of the store
  koRegistry registry;
  if (!registry.createKey(kRegistryKey, koRegistry::CurrentUser)) return;
  engines::exchangeRegistryValues<PellamIf>(*this, kSettings, registry, kSection, false);
  registry.closeKey();
}

void Pellam::loadRegistry() {
  koRegistry registry;
  if (!registry.createKey(kRegistryKey, koRegistry::CurrentUser)) return;
  _frozen = true;
  engines::exchangeRegistryValues<PellamIf>(*this, kSettings, registry, kSection, true);
  _frozen = false;
  registry.closeKey();
}
