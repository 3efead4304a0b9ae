#include "pellam_settings_file.h"

#include <algorithm>
#include <array>
#include <climits>

#include "PellamIfBindings.h"
#include "settings_walk.h"

namespace pellam {

namespace {

namespace rows = engine_settings::pellam;
using engine_settings::Setting;
using Link = engines::SettingsLink<PellamIf>;
using Colour = std::array<unsigned char, 3>;

const char* const kSlotNames[kPointerSlots] = {"General", "Locus", "Raise1", "Raise2", "Raise3", "Raise4", "Raise5"};
const char* const kColourComponents[] = {"R", "G", "B"};

koString decimal(long value) { return koString(static_cast<int>(value)); }
koString slotKey(int slot, const koString& what) { return koString(rows::kPointerDetail.key) + kSlotNames[slot] + what; }
koString colourKey(int slot, int component) {
  return slotKey(slot, koString(rows::kPointerColor.key) + kColourComponents[component]);
}
koString rejectionKey(unsigned index) { return koString("RejectionAddress") + decimal(index); }

Colour colourOf(PellamIf& engine, int slot) {
  Colour rgb{};
  engine.getPointerColor(slot, rgb.data());
  return rgb;
}

// The rejected senders and the pointer slots, which the table's rows name
// but no single operation reaches.
template <typename Put>
void askOwn(Link& link, const Setting& row, Put& put) {
  if (&row == &rows::kNumberOfRejectionAddress) {
    const unsigned rejections =
        std::min(link.ask([](PellamIf& e) { return e.getNumRejectionAddress(); }), kMaxRejections);
    put(row.key, decimal(rejections));
    for (unsigned i = 0; i < rejections; ++i)
      put(rejectionKey(i), link.ask([&](PellamIf& e) { return e.getRejectionAddress(i); }));
    return;
  }
  for (int slot = 0; slot < kPointerSlots; ++slot) {
    put(slotKey(slot, rows::kPointer.key), decimal(link.ask([&](PellamIf& e) { return e.getPointer(slot); })));
    put(slotKey(slot, "PointerPhrase"), link.ask([&](PellamIf& e) { return koString(e.getPointerPhrase(slot)); }));
    const Colour rgb = link.ask([&](PellamIf& e) { return colourOf(e, slot); });
    for (int c = 0; c < 3; ++c) put(colourKey(slot, c), decimal(rgb[c]));
  }
}

// A colour's component as the file may hold it: any number that is not
// negative, cut to its low byte.
constexpr Setting kColourComponent = [] {
  Setting row = rows::kPointerColor;
  row.high = INT_MAX;
  return row;
}();

void applyOwn(Link& link, const engines::SettingsFileReader& file, const Setting& row) {
  if (&row == &rows::kNumberOfRejectionAddress) {
    // The file's rejected senders replace the engine's; a longer list is cut.
    const unsigned present =
        std::min(link.ask([](PellamIf& e) { return e.getNumRejectionAddress(); }), kMaxRejections);
    for (unsigned n = 0; n < present; ++n) link.tell([](PellamIf& e) { e.removeRejectionAddress(0); });
    const unsigned count = file.count(row, kMaxRejections);
    for (unsigned i = 0; i < count; ++i) {
      const koString rejected = file.text(rejectionKey(i), "");
      if (!rejected.isEmpty()) link.tell([&](PellamIf& e) { e.addRejectionAddress(rejected); });
    }
    return;
  }
  for (int slot = 0; slot < kPointerSlots; ++slot) {
    const long long current = link.ask([&](PellamIf& e) { return e.getPointer(slot); });
    if (!link.stopped())
      if (const auto shape = file.value(rows::kPointer, slotKey(slot, rows::kPointer.key), current))
        link.tell([&](PellamIf& e) { e.setPointer(slot, static_cast<int>(*shape)); });
    const koString phrase = file.text(slotKey(slot, "PointerPhrase"),
                                      link.ask([&](PellamIf& e) { return koString(e.getPointerPhrase(slot)); }));
    link.tell([&](PellamIf& e) { e.setPointerPhrase(slot, phrase); });
    Colour rgb = link.ask([&](PellamIf& e) { return colourOf(e, slot); });
    for (int c = 0; c < 3; ++c)
      if (const auto component = file.value(kColourComponent, colourKey(slot, c), rgb[c]))
        rgb[c] = static_cast<unsigned char>(*component & 0xFF);
    link.tell([&](PellamIf& e) { e.setPointerColor(slot, rgb.data()); });
  }
}

}  // namespace

bool askSettings(PellamIf& engine, const engines::Unanswered& unanswered, engines::SettingsEntries& entries) {
  return engines::askSettings<PellamIf>(engine, kSettings, unanswered, entries,
                                        [](Link& link, const Setting& row, auto& put) { askOwn(link, row, put); });
}

bool applySettings(PellamIf& engine, const koString& path, const ApplyOptions& options) {
  const engines::SettingsFileReader file(path, kSettingsSection);
  engines::ApplyOptions walk;
  walk.unanswered = options.unanswered;
  walk.channelMoved = options.channelMoved;
  return engines::applySettings<PellamIf>(engine, kSettings, file, walk,
                                          [&](Link& link, const Setting& row) { applyOwn(link, file, row); });
}

}  // namespace pellam
