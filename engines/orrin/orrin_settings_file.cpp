#include "orrin_settings_file.h"

#include "OrrinIfBindings.h"
#include "settings_walk.h"

namespace orrin {

// The still picture's and the digital clock's keys, which no operation
// reaches, come last: only the engine writes and reads them, after these.
bool askSettings(OrrinIf& engine, const Unanswered& unanswered, SettingsEntries& entries) {
  return engines::askSettings<OrrinIf>(engine, kSettings, unanswered, entries, [](auto&, auto&, auto&) {});
}

bool applySettings(OrrinIf& engine, const SettingsFileReader& file, const ApplyOptions& options) {
  return engines::applySettings<OrrinIf>(engine, kSettings, file, options, [](auto&, auto&) {});
}

}  // namespace orrin
