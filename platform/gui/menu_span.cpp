/*
 * Finds a span's items anew each time, from the menu's current actions between the two markers, so
 * items added or removed elsewhere in the menu never shift it. An insert goes before the item now
 * at the position, or before the end marker. A removal takes the item out of the menu at once and
 * deletes it later.
 */
#include "menu_span.h"

#include <QAction>
#include <QMenu>

#include <algorithm>
#include <cassert>

namespace platform::gui {

QAction* addMarker(QMenu* menu, const QString& name) {
  auto* marker = new QAction(menu);
  marker->setObjectName(name);
  // Hidden and disabled, so the marker only delimits and can never be triggered.
  marker->setVisible(false);
  marker->setEnabled(false);
  menu->addAction(marker);
  return marker;
}

MenuSpan::MenuSpan(QMenu* menu, QAction* begin, QAction* end) : _menu(menu), _begin(begin), _end(end) {
  assert(menu->actions().indexOf(begin) >= 0 && "begin marker is not an item of the menu");
  assert(menu->actions().indexOf(end) > menu->actions().indexOf(begin) && "end marker does not follow begin marker");
}

QList<QAction*> MenuSpan::items() const {
  const QList<QAction*> all = _menu->actions();
  const qsizetype first = all.indexOf(_begin) + 1;
  const qsizetype last = all.indexOf(_end);
  // first is 0 when the begin marker is no longer in the menu; an end marker before the begin
  // marker also gives no items.
  if (first <= 0 || last < first) return {};
  return all.mid(first, last - first);
}

int MenuSpan::count() const { return static_cast<int>(items().size()); }

QAction* MenuSpan::at(int position) const {
  const QList<QAction*> list = items();
  return position >= 0 && position < list.size() ? list[position] : nullptr;
}

int MenuSpan::indexOf(const QAction* item) const { return static_cast<int>(items().indexOf(item)); }

void MenuSpan::insert(int position, QAction* item) {
  const QList<QAction*> list = items();
  // A position past the end appends: with three items, 7 becomes 3 and the item goes before the
  // end marker.
  position = std::clamp(position, 0, static_cast<int>(list.size()));
  item->setParent(_menu);
  _menu->insertAction(position < list.size() ? list[position] : _end, item);
}

QAction* MenuSpan::insert(int position, const QString& caption) {
  auto* item = new QAction(caption, _menu);
  insert(position, item);
  return item;
}

QAction* MenuSpan::insertSeparator(int position) {
  auto* item = new QAction(_menu);
  item->setSeparator(true);
  insert(position, item);
  return item;
}

// An item may be removed from inside its own trigger (a recent-file item
// rebuilds its list), so it leaves the menu at once and is deleted later.
static void discard(QMenu* menu, QAction* item) {
  menu->removeAction(item);
  item->deleteLater();
}

void MenuSpan::remove(int position) {
  if (QAction* item = at(position)) discard(_menu, item);
}

void MenuSpan::clear() {
  for (QAction* item : items()) discard(_menu, item);
}

}  // namespace platform::gui
