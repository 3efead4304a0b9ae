#include "pellam_settings_file.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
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

// A file's rejected senders, each address once (the engine holds each once):
// its key and the address.
using Rejections = std::vector<std::pair<koString, koString>>;

unsigned presentRejections(Link& link) {
  return std::min(link.ask([](PellamIf& e) { return e.getNumRejectionAddress(); }), kMaxRejections);
}

// Brings a remote engine's rejected senders to a file's over a network that
// may lose any setter. The engine appends each address it takes and removes
// by index, so the list is known from what was sent and the count read back:
// the engine's own addresses are removed first, from the last one (a lost
// removal shifts none of the rest), then what is missing is added. When the
// count shows calls lost, only the entries they may have changed are read
// (the adds that arrived found by halves), and only what is still missing or
// unwanted is sent again. Gives up after kResends rounds in a row that
// changed nothing, naming the first address still missing (or the count's
// key for one still unwanted).
class RejectionSync {
 public:
  RejectionSync(Link& link, const Rejections& wanted) : _link(link), _wanted(wanted) {}

  bool run(const koString& countKey) {
    _held.assign(presentRejections(_link), std::nullopt);  // unread: each goes
    auto pause = engines::kFirstResendPause;
    for (int idle = 0; !_link.stopped();) {
      std::vector<unsigned> removals;
      for (unsigned i = 0; i < _held.size(); ++i)
        if (!_held[i] || !isWanted(*_held[i])) removals.push_back(i);
      Rejections missing;
      if (removals.empty())
        for (const auto& w : _wanted)
          if (std::none_of(_held.begin(), _held.end(), [&](const auto& h) { return sameText(*h, w.second); }))
            missing.push_back(w);
      if (removals.empty() && missing.empty()) return true;
      if (idle > engines::kResends) {
        _link.notHeld(missing.empty() ? countKey : missing.front().first);
        return false;
      }
      const std::size_t before = _held.size();
      if (!removals.empty())
        remove(removals);
      else
        add(missing);
      if (_held.size() != before) {
        idle = 0;
        pause = engines::kFirstResendPause;
      } else {
        ++idle;
        std::this_thread::sleep_for(pause);
        pause *= 2;
      }
    }
    return false;
  }

 private:
  // The engine carries the calls out one by one: a count asked after every
  // few keeps a burst of hundreds from holding up the count's reply longer
  // than a query waits.
  static constexpr std::size_t kPace = 16;
  template <typename Call>
  void send(std::size_t calls, Call call) {
    for (std::size_t i = 0; i < calls && !_link.stopped(); ++i) {
      if (i > 0 && i % kPace == 0) presentRejections(_link);
      _link.tell([&](PellamIf& e) { call(e, i); });
    }
  }

  void remove(const std::vector<unsigned>& removals) {
    const std::size_t before = _held.size();
    send(removals.size(), [&](PellamIf& e, std::size_t i) { e.removeRejectionAddress(removals.rbegin()[i]); });
    const unsigned count = presentRejections(_link);
    if (_link.stopped()) return;
    const unsigned first = removals.front();
    if (count == before - removals.size()) {
      for (auto i = removals.rbegin(); i != removals.rend(); ++i) _held.erase(_held.begin() + *i);
    } else if (count > before - removals.size() && count <= before) {
      // Lost removals left some: when everything from the first removed on
      // was to go, what is left there goes next round, unread.
      if (removals.size() == before - first) {
        _held.resize(first);
        _held.resize(count);
      } else {
        readFrom(first, count);
      }
    } else {
      readFrom(0, count);  // another caller changed the list meanwhile
    }
  }

  void add(const Rejections& missing) {
    const std::size_t before = _held.size();
    send(missing.size(), [&](PellamIf& e, std::size_t i) { e.addRejectionAddress(missing[i].second); });
    const unsigned count = presentRejections(_link);
    if (_link.stopped()) return;
    std::vector<std::size_t> arrived;  // indices into `missing`, in list order
    if (count >= before && count <= before + missing.size() && findArrived(missing, before, count, arrived)) {
      for (const std::size_t m : arrived) _held.emplace_back(missing[m].second);
    } else if (!_link.stopped()) {
      readFrom(0, count);  // not where the order puts them: another caller
    }
  }

  // Which of `sent` the entries from `first` to `count` are, knowing they
  // arrived in the order sent: an entry read tells how many before it were
  // lost, and a stretch as long as what was sent into it arrived whole.
  // False for an entry that is none of those the order allows there.
  bool findArrived(const Rejections& sent, std::size_t first, std::size_t count, std::vector<std::size_t>& arrived) {
    arrived.assign(count - first, 0);
    struct Span {
      std::size_t at, end, sent, sentEnd;
    };
    std::vector<Span> spans = {{first, count, 0, sent.size()}};
    while (!spans.empty()) {
      const Span s = spans.back();
      spans.pop_back();
      if (s.end - s.at == s.sentEnd - s.sent) {
        for (std::size_t i = 0; i < s.end - s.at; ++i) arrived[s.at - first + i] = s.sent + i;
        continue;
      }
      if (s.at == s.end) continue;
      const std::size_t mid = s.at + (s.end - s.at) / 2;
      const koString address = _link.ask([&](PellamIf& e) { return e.getRejectionAddress(static_cast<unsigned>(mid)); });
      if (_link.stopped()) return false;
      std::size_t m = s.sent + (mid - s.at);
      const std::size_t last = s.sentEnd - (s.end - mid);
      while (m <= last && !sameText(sent[m].second, address)) ++m;
      if (m > last) return false;
      arrived[mid - first] = m;
      spans.push_back({s.at, mid, s.sent, m});
      spans.push_back({mid + 1, s.end, m + 1, s.sentEnd});
    }
    return true;
  }

  // Entries from `first` on, as the engine holds them now (`count` of them).
  void readFrom(std::size_t first, unsigned count) {
    _held.resize(std::min<std::size_t>(first, count));
    for (auto i = static_cast<unsigned>(_held.size()); i < count && !_link.stopped(); ++i)
      _held.emplace_back(_link.ask([&](PellamIf& e) { return e.getRejectionAddress(i); }));
  }

  bool isWanted(const koString& address) const {
    return std::any_of(_wanted.begin(), _wanted.end(), [&](const auto& w) { return sameText(w.second, address); });
  }

  Link& _link;
  const Rejections& _wanted;
  // What the engine holds as far as known; an entry not read is to go.
  std::vector<std::optional<koString>> _held;
};

// The file's rejected senders replace the engine's; a longer list is cut.
void applyRejections(Link& link, const engines::SettingsFileReader& file, const Setting& row) {
  const unsigned count = file.count(row, kMaxRejections);
  Rejections wanted;
  for (unsigned i = 0; i < count; ++i) {
    const koString rejected = file.text(rejectionKey(i), "");
    if (!rejected.isEmpty() &&
        std::none_of(wanted.begin(), wanted.end(), [&](const auto& w) { return sameText(w.second, rejected); }))
      wanted.emplace_back(rejectionKey(i), rejected);
  }
  if (link.confirming()) {
    RejectionSync(link, wanted).run(row.key);
    return;
  }
  const unsigned present = presentRejections(link);
  link.tell([&](PellamIf& e) {
    for (unsigned i = 0; i < present; ++i) e.removeRejectionAddress(0);
    for (const auto& w : wanted) e.addRejectionAddress(w.second);
  });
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

bool askSettings(PellamIf& engine, const engines::LinkOptions& options, engines::SettingsEntries& entries) {
  return engines::askSettings<PellamIf>(engine, kSettings, options, entries,
                                        [](Link& link, const Setting& row, auto& put) { askOwn(link, row, put); });
}

bool applySettings(PellamIf& engine, const engines::SettingsFileReader& file, const ApplyOptions& options) {
  return engines::applySettings<PellamIf>(engine, kSettings, file, options,
                                          [&](Link& link, const Setting& row) { applyOwn(link, file, row); });
}

bool takesPhrase(const koString& phrase) { return phrase.isEmpty() || !std::strpbrk(phrase.c_str(), "\r\n"); }

koString limitedPhrase(const koString& phrase) {
  if (phrase.length() <= kMaxPhraseBytes) return phrase;
  const char* text = phrase.c_str();
  unsigned n = kMaxPhraseBytes;
  // Back to the first byte of the character the cut falls into.
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return koString(std::string(text, n).c_str());
}

}  // namespace pellam
