// Items a program generates in a menu between two markers: engine lists
// (sources, encoders), recent files, the command history. A marker is an
// invisible, disabled item that only delimits; the items between two
// markers are counted from 0 right after the begin marker.
//
// GUI thread only.
#pragma once

#include <QList>
#include <QString>

class QAction;
class QMenu;

namespace platform::gui {

// Appends a marker item named `name` to `menu`.
QAction* addMarker(QMenu* menu, const QString& name);

class MenuSpan {
 public:
  // Both markers must be items of `menu`, begin before end.
  MenuSpan(QMenu* menu, QAction* begin, QAction* end);

  QMenu* menu() const { return _menu; }
  QAction* begin() const { return _begin; }
  QAction* end() const { return _end; }

  // The items between the markers, in menu order.
  QList<QAction*> items() const;
  int count() const;
  // The item at `position`, or null outside 0 to count - 1.
  QAction* at(int position) const;
  // The position of `item` between the markers, or -1.
  int indexOf(const QAction* item) const;

  // A new item captioned `caption` (owned by the menu) inserted at
  // `position` (clamped to 0..count); returns it.
  QAction* insert(int position, const QString& caption);
  QAction* insertSeparator(int position);
  // Inserts an item made elsewhere (the menu takes it as a child).
  void insert(int position, QAction* item);
  QAction* append(const QString& caption) { return insert(count(), caption); }

  // Takes the item at `position` out of the menu and deletes it (later:
  // it may be the item whose trigger is running).
  void remove(int position);
  // Removes and deletes every item between the markers, the same way.
  void clear();

 private:
  QMenu* _menu;
  QAction* _begin;
  QAction* _end;
};

}  // namespace platform::gui
