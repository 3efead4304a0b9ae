// The engine's settings: the stream list in a settings file's section
// "MultiReceiver", and "VideoWindowMinimize" in the registry's.
#include <cstdio>

#include "Tessel.h"
#include "koIniFile.h"
#include "koRegistry.h"

namespace {

constexpr const char* kSection = "MultiReceiver";
constexpr const char* kCountKey = "NumberOfMediaReceiver";
constexpr const char* kDefaultAddress = "234.5.6.7";
constexpr const char* kRegistryKey = "1.1.1.1";
constexpr const char* kMinimizeValue = "VideoWindowMinimize";

koString addressKey(unsigned index) {
  koString key;
  key.format("MediaReceiver%uAddress", index);
  return key;
}

// Whether the file can be opened in that mode (appending creates it).
bool opens(const koString& path, const char* mode) {
  std::FILE* file = std::fopen(path.c_str(), mode);
  if (!file) return false;
  std::fclose(file);
  return true;
}

}  // namespace

// Address keys of a longer earlier list stay in the file; the count hides them.
bool Tessel::writeIniFile(const koString& path) {
  if (path.isEmpty() || !opens(path, "a")) return false;
  koArray<koString> addresses;
  {
    Held held(*this);
    for (unsigned i = 0; i < _mediaReceivers.getSize(); ++i) addresses.append(_mediaReceivers[i]->getAddress());
  }
  koIniFile file(path);
  bool written = file.writeUInt(kSection, kCountKey, addresses.getSize());
  for (unsigned i = 0; i < addresses.getSize(); ++i)
    written = file.writeString(kSection, addressKey(i), addresses[i]) && written;
  return written;
}

// Replaces every stream by those of the file, one operation at a time on the
// caller's thread, between "TimerStop" and "TimerStart". The count is capped
// at the number of streams the engine takes.
bool Tessel::readIniFile(const koString& path) {
  if (path.isEmpty() || !opens(path, "r")) return false;
  raise("TimerStop", 0);
  while (getNumMediaReceiver() > 0)
    if (!removeMediaReceiver(0)) break;
  const koIniFile file(path);
  unsigned count = file.readUInt(kSection, kCountKey, 0);
  if (count > _maxMediaReceivers) count = _maxMediaReceivers;
  for (unsigned i = 0; i < count; ++i) addMediaReceiver(file.readString(kSection, addressKey(i), kDefaultAddress));
  raise("TimerStart", 0);
  return true;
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
