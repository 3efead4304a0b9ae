#include "orrin_settings_file.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

#include "OrrinIfBindings.h"
#include "settings_walk.h"

namespace orrin {

// The still picture's and the digital clock's keys, which no operation
// reaches, come last: only the engine writes and reads them, after these.
bool askSettings(OrrinIf& engine, const engines::LinkOptions& options, SettingsEntries& entries) {
  return engines::askSettings<OrrinIf>(engine, kSettings, options, entries, [](auto&, auto&, auto&) {});
}

namespace {

using Binding = engine_settings::Binding<OrrinIf>;

// The bindings in the order a load applies them: the file's, but the focus
// switch right after the focus display, as a user sets them (choosing a
// display where none showed sends the pointer; the switch the file gives
// then holds, and a file without it leaves the display's).
const std::vector<Binding>& loadOrder() {
  static const std::vector<Binding> order = [] {
    std::vector<Binding> bindings(std::begin(kSettings), std::end(kSettings));
    auto of = [&](const engine_settings::Setting& row) {
      return std::find_if(bindings.begin(), bindings.end(), [&row](const Binding& b) { return b.row == &row; });
    };
    const auto focusSwitch = of(engine_settings::orrin::kFocusTransmissionOn);
    std::rotate(focusSwitch, std::next(focusSwitch), std::next(of(engine_settings::orrin::kFocusDisplay)));
    return bindings;
  }();
  return order;
}

}  // namespace

// The pointer's transmission switch reads off while no focus display shows:
// a proxy confirms it once the file's focus display is in place, and takes
// it as held when none shows even then.
bool applySettings(OrrinIf& engine, const SettingsFileReader& file, const ApplyOptions& options) {
  auto shows = [](auto& link, const auto& binding, long long sent) -> std::optional<long long> {
    if (binding.row != &engine_settings::orrin::kFocusTransmissionOn || sent == 0) return sent;
    if (link.ask([](OrrinIf& e) { return e.getFocusDisplay(); }) == flat::FocusDisplayNone) return std::nullopt;
    return sent;
  };
  return engines::applySettings<OrrinIf>(engine, loadOrder(), file, options, [](auto&, auto&) {}, shows);
}

}  // namespace orrin
