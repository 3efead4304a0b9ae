#include "orrin_settings_file.h"

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "OrrinIfBindings.h"
#include "koNotify.h"
#include "rmilink/rmi_codec.h"
#include "settings_link.h"

namespace orrin {

namespace {

using engine_settings::Access;
using engine_settings::Form;
using Binding = engine_settings::Binding<OrrinIf>;
using Link = engines::SettingsLink<OrrinIf>;

// "FocusDisplayBulgelensMaskWidth/Height": the pair's keys as one report names them.
koString pairKey(const Binding& b) {
  const std::string_view first = b.row->key, second = b.second->key;
  std::size_t common = 0;
  while (common < first.size() && common < second.size() && first[common] == second[common]) ++common;
  return koString(b.row->key) + "/" + (b.second->key + common);
}

// What the file gives for one binding, read before anything is applied.
struct Read {
  std::optional<long long> value;
  std::optional<std::pair<int, int>> pair;
  koString text;
  int entry = -1;
};

}  // namespace

bool askSettings(OrrinIf& engine, const Unanswered& unanswered, SettingsEntries& entries) {
  Link link(engine, unanswered);
  auto put = [&](const char* key, koString value) {
    if (!link.stopped()) entries.push_back({key, std::move(value)});
  };
  for (const Binding& b : kSettings) {
    if (!b.row->file) continue;
    switch (b.access) {
      case Access::Value: put(b.row->key, engines::settingText(*b.row, link.ask(b.get))); break;
      case Access::Text:
      case Access::Group: put(b.row->key, link.ask(b.getText)); break;
      case Access::Entry: {
        // A name needs the selected index first: two queries.
        const int i = static_cast<int>(link.ask(b.get));
        put(b.row->key, link.ask([&](OrrinIf& e) { return b.nameAt(e, i); }));
        break;
      }
      case Access::Pair: {
        const std::pair<int, int> values = link.ask(b.getPair);
        put(b.row->key, engines::settingText(*b.row, values.first));
        put(b.second->key, engines::settingText(*b.second, values.second));
        break;
      }
    }
  }
  return !link.stopped();
}

bool applySettings(OrrinIf& engine, const SettingsFileReader& file, const ApplyOptions& options) {
  Link link(engine, options.unanswered);

  // The row's value from the file, the current one (a query) as default.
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
        auto nameOfEntry = [&](int i) { return link.ask([&](OrrinIf& e) { return b.nameAt(e, i); }); };
        const int entries = link.ask(b.count);
        const koString current = nameOfEntry(static_cast<int>(link.ask(b.get)));
        if (link.stopped()) break;
        r.text = file.text(b.row->key, current);
        r.entry = findByName(entries, r.text, nameOfEntry);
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
    }
    return r;
  };

  // Applies what was read and, when asked, reports what a setter refused
  // (the value read back differs). A switch is never refused.
  auto apply = [&](const Binding& b, const Read& r) {
    switch (b.access) {
      case Access::Value:
        if (!r.value) return;
        link.tell([&](OrrinIf& e) { b.set(e, *r.value); });
        if (b.row->form != Form::Switch && options.checkApplied && !link.stopped() && link.ask(b.get) != *r.value)
          file.refuse(b.row->key, koString(static_cast<int>(*r.value)));
        break;
      case Access::Group:
        // A file may name only a numeric multicast group.
        if (!rmilink::isMulticastAddress(r.text)) {
          file.refuse(b.row->key, r.text);
          return;
        }
        [[fallthrough]];
      case Access::Text: link.tell([&](OrrinIf& e) { b.setText(e, r.text); }); break;
      case Access::Entry:
        if (r.entry >= 0)
          link.tell([&](OrrinIf& e) { b.set(e, r.entry); });
        else
          file.refuse(b.row->key, r.text);
        return;
      case Access::Pair:
        if (!r.pair) return;
        link.tell([&](OrrinIf& e) { b.setPair(e, r.pair->first, r.pair->second); });
        if (options.checkApplied && !link.stopped() && link.ask(b.getPair) != *r.pair)
          file.refuse(pairKey(b), koString(r.pair->first) + "x" + koString(r.pair->second));
        return;
    }
    if (b.movesChannel && options.channelMoved && !link.stopped()) options.channelMoved();
  };

  // The keys in file order; the channel's keys are all read first, then
  // applied in order, as each of the group and the time to live moves it.
  std::vector<Read> reads;
  const Binding* const end = std::end(kSettings);
  for (const Binding* first = std::begin(kSettings); first != end;) {
    const Binding* last = first + 1;
    if (first->channel)
      while (last != end && last->channel) ++last;
    reads.clear();
    for (const Binding* b = first; b != last; ++b) reads.push_back(b->row->file ? read(*b) : Read{});
    if (link.stopped()) return false;
    for (const Binding* b = first; b != last; ++b)
      if (b->row->file) apply(*b, reads[static_cast<std::size_t>(b - first)]);
    first = last;
  }
  return !link.stopped();
}

}  // namespace orrin
