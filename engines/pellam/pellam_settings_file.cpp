#include "pellam_settings_file.h"

#include <algorithm>
#include <array>
#include <optional>

#include "engine_settings.h"
#include "rmilink/rmi_codec.h"
#include "settings_file_reader.h"

namespace pellam {

namespace {

namespace rows = engine_settings::pellam;
using engine_settings::Setting;
using engines::settingText;
using Link = engines::SettingsLink<PellamIf>;
using Colour = std::array<unsigned char, 3>;

const char* const kSlotNames[kPointerSlots] = {"General", "Locus", "Raise1", "Raise2", "Raise3", "Raise4", "Raise5"};
const char* const kColourKeys[] = {"PointerColorR", "PointerColorG", "PointerColorB"};

koString decimal(long value) { return koString(static_cast<int>(value)); }
koString slotKey(int slot, const char* what) { return koString("PointerDetail") + kSlotNames[slot] + what; }
koString rejectionKey(unsigned index) { return koString("RejectionAddress") + decimal(index); }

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
  auto row = [&](const Setting& setting, auto get) { put(setting.key, settingText(setting, link.ask(get))); };
  put("MulticastAddress", link.ask([](PellamIf& e) { return koString(e.getAddress()); }));
  row(rows::kTimeToLive, [](PellamIf& e) { return static_cast<long long>(e.getTimeToLive()); });
  row(rows::kSynchronizeSenderAddressOn, [](PellamIf& e) { return e.getSynchronizeSenderAddressOn(); });
  const unsigned rejections =
      std::min(link.ask([](PellamIf& e) { return e.getNumRejectionAddress(); }), kMaxRejections);
  put(rows::kRejectionAddressCount.key, decimal(rejections));
  for (unsigned i = 0; i < rejections; ++i)
    put(rejectionKey(i), link.ask([&](PellamIf& e) { return e.getRejectionAddress(i); }));
  // The rate as the int the engine carries ("-1" for unpaced).
  put(rows::kPointerSenderRate.key, decimal(link.ask([](PellamIf& e) { return e.getPointerSenderMaxTransmissionRate(); })));
  row(rows::kPointerSenderTransmissionCount, [](PellamIf& e) { return e.getPointerSenderTransmissionCount(); });
  row(rows::kPointerSenderPacketSize, [](PellamIf& e) { return e.getPointerSenderPacketSize(); });
  row(rows::kGeneralPointer, [](PellamIf& e) { return e.getGeneralPointer(); });
  row(rows::kRaiseOn, [](PellamIf& e) { return e.getRaiseOn(); });
  row(rows::kRaisePointer, [](PellamIf& e) { return e.getRaisePointer(); });
  row(rows::kDrawLocusOn, [](PellamIf& e) { return e.getDrawLocusOn(); });
  row(rows::kLocusPointer, [](PellamIf& e) { return e.getLocusPointer(); });
  for (int slot = 0; slot < kPointerSlots; ++slot) {
    put(slotKey(slot, "Pointer"), decimal(link.ask([&](PellamIf& e) { return e.getPointer(slot); })));
    put(slotKey(slot, "PointerPhrase"), link.ask([&](PellamIf& e) { return koString(e.getPointerPhrase(slot)); }));
    const Colour rgb = link.ask([&](PellamIf& e) { return colourOf(e, slot); });
    for (int c = 0; c < 3; ++c) put(slotKey(slot, kColourKeys[c]), decimal(rgb[c]));
  }
  row(rows::kPointerAutomaticSetupOn, [](PellamIf& e) { return e.getPointerAutomaticSetupOn(); });
  row(rows::kPointerCoordinate, [](PellamIf& e) { return e.getPointerCoordinate(); });
  return !link.stopped();
}

bool applySettings(PellamIf& engine, const koString& path, const ApplyOptions& options) {
  Link link(engine, options.unanswered);
  const engines::SettingsFileReader file(path, kSettingsSection);
  // The row's value (at `key`), with the current one (a query) as default;
  // empty for a value the engine does not take (reported).
  auto read = [&](const Setting& row, auto query, const koString& key) -> std::optional<long long> {
    const long long current = link.ask(query);
    if (link.stopped()) return std::nullopt;
    return file.value(row, key, current);
  };
  // Reads the row and hands its value to `set`.
  auto apply = [&](const Setting& row, auto query, auto set) {
    if (const auto v = read(row, query, row.key)) link.tell([&](PellamIf& e) { set(e, *v); });
  };
  auto moved = [&] {
    if (options.channelMoved && !link.stopped()) options.channelMoved();
  };

  const koString address = file.text("MulticastAddress", link.ask([](PellamIf& e) { return koString(e.getAddress()); }));
  const auto ttl = read(rows::kTimeToLive, [](PellamIf& e) { return static_cast<long long>(e.getTimeToLive()); },
                        rows::kTimeToLive.key);
  if (rmilink::isMulticastAddress(address)) {
    link.tell([&](PellamIf& e) { e.setAddress(address); });
    moved();
  } else {
    file.refuse("MulticastAddress", address);
  }
  if (ttl) {
    link.tell([&](PellamIf& e) { e.setTimeToLive(static_cast<unsigned long>(*ttl)); });
    moved();
  }
  apply(rows::kSynchronizeSenderAddressOn, [](PellamIf& e) { return e.getSynchronizeSenderAddressOn(); },
        [](PellamIf& e, long long v) { e.setSynchronizeSenderAddressOn(v != 0); });

  // The file's rejected senders replace the engine's; a longer list is cut.
  const unsigned present = std::min(link.ask([](PellamIf& e) { return e.getNumRejectionAddress(); }), kMaxRejections);
  for (unsigned n = 0; n < present; ++n) link.tell([](PellamIf& e) { e.removeRejectionAddress(0); });
  bool recognised = true;
  const long long listed = engine_settings::parse(
      rows::kRejectionAddressCount, file.text(rows::kRejectionAddressCount.key, "0").c_str(), recognised);
  const auto count = static_cast<unsigned>(std::clamp<long long>(listed, 0, rows::kRejectionAddressCount.high));
  for (unsigned i = 0; i < count; ++i) {
    const koString rejected = file.text(rejectionKey(i), "");
    if (!rejected.isEmpty()) link.tell([&](PellamIf& e) { e.addRejectionAddress(rejected); });
  }

  apply(rows::kPointerSenderRate, [](PellamIf& e) { return e.getPointerSenderMaxTransmissionRate(); },
        [](PellamIf& e, long long v) { e.setPointerSenderMaxTransmissionRate(static_cast<int>(v)); });
  apply(rows::kPointerSenderTransmissionCount, [](PellamIf& e) { return e.getPointerSenderTransmissionCount(); },
        [](PellamIf& e, long long v) { e.setPointerSenderTransmissionCount(static_cast<int>(v)); });
  apply(rows::kPointerSenderPacketSize, [](PellamIf& e) { return e.getPointerSenderPacketSize(); },
        [](PellamIf& e, long long v) { e.setPointerSenderPacketSize(static_cast<int>(v)); });
  apply(rows::kGeneralPointer, [](PellamIf& e) { return e.getGeneralPointer(); },
        [](PellamIf& e, long long v) { e.setGeneralPointer(static_cast<int>(v)); });
  apply(rows::kRaiseOn, [](PellamIf& e) { return e.getRaiseOn(); },
        [](PellamIf& e, long long v) { e.setRaiseOn(v != 0); });
  apply(rows::kRaisePointer, [](PellamIf& e) { return e.getRaisePointer(); },
        [](PellamIf& e, long long v) { e.setRaisePointer(static_cast<int>(v)); });
  apply(rows::kDrawLocusOn, [](PellamIf& e) { return e.getDrawLocusOn(); },
        [](PellamIf& e, long long v) { e.setDrawLocusOn(v != 0); });
  apply(rows::kLocusPointer, [](PellamIf& e) { return e.getLocusPointer(); },
        [](PellamIf& e, long long v) { e.setLocusPointer(static_cast<int>(v)); });

  for (int slot = 0; slot < kPointerSlots; ++slot) {
    if (const auto shape = read(rows::kPointerShape, [&](PellamIf& e) { return e.getPointer(slot); },
                                slotKey(slot, "Pointer")))
      link.tell([&](PellamIf& e) { e.setPointer(slot, static_cast<int>(*shape)); });
    const koString phrase = file.text(slotKey(slot, "PointerPhrase"),
                                      link.ask([&](PellamIf& e) { return koString(e.getPointerPhrase(slot)); }));
    link.tell([&](PellamIf& e) { e.setPointerPhrase(slot, phrase); });
    // Each component cut to its low byte.
    Colour rgb = link.ask([&](PellamIf& e) { return colourOf(e, slot); });
    for (int c = 0; c < 3; ++c) {
      const koString text = file.text(slotKey(slot, kColourKeys[c]), decimal(rgb[c]));
      rgb[c] = static_cast<unsigned char>(
          engine_settings::parse(rows::kPointerColour, text.isEmpty() ? "" : text.c_str(), recognised) & 0xFF);
    }
    link.tell([&](PellamIf& e) { e.setPointerColor(slot, rgb.data()); });
  }
  apply(rows::kPointerAutomaticSetupOn, [](PellamIf& e) { return e.getPointerAutomaticSetupOn(); },
        [](PellamIf& e, long long v) { e.setPointerAutomaticSetupOn(v != 0); });
  apply(rows::kPointerCoordinate, [](PellamIf& e) { return e.getPointerCoordinate(); },
        [](PellamIf& e, long long v) { e.setPointerCoordinate(static_cast<int>(v)); });
  return !link.stopped();
}

}  // namespace pellam
