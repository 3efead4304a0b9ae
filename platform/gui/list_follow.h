// One of an engine's lists as an open window shows it (a dialog's list of
// rejected senders, of property pages), kept as the engine holds it while
// the window shows, at a cost bounded per turn: a turn asks the count and
// a few entries in turn, and reads the list whole only when what it asked
// differs from what shows (an entry added, removed or replaced elsewhere,
// the engine replaced by another with other lists). So a list that stands
// costs its count and an entry or two a turn, and one that changed shows
// the engine's within a turn of the change being seen.
//
// A reading that lost a reply however often asked leaves the entries as
// they were, and the next turn reads the list whole; forget() empties them
// (an engine gone), and the next turn reads it whole too.
//
//   platform::gui::ListFollow _entries{2};  // a member: the list shown
//   const ListFollow::Reader read{[] { return count(); }, [](int i) { return name(i); }, [] { return lost(); }};
//   if (_entries.turn(read) == ListFollow::Read::Changed) show(_entries.entries());
//
// One thread (the one that asks the engine).
#pragma once

#include <QStringList>

#include <functional>
#include <limits>

namespace platform::gui {

class ListFollow {
 public:
  // A turn asks enough entries that each of a list of up to kTurnsToCover
  // times its most per turn comes round within kTurnsToCover turns; a
  // longer list's entries come round in more.
  static constexpr int kTurnsToCover = 3;
  // No limit: every entry every turn (an engine of this process).
  static constexpr int kWhole = std::numeric_limits<int>::max();

  // How the list is asked: its count (the entries to walk, capped at what
  // the engine can hold), entry i, and after each call whether the reading
  // stops there (its reply lost however often asked, or the program ending).
  struct Reader {
    std::function<int()> count;
    std::function<QString(int)> entry;
    std::function<bool()> unanswered;
  };
  enum class Read {
    Same,        // the entries stand as they were
    Changed,     // the entries are the engine's new ones
    Unanswered,  // a call went unanswered: the entries as they were
  };

  explicit ListFollow(int mostPerTurn) : _mostPerTurn(mostPerTurn) {}

  // Reads the count and every entry.
  Read readWhole(const Reader& read);
  // The count and this turn's entries, the list whole where they differ
  // from the entries (or where the last reading lost a reply).
  Read turn(const Reader& read);
  // None, read whole at the next turn.
  void forget();

  const QStringList& entries() const { return _entries; }
  // Whether the entries are those of a reading the engine answered whole.
  bool whole() const { return _whole; }

 private:
  Read readWhole(const Reader& read, int count);
  // The entries a turn asks of a list of `count`.
  int perTurn(int count) const;

  int _mostPerTurn;
  QStringList _entries;
  bool _whole = false;
  int _next = 0;  // the entry the next turn asks first
};

}  // namespace platform::gui
