#include "pellam_settings_file.h"

#include <algorithm>
#include <array>
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "PellamIfBindings.h"
#include "settings_walk.h"

namespace pellam {

namespace {

namespace rows = engine_settings::pellam;
using engine_settings::Setting;
using Link = engines::SettingsLink<PellamIf>;
using Colour = std::array<unsigned char, 3>;
using engines::settings_walk::sameText;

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

// The file's rejected senders replace the engine's; a longer list is cut.
// The engine holds each address once, whatever order it keeps them in.
void applyRejections(Link& link, const engines::SettingsFileReader& file, const Setting& row) {
  const unsigned count = file.count(row, kMaxRejections);
  std::vector<std::pair<koString, koString>> wanted;  // key, address
  for (unsigned i = 0; i < count; ++i)
    if (koString rejected = file.text(rejectionKey(i), ""); !rejected.isEmpty())
      wanted.emplace_back(rejectionKey(i), rejected);
  auto present = [&] {
    return std::min(link.ask([](PellamIf& e) { return e.getNumRejectionAddress(); }), kMaxRejections);
  };
  auto replace = [&](PellamIf& e) {
    const unsigned n = present();
    if (link.stopped()) return;
    for (unsigned i = 0; i < n; ++i) e.removeRejectionAddress(0);
    for (const auto& [key, address] : wanted) e.addRejectionAddress(address);
  };
  koString differs = row.key;
  auto holds = [&] {
    std::vector<koString> addresses;
    for (unsigned i = 0, n = present(); i < n && !link.stopped(); ++i)
      addresses.push_back(link.ask([&](PellamIf& e) { return e.getRejectionAddress(i); }));
    auto has = [&](const koString& a) {
      return std::any_of(addresses.begin(), addresses.end(),
                         [&](const koString& address) { return sameText(address, a); });
    };
    for (const auto& [key, address] : wanted) {
      if (has(address)) continue;
      differs = key;
      return false;
    }
    differs = row.key;
    return std::all_of(addresses.begin(), addresses.end(), [&](const koString& address) {
      return std::any_of(wanted.begin(), wanted.end(),
                         [&](const auto& w) { return sameText(w.second, address); });
    });
  };
  link.apply(differs, replace, holds);
}

// A colour's component as the file may hold it: any number that is not
// negative, cut to its low byte.
constexpr Setting kColourComponent = [] {
  Setting row = rows::kPointerColor;
  row.high = INT_MAX;
  return row;
}();

// A slot's shape, phrase and colour (each component cut to its low byte).
void applySlot(Link& link, const engines::SettingsFileReader& file, int slot) {
  const koString shapeKey = slotKey(slot, rows::kPointer.key);
  const long long current = link.ask([&](PellamIf& e) { return e.getPointer(slot); });
  if (!link.stopped())
    if (const auto shape = file.value(rows::kPointer, shapeKey, current))
      link.apply(
          shapeKey, [&](PellamIf& e) { e.setPointer(slot, static_cast<int>(*shape)); },
          [&] { return link.ask([&](PellamIf& e) { return e.getPointer(slot); }) == *shape; });

  const koString phraseKey = slotKey(slot, "PointerPhrase");
  auto phraseOf = [&] { return link.ask([&](PellamIf& e) { return koString(e.getPointerPhrase(slot)); }); };
  const koString phrase = file.text(phraseKey, phraseOf());
  link.apply(
      phraseKey, [&](PellamIf& e) { e.setPointerPhrase(slot, phrase); },
      [&] { return sameText(phraseOf(), limitedPhrase(phrase)); });

  Colour rgb = link.ask([&](PellamIf& e) { return colourOf(e, slot); });
  for (int c = 0; c < 3; ++c)
    if (const auto component = file.value(kColourComponent, colourKey(slot, c), rgb[c]))
      rgb[c] = static_cast<unsigned char>(*component & 0xFF);
  koString differs = colourKey(slot, 0);
  auto holds = [&] {
    const Colour held = link.ask([&](PellamIf& e) { return colourOf(e, slot); });
    for (int c = 0; c < 3; ++c) {
      if (held[c] == rgb[c]) continue;
      differs = colourKey(slot, c);
      return false;
    }
    return true;
  };
  link.apply(differs, [&](PellamIf& e) { e.setPointerColor(slot, rgb.data()); }, holds);
}

void applyOwn(Link& link, const engines::SettingsFileReader& file, const Setting& row) {
  if (&row == &rows::kNumberOfRejectionAddress) {
    applyRejections(link, file, row);
    return;
  }
  for (int slot = 0; slot < kPointerSlots; ++slot) applySlot(link, file, slot);
}

}  // namespace

bool askSettings(PellamIf& engine, const engines::Unanswered& unanswered, engines::SettingsEntries& entries) {
  return engines::askSettings<PellamIf>(engine, kSettings, unanswered, entries,
                                        [](Link& link, const Setting& row, auto& put) { askOwn(link, row, put); });
}

bool applySettings(PellamIf& engine, const engines::SettingsFileReader& file, const ApplyOptions& options) {
  return engines::applySettings<PellamIf>(engine, kSettings, file, options,
                                          [&](Link& link, const Setting& row) { applyOwn(link, file, row); });
}

koString limitedPhrase(const koString& phrase) {
  if (phrase.length() <= kMaxPhraseBytes) return phrase;
  const char* text = phrase.c_str();
  unsigned n = kMaxPhraseBytes;
  // Back to the first byte of the character the cut falls into.
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return koString(std::string(text, n).c_str());
}

}  // namespace pellam
