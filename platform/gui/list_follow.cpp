/*
 * Keeps a copy of an engine list. turn() compares the count and a rotating window of entries with
 * the copy, and reads the list whole on any difference. _whole being false forces a whole read at
 * the next turn.
 */
#include "list_follow.h"

#include <algorithm>

namespace platform::gui {

ListFollow::Read ListFollow::readWhole(const Reader& read) {
  const int count = read.count();
  if (read.unanswered()) {
    _whole = false;
    return Read::Unanswered;
  }
  return readWhole(read, count);
}

ListFollow::Read ListFollow::readWhole(const Reader& read, int count) {
  QStringList entries;
  entries.reserve(count);
  for (int i = 0; i < count; ++i) {
    entries << read.entry(i);
    if (read.unanswered()) {
      _whole = false;
      return Read::Unanswered;
    }
  }
  _whole = true;
  _next = 0;
  if (entries == _entries) return Read::Same;
  _entries = std::move(entries);
  return Read::Changed;
}

ListFollow::Read ListFollow::turn(const Reader& read) {
  if (!_whole) return readWhole(read);
  const int count = read.count();
  if (read.unanswered()) return Read::Unanswered;
  if (count != _entries.size()) return readWhole(read, count);
  const int asked = perTurn(count);
  for (int n = 0; n < asked; ++n) {
    // Wraps round the list: with count 5, _next 4 and asked 2, entries 4 and 0 are asked.
    const int i = (_next + n) % count;
    const QString entry = read.entry(i);
    if (read.unanswered()) {
      _next = i;  // asked first next time
      return Read::Unanswered;
    }
    if (entry != _entries[i]) return readWhole(read, count);
  }
  if (count > 0) _next = (_next + asked) % count;
  return Read::Same;
}

void ListFollow::forget() {
  _entries.clear();
  _whole = false;
  _next = 0;
}

int ListFollow::perTurn(int count) const {
  if (count <= 0) return 0;
  if (_mostPerTurn == kWhole) return count;
  // Ceiling of count over kTurnsToCover: a count of 7 gives 3, capped by _mostPerTurn; with a cap
  // of 2, a list of 7 takes four turns to come round.
  const int cover = (count + kTurnsToCover - 1) / kTurnsToCover;
  return std::min({count, cover, _mostPerTurn});
}

}  // namespace platform::gui
