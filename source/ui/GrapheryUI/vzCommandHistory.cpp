/*
 * Keeps the command history as menu items between two marker actions, held in a MenuSpan, while
 * _kinds keeps each entry's kind in the same newest-first order. add and addReplay both go through
 * insertEntry, which puts the kind at the front of _kinds and a blank item at position 0, and then
 * bind that item to an action. update later trims both lists together and rewrites every caption.
 * The menu is held through a QPointer so that the destructor can tell whether the menu has already
 * been freed.
 */
#include "vzCommandHistory.h"

#include <QMenu>

#include <cassert>

namespace {

// The menu both markers stand in.
QMenu* menuOf(QAction* beginMarker, [[maybe_unused]] QAction* endMarker) {
  // Takes the first QMenu among the begin marker's associated objects, and checks in debug builds
  // that the end marker belongs to the same menu.
  for (QObject* object : beginMarker->associatedObjects()) {
    auto* menu = qobject_cast<QMenu*>(object);
    if (menu == nullptr) continue;
    assert(endMarker->associatedObjects().contains(menu) && "_historyMenuItem == _historyEndMenuItem->Parent");
    return menu;
  }
  assert(false && "the begin marker is in no menu");
  return nullptr;
}

}  // namespace

vzCommandHistory::vzCommandHistory(QAction* beginMarker, QAction* endMarker, int capacity)
    : _entries(menuOf(beginMarker, endMarker), beginMarker, endMarker), _menu(_entries.menu()), _capacity(capacity) {}

vzCommandHistory::~vzCommandHistory() {
  if (_menu) clear();  // a menu freed first took its entries with it
}

QAction* vzCommandHistory::insertEntry(int kind) {
  _kinds.insert(_kinds.begin(), kind);
  return _entries.insert(0, QString());
}

void vzCommandHistory::add(Action* action, int kind) {
  // Only the action is compared, so adding the same action again with another kind still adds
  // nothing.
  if (Action::of(_entries.at(0)) == action) return;
  QAction* item = insertEntry(kind);
  item->setText(action->caption());
  platform::gui::bindItem(item, action, false);
}

void vzCommandHistory::addReplay(const QString& caption, Action::Handler handler, int tag, int kind) {
  // Unlike add, this compares the caption and the kind. A program action at the front with the
  // same caption and kind also blocks the replay.
  if (const Action* newest = Action::of(_entries.at(0)); newest && newest->caption() == caption && _kinds[0] == kind)
    return;
  QAction* item = insertEntry(kind);
  item->setText(caption);
  // The private action belongs to its entry and goes with it.
  auto* replay = new Action(item);
  replay->setCaption(caption);
  replay->setOnExecute(std::move(handler));
  replay->setTag(tag);
  platform::gui::bindItem(item, replay, false);
}

void vzCommandHistory::update() {
  // Removing at index _capacity again and again drops the oldest entries. For example, 25 entries
  // with a capacity of 20 remove position 20 five times, and _kinds is erased at the same index so
  // both lists stay parallel.
  while (count() > _capacity) {
    _entries.remove(_capacity);
    _kinds.erase(_kinds.begin() + _capacity);
  }
  for (int i = 0; i < count(); ++i) {
    QAction* item = _entries.at(i);
    const Action* action = Action::of(item);
    const int kind = _kinds[static_cast<std::size_t>(i)];
    item->setEnabled(true);
    item->setChecked(false);
    item->setCheckable(false);
    // Kind -1 gets no prefix, so its caption starts with the blank, as in " \"&Volume\"".
    const QString prefix = kind != -1 ? getKindText(kind) : QString();
    item->setText(prefix + " \"" + (action != nullptr ? action->caption() : QString()) + "\"");
  }
}

void vzCommandHistory::clear() {
  _entries.clear();
  _kinds.clear();
}

vzCommandHistory::Action* vzCommandHistory::actionAt(int position) const { return Action::of(_entries.at(position)); }

int vzCommandHistory::kindAt(int position) const {
  // A position out of range gives -1, which cannot be told apart from a real entry of kind -1.
  return position >= 0 && static_cast<std::size_t>(position) < _kinds.size() ? _kinds[static_cast<std::size_t>(position)]
                                                                             : -1;
}
