// The receiver's settings: section "Receiver" of a settings file the user
// names, written and read through the engine's own operations (the procedure
// of pellam_settings_file.h, which the proxy runs too), and four window and
// address values in the registry, read at start and written at stop. A
// settings file is outside input: every value goes through the operations'
// range checks and every count read is capped.
#include "Pellam.h"
#include "koRegistry.h"
#include "pellam_settings_file.h"

using namespace pellam;

namespace {

constexpr const char* kSection = "Receiver";
constexpr const char* kRegistryKey = "1.1.1.1";
static_assert(kPointerSlots == kSlots && kMaxRejections == kMaxRejectionAddresses,
              "the settings file carries every slot and every rejected sender the engine keeps");

const char* registrySwitch(bool on) { return on ? "True" : "False"; }
bool isTrue(const koString& text) { return text.lowerCase() == "true"; }

}  // namespace

bool Pellam::writeIniFile(const koString& path) {
  if (!engines::isWritableFile(path)) return false;
  engines::SettingsEntries entries;
  askSettings(*this, {}, entries);
  return engines::writeSettings(path, kSettingsSection, entries);
}

// Read under the lock and frozen, so that no status record or graph event
// rebuilds in between; thawing builds once at the end.
bool Pellam::readIniFile(const koString& path) {
  if (!engines::isReadableFile(path)) return false;
  auto guard = _lock.hold();
  freeze(true);
  applySettings(*this, path, {});
  freeze(false);
  return true;
}

void Pellam::saveRegistry() {
  koRegistry registry;
  if (!registry.createKey(kRegistryKey, koRegistry::CurrentUser)) return;
  registry.writeString(kSection, "SynchronizeSenderAddress", registrySwitch(_synchronizeSenderAddressOn));
  registry.writeString(kSection, "VideoWindowPolicy", _videoWindowPolicy == 0 ? "FitToWindow" : "OriginalSize");
  registry.writeString(kSection, "KeepVideoAspect", registrySwitch(_keepVideoAspect));
  registry.writeString(kSection, "FitWindowToVideo", registrySwitch(_fitWindowToVideo));
  registry.closeKey();
}

void Pellam::loadRegistry() {
  koRegistry registry;
  if (!registry.createKey(kRegistryKey, koRegistry::CurrentUser)) return;
  _frozen = true;
  const auto read = [&registry](const char* value, const char* current) {
    return registry.readString(kSection, value, current);
  };
  setSynchronizeSenderAddressOn(isTrue(read("SynchronizeSenderAddress", registrySwitch(_synchronizeSenderAddressOn))));
  const koString policy = read("VideoWindowPolicy", _videoWindowPolicy == 0 ? "FitToWindow" : "OriginalSize");
  setVideoWindowPolicy(policy.lowerCase() == "fittowindow" ? 0 : 1);
  setKeepVideoAspect(isTrue(read("KeepVideoAspect", registrySwitch(_keepVideoAspect))));
  setFitWindowToVideo(isTrue(read("FitWindowToVideo", registrySwitch(_fitWindowToVideo))));
  _frozen = false;
  registry.closeKey();
}
