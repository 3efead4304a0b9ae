#include "orrin_settings_file.h"

#include <optional>

#include "OrrinIfBindings.h"
#include "settings_walk.h"

namespace orrin {

// The still picture's and the digital clock's keys, which no operation
// reaches, come last: only the engine writes and reads them, after these.
bool askSettings(OrrinIf& engine, const Unanswered& unanswered, SettingsEntries& entries) {
  return engines::askSettings<OrrinIf>(engine, kSettings, unanswered, entries, [](auto&, auto&, auto&) {});
}

// The pointer's transmission switch reads off while no focus display shows:
// a proxy confirms it once the file's focus display is in place, and takes
// it as held when none shows even then.
bool applySettings(OrrinIf& engine, const SettingsFileReader& file, const ApplyOptions& options) {
  auto shows = [](auto& link, const auto& binding, long long sent) -> std::optional<long long> {
    if (binding.row != &engine_settings::orrin::kFocusTransmissionOn || sent == 0) return sent;
    if (link.ask([](OrrinIf& e) { return e.getFocusDisplay(); }) == flat::FocusDisplayNone) return std::nullopt;
    return sent;
  };
  return engines::applySettings<OrrinIf>(engine, kSettings, file, options, [](auto&, auto&) {}, shows);
}

}  // namespace orrin
