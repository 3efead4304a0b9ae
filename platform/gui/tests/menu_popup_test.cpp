// A bound submenu on X, opened as a user opens it: one whose items come and
// go with an engine's list shows them at every opening, also after it
// opened while the list was empty. (It opened as a window of no size, which
// X never showed again: its items stayed out of sight for good.)
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "action.h"
#include "gui_app.h"

namespace {

using platform::gui::Action;
using platform::gui::ActionList;

TEST(MenuPopup, ASubmenuOpenedEmptyShowsItsItemsAtItsNextOpening) {
  auto app = vz_gui_test::makeApplication();
  QMainWindow window;
  ActionList actions;
  Action* top = actions.add("Top");
  Action* listed = actions.add("Listed");
  top->setText("Top");
  listed->setText("Listed");
  auto* menu = new QMenu(window.menuBar());
  window.menuBar()->addMenu(menu);
  platform::gui::bindSubmenu(menu, top);
  menu->addAction("Other");
  auto* submenu = new QMenu(menu);
  menu->addMenu(submenu);
  platform::gui::bindSubmenu(submenu, listed);
  // The submenu's items are the list's as it stands when it opens.
  QStringList list;
  listed->setOnExecute([&](Action&) {
    for (QAction* item : submenu->actions()) delete item;
    for (const QString& entry : list) submenu->addAction(entry);
  });
  window.resize(300, 200);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  const QStringList entries{"first", "second"};
  for (const QStringList& now : {entries, QStringList{}, entries, QStringList{}, entries}) {
    SCOPED_TRACE(now.join(",").toStdString());
    list = now;
    EXPECT_EQ(vz_gui_test::shownByHand(window.menuBar(), {menu, submenu}), now);
  }
}

}  // namespace
