// The command history of a program: the commands the user gave, newest
// first, as items of one menu between two hidden markers, so that a
// command can be given again with one click. An entry either executes one
// of the program's actions again (add), or a private action that carries
// a caption, a handler and an integer argument (addReplay: a file path, a
// device index). The program's subclass gives the prefix text of each
// entry's kind; kind -1 has none.
//
// Entries are added without trimming; update(), run each time the menu
// that holds the history opens (from that menu's action's Execute),
// trims them to the capacity and captions them from their actions'
// current captions.
//
// GUI thread only.
#pragma once

#include <QPointer>
#include <QString>

#include <vector>

#include "action.h"
#include "menu_span.h"

class QAction;
class QMenu;

class vzCommandHistory {
 public:
  using Action = platform::gui::Action;

  // Both markers must be items of one menu, the begin marker first.
  vzCommandHistory(QAction* beginMarker, QAction* endMarker, int capacity);
  virtual ~vzCommandHistory();
  vzCommandHistory(const vzCommandHistory&) = delete;
  vzCommandHistory& operator=(const vzCommandHistory&) = delete;

  // The prefix text of a kind.
  virtual QString getKindText(int kind) = 0;

  // A new newest entry executing `action`; nothing when the newest entry
  // executes it already (whatever its kind).
  void add(Action* action, int kind);
  // A new newest entry executing a private action with this caption,
  // handler and tag (the handler gets the private action as sender);
  // nothing when the newest entry's action has exactly this caption and
  // the newest kind is this kind.
  void addReplay(const QString& caption, Action::Handler handler, int tag, int kind);
  // Trims to the capacity (oldest first, private actions freed) and
  // captions every entry: enabled, unchecked, the kind's text, then a
  // blank and the action's caption in double quotation marks.
  void update();
  // Removes and frees every entry.
  void clear();

  int count() const { return _entries.count(); }
  int capacity() const { return _capacity; }
  // The action entry `position` executes (0 = newest), or null.
  Action* actionAt(int position) const;
  int kindAt(int position) const;
  QMenu* historyMenuItem() const { return _entries.menu(); }

 private:
  // Inserts a new newest entry (its item, not yet bound).
  QAction* insertEntry(int kind);

  platform::gui::MenuSpan _entries;  // between the two markers of _historyMenuItem
  QPointer<QMenu> _menu;             // _historyMenuItem; null once freed
  std::vector<int> _kinds;           // parallel to the entries, newest first
  int _capacity;
};
