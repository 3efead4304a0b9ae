// The receiver's settings: section "Receiver" of a settings file the user
// names, written and read through the engine's own operations, and four
// window and address values in the registry, read at start and written at
// stop. A settings file is outside input: every value goes through the
// operations' range checks and every count read is capped.
#include <cstdio>
#include <cstdlib>

#include "Pellam.h"
#include "koIniFile.h"
#include "koRegistry.h"
#include "vzAutoLock.h"

using namespace pellam;

namespace {

constexpr const char* kSection = "Receiver";
constexpr const char* kRegistryKey = "1.1.1.1";

const char* const kGeneralNames[] = {"Standard", "Arrow", "Circle", "Rectangle", "Target", "Star", "DetailPointer"};
// Raise pointers 9 to 12 and locus pointers 6 to 9 share these names.
const char* const kDetailNames[] = {"Pointer1", "Pointer2", "Pointer3", "DetailPointer"};
const char* const kSlotNames[] = {"General", "Locus", "Raise1", "Raise2", "Raise3", "Raise4", "Raise5"};

const char* switchText(bool on) { return on ? "true" : "false"; }
const char* registrySwitch(bool on) { return on ? "True" : "False"; }

// The name of `value` among names for first .. first + count - 1; the
// first name for anything else.
template <std::size_t N>
const char* nameOf(const char* const (&names)[N], int first, int value) {
  const int i = value - first;
  return i >= 0 && i < static_cast<int>(N) ? names[i] : names[0];
}

// The value named (compared in lower case); `first` for an unknown name.
template <std::size_t N>
int valueOf(const char* const (&names)[N], int first, const koString& text) {
  const koString lower = text.lowerCase();
  for (std::size_t i = 0; i < N; ++i)
    if (lower == koString(names[i]).lowerCase().c_str()) return first + static_cast<int>(i);
  return first;
}

bool isTrue(const koString& text) { return text.lowerCase() == "true"; }

// A leading decimal integer; 0 for an empty text or one without digits.
long leadingInteger(const koString& text) { return text.isEmpty() ? 0 : std::strtol(text.c_str(), nullptr, 10); }

koString decimal(long value) { return koString(static_cast<int>(value)); }

}  // namespace

bool Pellam::writeIniFile(const koString& path) {
  if (path.isEmpty()) return false;
  FILE* file = std::fopen(path.c_str(), "a");
  if (file == nullptr) return false;
  std::fclose(file);

  koIniFile ini(path);
  const auto write = [&ini](const koString& key, const koString& value) { ini.writeString(kSection, key, value); };
  write("MulticastAddress", getAddress());
  write("MulticastTimeToLive", decimal(static_cast<long>(getTimeToLive())));
  write("SynchronizeSenderAddressOn", switchText(getSynchronizeSenderAddressOn()));
  const unsigned rejections = getNumRejectionAddress();
  write("NumberOfRejectionAddress", decimal(rejections));
  for (unsigned i = 0; i < rejections; ++i)
    write(koString("RejectionAddress") + decimal(i), getRejectionAddress(i));
  write("PointerSenderMaxTransmissionRate", decimal(getPointerSenderMaxTransmissionRate()));
  write("PointerSenderTransmissionCount", decimal(getPointerSenderTransmissionCount()));
  write("PointerSenderPacketSize", decimal(getPointerSenderPacketSize()));
  write("PointerGeneralPointer", nameOf(kGeneralNames, 0, getGeneralPointer()));
  write("PointerRaiseOn", switchText(getRaiseOn()));
  write("PointerRaisePointer", nameOf(kDetailNames, 9, getRaisePointer()));
  write("PointerDrawLocusOn", switchText(getDrawLocusOn()));
  write("PointerLocusPointer", nameOf(kDetailNames, 6, getLocusPointer()));
  for (int slot = 0; slot < kSlots; ++slot) {
    const koString key = koString("PointerDetail") + kSlotNames[slot];
    unsigned char rgb[3] = {};
    getPointerColor(slot, rgb);
    write(key + "Pointer", decimal(getPointer(slot)));
    write(key + "PointerPhrase", getPointerPhrase(slot));
    write(key + "PointerColorR", decimal(rgb[0]));
    write(key + "PointerColorG", decimal(rgb[1]));
    write(key + "PointerColorB", decimal(rgb[2]));
  }
  write("PointerAutomaticSetupOn", switchText(getPointerAutomaticSetupOn()));
  write("PointerCoordinate", getPointerCoordinate() == 1 ? "VideoWindow" : "DesktopWindow");
  return true;
}

// Read under the lock and frozen, so that no status record or graph event
// rebuilds in between; thawing builds once at the end.
bool Pellam::readIniFile(const koString& path) {
  if (path.isEmpty()) return false;
  FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) return false;
  std::fclose(file);

  vzAutoLock lock(_lock);
  freeze(true);
  const koIniFile ini(path);
  const auto read = [&ini](const koString& key, const koString& current) {
    return ini.readString(kSection, key, current);
  };
  setAddress(read("MulticastAddress", getAddress()));
  setTimeToLive(static_cast<unsigned long>(leadingInteger(read("MulticastTimeToLive", decimal(static_cast<long>(getTimeToLive()))))));
  setSynchronizeSenderAddressOn(isTrue(read("SynchronizeSenderAddressOn", switchText(getSynchronizeSenderAddressOn()))));

  for (unsigned n = getNumRejectionAddress(); n > 0; --n) removeRejectionAddress(0);
  const long count = leadingInteger(read("NumberOfRejectionAddress", "0"));
  const unsigned capped = count <= 0 ? 0u : static_cast<unsigned>(std::min<long>(count, kMaxRejectionAddresses));
  for (unsigned i = 0; i < capped; ++i) {
    const koString address = read(koString("RejectionAddress") + decimal(i), "");
    if (!address.isEmpty()) addRejectionAddress(address);
  }

  const auto readInt = [&read](const char* key, int current) {
    return static_cast<int>(leadingInteger(read(key, decimal(current))));
  };
  setPointerSenderMaxTransmissionRate(readInt("PointerSenderMaxTransmissionRate", getPointerSenderMaxTransmissionRate()));
  setPointerSenderTransmissionCount(readInt("PointerSenderTransmissionCount", getPointerSenderTransmissionCount()));
  setPointerSenderPacketSize(readInt("PointerSenderPacketSize", getPointerSenderPacketSize()));

  setGeneralPointer(valueOf(kGeneralNames, 0, read("PointerGeneralPointer", nameOf(kGeneralNames, 0, getGeneralPointer()))));
  setRaiseOn(isTrue(read("PointerRaiseOn", switchText(getRaiseOn()))));
  setRaisePointer(valueOf(kDetailNames, 9, read("PointerRaisePointer", nameOf(kDetailNames, 9, getRaisePointer()))));
  setDrawLocusOn(isTrue(read("PointerDrawLocusOn", switchText(getDrawLocusOn()))));
  setLocusPointer(valueOf(kDetailNames, 6, read("PointerLocusPointer", nameOf(kDetailNames, 6, getLocusPointer()))));

  for (int slot = 0; slot < kSlots; ++slot) {
    const koString key = koString("PointerDetail") + kSlotNames[slot];
    setPointer(slot, readInt((key + "Pointer").c_str(), getPointer(slot)));
    setPointerPhrase(slot, read(key + "PointerPhrase", getPointerPhrase(slot)));
    unsigned char rgb[3] = {};
    getPointerColor(slot, rgb);
    const char* const components[] = {"PointerColorR", "PointerColorG", "PointerColorB"};
    for (int c = 0; c < 3; ++c)
      rgb[c] = static_cast<unsigned char>(readInt((key + components[c]).c_str(), rgb[c]) & 0xFF);
    setPointerColor(slot, rgb);
  }
  setPointerAutomaticSetupOn(isTrue(read("PointerAutomaticSetupOn", switchText(getPointerAutomaticSetupOn()))));
  const koString coordinate = read("PointerCoordinate", getPointerCoordinate() == 1 ? "VideoWindow" : "DesktopWindow");
  setPointerCoordinate(coordinate.lowerCase() == "videowindow" ? 1 : 0);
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
