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

namespace {

namespace rows = engine_settings::orrin;
using engine_settings::Access;
using engine_settings::Form;
using engine_settings::Setting;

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
// the group the file names). False only for a path that names no readable
// regular file.
bool Orrin::readIniFile(const koString& path) {
  auto guard = lock();
  if (!engines::isReadableFile(path) || !_graphManager) return false;
  const orrin::SettingsFileReader file(path);
  freeze(true);
  orrin::applySettings(*this, file, {});
  if (_stillPicture)
    _stillPicture->setFilename(file.text(rows::kStillPictureFilePath.key, _stillPicture->getFilename()));
  if (_digitalClock) {
    _digitalClock->setHeaderString(file.text(rows::kDigitalClockHeaderString.key, _digitalClock->getHeaderString()));
    _digitalClock->setFooterString(file.text(rows::kDigitalClockFooterString.key, _digitalClock->getFooterString()));
  }
  freeze(false);
  if (_focusDisplay == orrin::FocusImageCompound)
    _status.imageCompoundMainVideoResolution = _reshaperMain->getActualOutputVideoResolution();
  announce();
  return true;
}

// Applied through the setters while frozen and with the status transmission
// off; no graph exists yet, so nothing is torn down or built here. The
// registry values are the table's rows so marked, in table order.
void Orrin::loadRegistry() {
  auto guard = lock();
  koRegistry registry;
  registry.createKey(kProductKey, koRegistry::CurrentUser);
  changeStatusSender([](HeraldaSender& s) { s.setTransmissionOn(false); });
  _frozen = true;
  for (const auto& b : orrin::kSettings) {
    const Setting& row = *b.row;
    if (!row.registry) continue;
    if (b.access == Access::Entry) {
      // Sources and encoders by the first entry of that name.
      auto nameOf = [&](int i) { return b.nameAt(*this, i); };
      const koString current = nameOf(static_cast<int>(b.get(*this)));
      const int found = orrin::findByName(b.count(*this), registry.readString(kSection, row.key, current), nameOf);
      if (found >= 0) b.set(*this, found);
    } else if (row.form == Form::Rate) {
      b.set(*this, registry.readUInt(kSection, row.key, static_cast<unsigned>(b.get(*this))));
    } else {
      const koString text = registry.readString(kSection, row.key, engines::registryText(row, b.get(*this)));
      b.set(*this, engines::registryValue(row, text));
    }
  }
  _frozen = false;
  changeStatusSender([](HeraldaSender& s) { s.setTransmissionOn(true); });
  registry.closeKey();
}

void Orrin::saveRegistry() {
  auto guard = lock();
  koRegistry registry;
  registry.createKey(kProductKey, koRegistry::CurrentUser);
  for (const auto& b : orrin::kSettings) {
    const Setting& row = *b.row;
    if (!row.registry) continue;
    if (b.access == Access::Entry)
      registry.writeString(kSection, row.key, b.nameAt(*this, static_cast<int>(b.get(*this))));
    else if (row.form == Form::Rate)
      registry.writeUInt(kSection, row.key, static_cast<unsigned>(b.get(*this)));
    else
      registry.writeString(kSection, row.key, engines::registryText(row, b.get(*this)));
  }
  registry.closeKey();
}
