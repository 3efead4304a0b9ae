// The engine's settings: the stream list in a settings file's section
// "MultiReceiver", and "VideoWindowMinimize" in the registry's.
#include "Tessel.h"
#include "koRegistry.h"
#include "settings_file_access.h"
#include "tessel_settings_file.h"
#include "ui_events.h"

namespace {

constexpr const char* kSection = "MultiReceiver";
constexpr const char* kRegistryKey = "1.1.1.1";
constexpr const char* kMinimizeValue = "VideoWindowMinimize";

}  // namespace

bool Tessel::writeIniFile(const koString& path) {
  if (!engines::isWritableFile(path)) return false;
  std::vector<koString> addresses;
  {
    Held held(*this);
    for (unsigned i = 0; i < _mediaReceivers.getSize(); ++i) addresses.push_back(_mediaReceivers[i]->getAddress());
  }
  return tessel::writeStreamList(path, addresses);
}

// Replaces every stream by those of the file, one operation at a time on the
// caller's thread, between "TimerStop" and "TimerStart". The count is capped
// at the number of streams the engine takes. A file without the section
// changes nothing. False when an entry could not be taken (its address is
// no multicast group, or its add failed), each key raised after the others
// are added as "SettingNotApplied", those of the file's faults first.
bool Tessel::readIniFile(const koString& path) {
  if (!engines::isReadableFile(path)) return false;
  const auto streams = tessel::readStreamList(path, _maxMediaReceivers);
  if (!streams) return false;
  std::vector<koString> notApplied = streams->refused;
  raise("TimerStop", 0);
  while (getNumMediaReceiver() > 0)
    if (!removeMediaReceiver(0)) break;
  for (std::size_t i = 0; i < streams->addresses.size(); ++i)
    if (!addMediaReceiver(streams->addresses[i])) notApplied.push_back(streams->keys[i]);
  raise("TimerStart", 0);
  for (const koString& key : notApplied) raise(engines::kSettingNotApplied, engines::textDatum(key.c_str()));
  return notApplied.empty();
}

void Tessel::loadRegistry() {
  koRegistry registry;
  if (!registry.createKey(kRegistryKey, koRegistry::CurrentUser)) return;
  koString text = registry.readString(kSection, kMinimizeValue, _minimized ? "True" : "False");
  registry.closeKey();
  text.toLower();
  _minimized = text == "true";
}

void Tessel::saveRegistry() const {
  koRegistry registry;
  if (!registry.createKey(kRegistryKey, koRegistry::CurrentUser)) return;
  registry.writeString(kSection, kMinimizeValue, _minimized ? "True" : "False");
  registry.closeKey();
}
