#include "pellam_settings_file.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "koIniFile.h"

namespace pellam {

namespace {

using Link = engines::SettingsLink<PellamIf>;
using Colour = std::array<unsigned char, 3>;

const char* const kGeneralNames[] = {"Standard", "Arrow", "Circle", "Rectangle", "Target", "Star", "DetailPointer"};
// Raise pointers 9 to 12 and locus pointers 6 to 9 share these names.
const char* const kDetailNames[] = {"Pointer1", "Pointer2", "Pointer3", "DetailPointer"};
constexpr int kRaiseFirst = 9;
constexpr int kLocusFirst = 6;
const char* const kSlotNames[kPointerSlots] = {"General", "Locus", "Raise1", "Raise2", "Raise3", "Raise4", "Raise5"};
const char* const kColourKeys[] = {"PointerColorR", "PointerColorG", "PointerColorB"};

koString switchText(bool on) { return on ? "true" : "false"; }
koString decimal(long value) { return koString(static_cast<int>(value)); }
koString coordinateName(int value) { return value == 1 ? "VideoWindow" : "DesktopWindow"; }
koString slotKey(int slot, const char* what) { return koString("PointerDetail") + kSlotNames[slot] + what; }
koString rejectionKey(unsigned index) { return koString("RejectionAddress") + decimal(index); }

// The name of `value` among the names for first, first + 1, ...; the first
// name for anything else.
template <std::size_t N>
koString nameOf(const char* const (&names)[N], int first, int value) {
  const int i = value - first;
  return i >= 0 && i < static_cast<int>(N) ? names[i] : names[0];
}

// The value named, compared in lower case; `first` for an unknown name.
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

Colour colourOf(PellamIf& engine, int slot) {
  Colour rgb{};
  engine.getPointerColor(slot, rgb.data());
  return rgb;
}

}  // namespace

bool askSettings(PellamIf& engine, const engines::Unanswered& unanswered, engines::SettingsEntries& entries) {
  Link link(engine, unanswered);
  auto put = [&](const koString& key, const koString& value) {
    if (!link.stopped()) entries.push_back({key, value});
  };
  put("MulticastAddress", link.ask([](PellamIf& e) { return koString(e.getAddress()); }));
  put("MulticastTimeToLive", decimal(static_cast<long>(link.ask([](PellamIf& e) { return e.getTimeToLive(); }))));
  put("SynchronizeSenderAddressOn", switchText(link.ask([](PellamIf& e) { return e.getSynchronizeSenderAddressOn(); })));
  const unsigned rejections =
      std::min(link.ask([](PellamIf& e) { return e.getNumRejectionAddress(); }), kMaxRejections);
  put("NumberOfRejectionAddress", decimal(rejections));
  for (unsigned i = 0; i < rejections; ++i)
    put(rejectionKey(i), link.ask([&](PellamIf& e) { return e.getRejectionAddress(i); }));
  put("PointerSenderMaxTransmissionRate",
      decimal(link.ask([](PellamIf& e) { return e.getPointerSenderMaxTransmissionRate(); })));
  put("PointerSenderTransmissionCount",
      decimal(link.ask([](PellamIf& e) { return e.getPointerSenderTransmissionCount(); })));
  put("PointerSenderPacketSize", decimal(link.ask([](PellamIf& e) { return e.getPointerSenderPacketSize(); })));
  put("PointerGeneralPointer", nameOf(kGeneralNames, 0, link.ask([](PellamIf& e) { return e.getGeneralPointer(); })));
  put("PointerRaiseOn", switchText(link.ask([](PellamIf& e) { return e.getRaiseOn(); })));
  put("PointerRaisePointer",
      nameOf(kDetailNames, kRaiseFirst, link.ask([](PellamIf& e) { return e.getRaisePointer(); })));
  put("PointerDrawLocusOn", switchText(link.ask([](PellamIf& e) { return e.getDrawLocusOn(); })));
  put("PointerLocusPointer",
      nameOf(kDetailNames, kLocusFirst, link.ask([](PellamIf& e) { return e.getLocusPointer(); })));
  for (int slot = 0; slot < kPointerSlots; ++slot) {
    put(slotKey(slot, "Pointer"), decimal(link.ask([&](PellamIf& e) { return e.getPointer(slot); })));
    put(slotKey(slot, "PointerPhrase"), link.ask([&](PellamIf& e) { return koString(e.getPointerPhrase(slot)); }));
    const Colour rgb = link.ask([&](PellamIf& e) { return colourOf(e, slot); });
    for (int c = 0; c < 3; ++c) put(slotKey(slot, kColourKeys[c]), decimal(rgb[c]));
  }
  put("PointerAutomaticSetupOn", switchText(link.ask([](PellamIf& e) { return e.getPointerAutomaticSetupOn(); })));
  put("PointerCoordinate", coordinateName(link.ask([](PellamIf& e) { return e.getPointerCoordinate(); })));
  return !link.stopped();
}

bool applySettings(PellamIf& engine, const koString& path, const ApplyOptions& options) {
  Link link(engine, options.unanswered);
  const koIniFile ini(path);
  auto read = [&](const koString& key, const koString& current) {
    return ini.readString(kSettingsSection, key, current);
  };
  // The key's number, with the current one (a query) as default.
  auto readInt = [&](const koString& key, auto query) {
    const long current = link.ask(query);
    return static_cast<int>(leadingInteger(read(key, decimal(current))));
  };
  auto moved = [&] {
    if (options.channelMoved && !link.stopped()) options.channelMoved();
  };

  const koString address = read("MulticastAddress", link.ask([](PellamIf& e) { return koString(e.getAddress()); }));
  const long ttl = readInt("MulticastTimeToLive", [](PellamIf& e) { return static_cast<long>(e.getTimeToLive()); });
  link.tell([&](PellamIf& e) { e.setAddress(address); });
  moved();
  link.tell([&](PellamIf& e) { e.setTimeToLive(static_cast<unsigned long>(ttl)); });
  moved();
  const bool synchronize = isTrue(read(
      "SynchronizeSenderAddressOn", switchText(link.ask([](PellamIf& e) { return e.getSynchronizeSenderAddressOn(); }))));
  link.tell([&](PellamIf& e) { e.setSynchronizeSenderAddressOn(synchronize); });

  // The file's rejected senders replace the engine's.
  const unsigned present = std::min(link.ask([](PellamIf& e) { return e.getNumRejectionAddress(); }), kMaxRejections);
  for (unsigned n = 0; n < present; ++n) link.tell([](PellamIf& e) { e.removeRejectionAddress(0); });
  const long listed = leadingInteger(read("NumberOfRejectionAddress", "0"));
  const unsigned count = listed <= 0 ? 0u : static_cast<unsigned>(std::min<long>(listed, kMaxRejections));
  for (unsigned i = 0; i < count; ++i) {
    const koString rejected = read(rejectionKey(i), "");
    if (!rejected.isEmpty()) link.tell([&](PellamIf& e) { e.addRejectionAddress(rejected); });
  }

  const int rate = readInt("PointerSenderMaxTransmissionRate",
                           [](PellamIf& e) { return e.getPointerSenderMaxTransmissionRate(); });
  link.tell([&](PellamIf& e) { e.setPointerSenderMaxTransmissionRate(rate); });
  const int repeats =
      readInt("PointerSenderTransmissionCount", [](PellamIf& e) { return e.getPointerSenderTransmissionCount(); });
  link.tell([&](PellamIf& e) { e.setPointerSenderTransmissionCount(repeats); });
  const int packet = readInt("PointerSenderPacketSize", [](PellamIf& e) { return e.getPointerSenderPacketSize(); });
  link.tell([&](PellamIf& e) { e.setPointerSenderPacketSize(packet); });

  const int general = valueOf(
      kGeneralNames, 0,
      read("PointerGeneralPointer", nameOf(kGeneralNames, 0, link.ask([](PellamIf& e) { return e.getGeneralPointer(); }))));
  link.tell([&](PellamIf& e) { e.setGeneralPointer(general); });
  const bool raiseOn = isTrue(read("PointerRaiseOn", switchText(link.ask([](PellamIf& e) { return e.getRaiseOn(); }))));
  link.tell([&](PellamIf& e) { e.setRaiseOn(raiseOn); });
  const int raise = valueOf(kDetailNames, kRaiseFirst,
                            read("PointerRaisePointer", nameOf(kDetailNames, kRaiseFirst,
                                                               link.ask([](PellamIf& e) { return e.getRaisePointer(); }))));
  link.tell([&](PellamIf& e) { e.setRaisePointer(raise); });
  const bool locusOn =
      isTrue(read("PointerDrawLocusOn", switchText(link.ask([](PellamIf& e) { return e.getDrawLocusOn(); }))));
  link.tell([&](PellamIf& e) { e.setDrawLocusOn(locusOn); });
  const int locus = valueOf(kDetailNames, kLocusFirst,
                            read("PointerLocusPointer", nameOf(kDetailNames, kLocusFirst,
                                                               link.ask([](PellamIf& e) { return e.getLocusPointer(); }))));
  link.tell([&](PellamIf& e) { e.setLocusPointer(locus); });

  for (int slot = 0; slot < kPointerSlots; ++slot) {
    const int shape = readInt(slotKey(slot, "Pointer"), [&](PellamIf& e) { return e.getPointer(slot); });
    link.tell([&](PellamIf& e) { e.setPointer(slot, shape); });
    const koString phrase = read(slotKey(slot, "PointerPhrase"),
                                 link.ask([&](PellamIf& e) { return koString(e.getPointerPhrase(slot)); }));
    link.tell([&](PellamIf& e) { e.setPointerPhrase(slot, phrase); });
    Colour rgb = link.ask([&](PellamIf& e) { return colourOf(e, slot); });
    for (int c = 0; c < 3; ++c)
      rgb[c] = static_cast<unsigned char>(leadingInteger(read(slotKey(slot, kColourKeys[c]), decimal(rgb[c]))) & 0xFF);
    link.tell([&](PellamIf& e) { e.setPointerColor(slot, rgb.data()); });
  }
  const bool automatic = isTrue(
      read("PointerAutomaticSetupOn", switchText(link.ask([](PellamIf& e) { return e.getPointerAutomaticSetupOn(); }))));
  link.tell([&](PellamIf& e) { e.setPointerAutomaticSetupOn(automatic); });
  const koString coordinate =
      read("PointerCoordinate", coordinateName(link.ask([](PellamIf& e) { return e.getPointerCoordinate(); })));
  link.tell([&](PellamIf& e) { e.setPointerCoordinate(coordinate.lowerCase() == "videowindow" ? 1 : 0); });
  return !link.stopped();
}

}  // namespace pellam
