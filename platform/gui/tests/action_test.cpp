// The action layer: updates when a menu is about to show (never on idle),
// a submenu's action executed when it opens, check marks set only by the
// program, submenu items and buttons following their actions, dialogs
// updating their action list when they show.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <string>
#include <vector>

#include "action.h"
#include "gui_app.h"

namespace {

using platform::gui::Action;
using platform::gui::ActionList;

// Each test gets its own application and a fresh list. _log records Update and Execute calls in
// order, so a test can check both which handlers ran and their sequence.
class ActionLayer : public vz_gui_test::AppTest {
 protected:

  // An action of the list whose Update and Execute write to the log.
  Action* logged(const QString& name) {
    // The name becomes the action's objectName, which the handlers write into the log, for example
    // "First.update".
    Action* a = _list.add(name);
    a->setOnUpdate([this](Action& s) { _log.push_back(s.objectName().toStdString() + ".update"); });
    a->setOnExecute([this](Action& s) { _log.push_back(s.objectName().toStdString() + ".execute"); });
    return a;
  }
  // popup() emits aboutToShow, which is the signal updateWhenShown and bindSubmenu react to.
  // Hiding the menu at once keeps it from staying open into the next step.
  static void open(QMenu& menu) {
    menu.popup(QPoint(0, 0));
    menu.hide();
  }

  ActionList _list;
  std::vector<std::string> _log;
};

using Log = std::vector<std::string>;

TEST_F(ActionLayer, MenuOpeningUpdatesItsActionsThenExecutesItsOwnAction) {
  QMenu top, sub;
  Action* first = logged("First");
  Action* second = logged("Second");
  Action* subAction = logged("Sub");
  Action* inner = logged("Inner");
  top.addAction(first);
  top.addAction(second);
  platform::gui::bindItem(top.addAction("alias"), first, true);  // one action on two items updates once
  top.addMenu(&sub);
  sub.addAction(inner);
  platform::gui::updateWhenShown(&top);
  platform::gui::bindSubmenu(&sub, subAction);

  QTest::qWait(30);  // idle: nothing runs
  EXPECT_TRUE(_log.empty());

  open(top);
  // Only the top menu's actions and the submenu's own action update. Inner waits until sub itself
  // opens, and First updates once even though its alias item is also in the menu.
  EXPECT_EQ(_log, (Log{"First.update", "Second.update", "Sub.update"}));
  _log.clear();
  open(sub);
  // Opening sub first updates its items, then executes the action bound to the submenu.
  EXPECT_EQ(_log, (Log{"Inner.update", "Sub.execute"}));
}

TEST_F(ActionLayer, SubmenuItemFollowsItsAction) {
  QMenu sub;
  Action* a = _list.add("SourceAction");
  a->setCaption("&Source");
  platform::gui::bindSubmenu(&sub, a);
  EXPECT_EQ(sub.title(), "&Source");
  a->setEnabled(false);
  a->setCaption("&Quelle");
  // bindSubmenu keeps the menu item in step with the action: disabling and renaming the action
  // change the submenu item, and Action::of maps the item back to its action.
  EXPECT_FALSE(sub.menuAction()->isEnabled());
  EXPECT_EQ(sub.menuAction()->text(), "&Quelle");
  EXPECT_EQ(Action::of(sub.menuAction()), a);
}

TEST_F(ActionLayer, TriggerKeepsTheCheckMarkForExecuteAndUpdateToSet) {
  QMenu menu;
  Action* a = _list.add("VideoTransmissionOnAction");
  bool engine = false;
  int executed = 0;
  a->setTag(7);
  a->setOnExecute([&](Action& sender) {
    EXPECT_TRUE(sender.checked());  // the mark as Update last set it
    EXPECT_EQ(sender.tag(), 7);
    engine = !engine;
    ++executed;
  });
  a->setOnUpdate([&](Action& sender) { sender.setChecked(engine); });
  // Update sets the mark from engine, so the trigger below starts from a checked action.
  engine = true;
  a->update();
  menu.addAction(a);
  // Triggering runs Execute once, which flips engine, while the mark stays as Update last set it.
  a->trigger();
  EXPECT_EQ(executed, 1);
  EXPECT_TRUE(a->checked());
  EXPECT_TRUE(a->isChecked());  // unchanged until the next Update
  a->update();
  EXPECT_FALSE(a->isChecked());
}

TEST_F(ActionLayer, BoundItemExecutesItsActionAndFollowsOnlyWhenAsked) {
  QMenu menu;
  Action* a = logged("ShowVideoSelectionPanelAction");
  a->setCaption("action caption");
  auto* following = menu.addAction("own caption");
  auto* free = menu.addAction("free");
  // With true, the item follows the action's enabled and checked state but keeps its own text.
  // With false it follows nothing, yet triggering it still executes the action.
  platform::gui::bindItem(following, a, true);
  platform::gui::bindItem(free, a, false);
  a->setEnabled(false);
  a->setChecked(true);
  EXPECT_FALSE(following->isEnabled());
  EXPECT_TRUE(following->isChecked());
  EXPECT_EQ(following->text(), "own caption");
  EXPECT_TRUE(free->isEnabled());
  EXPECT_FALSE(free->isChecked());
  free->trigger();
  EXPECT_EQ(_log, Log{"ShowVideoSelectionPanelAction.execute"});
  EXPECT_EQ(Action::of(free), a);
}

TEST_F(ActionLayer, ButtonsShowTheirActionAndClicksSetItsMark) {
  QWidget dialog;
  auto* ok = new QPushButton(&dialog);
  auto* box = new QCheckBox(&dialog);
  auto* desktop = new QRadioButton(&dialog);
  auto* video = new QRadioButton(&dialog);
  Action* okAction = logged("OKAction");
  Action* boxAction = logged("ShowFocusFrameAction");
  Action* desktopAction = logged("FocusCoordinateDesktopWindowAction");
  Action* videoAction = logged("FocusCoordinateVideoWindowAction");
  okAction->setCaption("&OK");
  okAction->setEnabled(false);
  platform::gui::bindButton(ok, okAction);
  platform::gui::bindButton(box, boxAction);
  platform::gui::bindButton(desktop, desktopAction);
  platform::gui::bindButton(video, videoAction);
  dialog.show();

  // bindButton copies the caption and the enabled state at once, then follows later changes.
  EXPECT_EQ(ok->text(), "&OK");
  EXPECT_FALSE(ok->isEnabled());
  okAction->setEnabled(true);
  EXPECT_TRUE(ok->isEnabled());

  boxAction->setChecked(true);
  EXPECT_TRUE(box->isChecked());
  // The click unchecks the box, sets boxAction's mark to match, and logs one execute.
  box->click();
  EXPECT_FALSE(boxAction->checked());
  desktopAction->setChecked(true);
  EXPECT_TRUE(desktop->isChecked());
  // Clicking video checks it and executes its action; desktop is never clicked, so only its mark
  // changes.
  video->click();
  EXPECT_TRUE(videoAction->checked());
  EXPECT_FALSE(desktopAction->checked());  // cleared with its radio button
  // setChecked from the program never executes an action; only the two clicks did.
  EXPECT_EQ(_log, (Log{"ShowFocusFrameAction.execute", "FocusCoordinateVideoWindowAction.execute"}));
}

TEST_F(ActionLayer, DialogUpdatesItsListEachTimeItShows) {
  QDialog dialog;
  logged("AddressUpdateAction");
  logged("TTLUpdateAction");
  // The dialog shows twice, so every action updates twice, in list order.
  _list.updateWhenShown(&dialog);
  dialog.show();
  dialog.hide();
  dialog.show();
  EXPECT_EQ(_log, (Log{"AddressUpdateAction.update", "TTLUpdateAction.update", "AddressUpdateAction.update",
                       "TTLUpdateAction.update"}));
  // find looks an action up by name, and an unknown name gives null.
  EXPECT_EQ(_list.find("TTLUpdateAction"), _list.actions()[1]);
  EXPECT_EQ(_list.find("Missing"), nullptr);
}

TEST_F(ActionLayer, ActionWithoutHandlersReportsIt) {
  // A default Action has no handlers, so execute and update return false; execute returns true
  // once a handler is set.
  Action a;
  EXPECT_FALSE(a.execute());
  EXPECT_FALSE(a.update());
  a.setOnExecute([](Action&) {});
  EXPECT_TRUE(a.execute());
}

}  // namespace
