// The settings procedures of an engine's section, walking the engine's table
// of bindings (<If>Bindings.h) in file order: on the engine itself, and in its
// proxy library on a remote engine, where every getter and setter is a
// remote call. Rows no operation reaches (Access::Own) go to the caller's
// hook at their place in the order: the rules the table cannot say.
#pragma once

#include <functional>
#include <iterator>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "engine_lists.h"
#include "koString.h"
#include "rmilink/rmi_codec.h"
#include "settings_binding.h"
#include "settings_file_access.h"
#include "settings_file_reader.h"
#include "settings_link.h"

namespace engines {

struct ApplyOptions : LinkOptions {
  // Read every applied number and name back and report what a setter
  // refused (the engine's own reader; a proxy confirms instead).
  bool checkApplied = false;
  // Called after each setter that moves a proxy's channel and the engine's
  // skeleton (the group, the time to live): a proxy waits there until the
  // engine answers on the moved channel.
  std::function<void()> channelMoved;
};

namespace settings_walk {

// Two texts alike, the empty ones too (koString's == holds for no empty text).
inline bool sameText(const koString& a, const koString& b) { return a.isEmpty() ? b.isEmpty() : a == b; }

// "FocusDisplayBulgelensMaskWidth/Height": a pair's keys as one report names them.
inline koString pairKey(const engine_settings::Setting& first, const engine_settings::Setting& second) {
  const std::string_view a = first.key, b = second.key;
  std::size_t common = 0;
  while (common < a.size() && common < b.size() && a[common] == b[common]) ++common;
  return koString(first.key) + "/" + (second.key + common);
}

// What the file gives for one binding, read before anything is applied.
struct Read {
  std::optional<long long> value;
  std::optional<std::pair<int, int>> pair;
  koString text;
  int entry = -1;
  bool held = false;  // an entry's name the engine shows now, or none in the file
};

// The first entry whose display name equals the name; -1 for none (an empty
// name equals no entry). Through a proxy the count is a reply: no more
// entries are asked than an engine lists.
template <typename NameOf>
int findByName(int count, const koString& name, NameOf nameOf) {
  if (name.isEmpty()) return -1;
  const int entries = engine_lists::walked(count, engine_lists::kMaxEntries);
  for (int i = 0; i < entries; ++i)
    if (nameOf(i) == name) return i;
  return -1;
}

// What the getter of a row answers while the engine holds the value sent;
// nothing while the engine cannot show it (a rule of the engine's own), and
// then the row is confirmed once every row is applied. The default: the
// value itself.
struct ShownAsSent {
  template <typename Link, typename Binding>
  std::optional<long long> operator()(Link&, const Binding&, long long sent) const {
    return sent;
  }
};

}  // namespace settings_walk

// The keys of the section's file rows from the engine's getters, in file
// order, each query asked as `options` say; false, with the entries
// incomplete, at the first query that got no answer. `own(link, row, put)`
// writes a row no operation reaches.
template <typename Interface, typename Own>
bool askSettings(Interface& engine, std::span<const engine_settings::Binding<Interface>> bindings,
                 const LinkOptions& options, SettingsEntries& entries, Own own) {
  using engine_settings::Access;
  SettingsLink<Interface> link(engine, options);
  auto put = [&](const koString& key, const koString& value) {
    if (!link.stopped()) entries.push_back({key, value});
  };
  for (const auto& b : bindings) {
    if (!b.row->file) continue;
    switch (b.access) {
      case Access::Value: put(b.row->key, settingText(*b.row, link.ask(b.get))); break;
      case Access::Text:
      case Access::Group: put(b.row->key, link.ask(b.getText)); break;
      case Access::Entry: {
        // A name needs the selected index first: two queries.
        const int i = static_cast<int>(link.ask(b.get));
        put(b.row->key, link.ask([&](Interface& e) { return b.nameAt(e, i); }));
        break;
      }
      case Access::Pair: {
        const std::pair<int, int> values = link.ask(b.getPair);
        put(b.row->key, settingText(*b.row, values.first));
        put(b.second->key, settingText(*b.second, values.second));
        break;
      }
      case Access::Own: own(link, *b.row, put); break;
    }
  }
  return !link.stopped();
}

// Applies the file's rows through the setters in file order, each read with
// the current value (a query) as default: a missing key keeps it, a text
// that is no value of the row's form gives the row's fallback, a value the
// row does not take is reported and not used. The channel's keys are all
// read first, then applied in order. A proxy that confirms reads each value
// back as it goes (`shows`: what the getter answers for it). False at the
// first query that got no answer, with no setter sent after it, and for a
// value the engine did not take or the file gave and the load refused (each
// key told to notApplied). A source or encoder the engine does not list
// keeps the selection: its key is told to notApplied after those, and the
// load still holds. `own(link, row)` applies a row no operation
// reaches.
template <typename Interface, typename Own, typename Shows = settings_walk::ShownAsSent>
bool applySettings(Interface& engine, std::span<const engine_settings::Binding<Interface>> bindings,
                   const SettingsFileReader& file, const ApplyOptions& options, Own own, Shows shows = {}) {
  using engine_settings::Access;
  using Binding = engine_settings::Binding<Interface>;
  using settings_walk::Read;
  SettingsLink<Interface> link(engine, options);

  auto read = [&](const Binding& b) {
    Read r;
    switch (b.access) {
      case Access::Value: {
        const long long current = link.ask(b.get);
        if (!link.stopped()) r.value = file.value(*b.row, current);
        break;
      }
      case Access::Text:
      case Access::Group: r.text = file.text(b.row->key, link.ask(b.getText)); break;
      case Access::Entry: {
        // The first entry of that name, the list walked over its own count.
        auto nameOfEntry = [&](int i) { return link.ask([&](Interface& e) { return b.nameAt(e, i); }); };
        const int entries = link.ask(b.count);
        const koString current = nameOfEntry(static_cast<int>(link.ask(b.get)));
        if (link.stopped()) break;
        r.text = file.text(b.row->key, current);
        r.entry = settings_walk::findByName(entries, r.text, nameOfEntry);
        r.held = settings_walk::sameText(r.text, current);
        break;
      }
      case Access::Pair: {
        const std::pair<int, int> current = link.ask(b.getPair);
        if (link.stopped()) break;
        const auto first = file.value(*b.row, current.first);
        const auto second = file.value(*b.second, current.second);
        if (first && second) r.pair = {static_cast<int>(*first), static_cast<int>(*second)};
        break;
      }
      case Access::Own: break;
    }
    return r;
  };

  // The numbers and names the engine cannot show yet: confirmed at the end.
  std::vector<std::pair<const Binding*, long long>> later;
  auto showsValue = [&](const Binding& b, long long sent, bool last) {
    const std::optional<long long> shown = shows(link, b, sent);
    if (!shown && !last) later.emplace_back(&b, sent);
    return !shown || link.ask(b.get) == *shown;
  };

  // Applies what was read; a proxy confirms it, the engine's own reader
  // reports what a setter refused (the value read back differs; a switch is
  // never refused).
  auto apply = [&](const Binding& b, const Read& r) {
    const koString key(b.row->key);
    // A proxy follows the engine's skeleton to its new group or time to live
    // before anything else is asked there.
    auto moved = [&] {
      if (b.movesChannel && options.channelMoved && !link.stopped()) options.channelMoved();
    };
    switch (b.access) {
      case Access::Value: {
        if (!r.value) return;
        const long long value = *r.value;
        auto set = [&](Interface& e) {
          b.set(e, value);
          moved();
        };
        link.apply(key, set, [&] { return showsValue(b, value, false); });
        if (b.row->form != engine_settings::Form::Switch && options.checkApplied && !link.stopped() &&
            link.ask(b.get) != value)
          file.refuse(key, koString(static_cast<int>(value)));
        return;
      }
      case Access::Group:
        // A file may name only a numeric multicast group.
        if (!rmilink::isMulticastAddress(r.text)) {
          file.refuse(key, r.text);
          return;
        }
        [[fallthrough]];
      case Access::Text: {
        auto set = [&](Interface& e) {
          b.setText(e, r.text);
          moved();
        };
        link.apply(key, set, [&] { return settings_walk::sameText(link.ask(b.getText), r.text); });
        return;
      }
      case Access::Entry:
        if (r.entry < 0) {
          // A name of another machine's source or encoder keeps the
          // selection; what the engine shows (its text for no entry among
          // it) changes nothing, and an empty name is no entry.
          if (!r.held && !r.text.isEmpty()) file.absent(key, r.text);
          return;
        }
        link.apply(key, [&](Interface& e) { b.set(e, r.entry); }, [&] { return link.ask(b.get) == r.entry; });
        return;
      case Access::Pair: {
        if (!r.pair) return;
        const koString pair = settings_walk::pairKey(*b.row, *b.second);
        link.apply(
            pair, [&](Interface& e) { b.setPair(e, r.pair->first, r.pair->second); },
            [&] { return link.ask(b.getPair) == *r.pair; });
        if (options.checkApplied && !link.stopped() && link.ask(b.getPair) != *r.pair)
          file.refuse(pair, koString(r.pair->first) + "x" + koString(r.pair->second));
        return;
      }
      case Access::Own: own(link, *b.row); return;
    }
  };

  std::vector<Read> reads;
  for (auto first = bindings.begin(); first != bindings.end();) {
    auto last = std::next(first);
    if (first->channel)
      while (last != bindings.end() && last->channel) ++last;
    reads.clear();
    for (auto b = first; b != last; ++b) reads.push_back(b->row->file ? read(*b) : Read{});
    if (link.stopped()) return false;
    for (auto b = first; b != last; ++b)
      if (b->row->file) apply(*b, reads[static_cast<std::size_t>(b - first)]);
    first = last;
  }
  for (const auto& held : later) {
    const Binding& b = *held.first;
    const long long value = held.second;
    link.confirm(
        koString(b.row->key), [&](Interface& e) { b.set(e, value); }, [&] { return showsValue(b, value, true); });
  }
  // The refused values first: a caller that names one names a fault.
  if (options.notApplied) {
    for (const koString& key : file.refusedKeys()) options.notApplied(key);
    for (const koString& key : file.absentKeys()) options.notApplied(key);
  }
  return link.complete() && file.refusedKeys().empty();
}

// The rows marked as registry values, in table order: read into the engine
// through its setters (load), or written from its getters. A rate is an
// unsigned number, a switch "True" or "False", a name the value's name, an
// entry its display name; the value now is the default of what is read,
// and a value the row does not take is reported and not used.
template <typename Interface, typename Registry>
void exchangeRegistryValues(Interface& engine, std::span<const engine_settings::Binding<Interface>> bindings,
                            Registry& registry, const char* section, bool load) {
  using engine_settings::Access;
  for (const auto& b : bindings) {
    const engine_settings::Setting& row = *b.row;
    if (!row.registry) continue;
    if (b.access == Access::Entry) {
      // Sources and encoders by the first entry of that name.
      auto nameOf = [&](int i) { return b.nameAt(engine, i); };
      const koString current = nameOf(static_cast<int>(b.get(engine)));
      if (!load) {
        registry.writeString(section, row.key, current);
        continue;
      }
      const koString wanted = registry.readString(section, row.key, current);
      const int found = settings_walk::findByName(b.count(engine), wanted, nameOf);
      if (found >= 0) b.set(engine, found);
    } else if (row.form == engine_settings::Form::Rate) {
      const auto current = static_cast<unsigned>(b.get(engine));
      if (!load) {
        registry.writeUInt(section, row.key, current);
        continue;
      }
      const long long stored = registry.readUInt(section, row.key, current);
      if (takesRegistryValue(row, section, stored)) b.set(engine, stored);
    } else if (b.access == Access::Value) {
      const koString current = registryText(row, b.get(engine));
      if (!load) {
        registry.writeString(section, row.key, current);
        continue;
      }
      const long long stored = registryValue(row, registry.readString(section, row.key, current));
      if (takesRegistryValue(row, section, stored)) b.set(engine, stored);
    }
  }
}

}  // namespace engines
