// The action layer of the programs' data modules: an action is a QAction
// with a tag and two handlers. Execute does the work; Update refreshes the
// caption, Enabled and Checked from the engine. Neither runs on idle (in a
// panel program every getter is a remote call): a menu updates the actions
// of its items when it is about to show (bindSubmenu, updateWhenShown), a
// dialog its action list when it shows (ActionList::updateWhenShown), and a
// program may call update() itself after a change.
//
// Checked changes only through setChecked: a triggered menu item or a bound
// check box does not toggle the action's mark by itself (Execute changes the
// engine, the next Update shows it).
//
// A data module declares its actions and menus like this:
//
//   ShowActionList = new ActionList("ShowActionList", this);
//   KeepVideoAspectAction = ShowActionList->add("KeepVideoAspectAction");
//   KeepVideoAspectAction->setOnExecute([this](Action& a) {
//     OrrinSetKeepVideoAspect(!OrrinGetKeepVideoAspect());
//     OrrinComputeVideoWindow();
//     CommandHistory->add(&a, 0);
//   });
//   KeepVideoAspectAction->setOnUpdate([](Action& a) { a.setChecked(OrrinGetKeepVideoAspect()); });
//   ShowMenuItem = MainMenu->addMenu(QString());   // MainMenu: the main form's QMenuBar
//   bindSubmenu(ShowMenuItem, ShowAction);         // caption follows ShowAction; updates on opening
//   ShowMenuItem->addAction(KeepVideoAspectAction);
//   bindButton(form->OKButton, CaptionSettingOKAction);
//
// GUI thread only.
#pragma once

#include <QAction>

#include <functional>
#include <vector>

class QAbstractButton;
class QMenu;
class QWidget;

namespace platform::gui {

class Action : public QAction {
 public:
  using Handler = std::function<void(Action& sender)>;

  explicit Action(QObject* parent = nullptr);
  Action(const QString& name, QObject* parent);

  void setOnExecute(Handler handler) { _onExecute = std::move(handler); }
  void setOnUpdate(Handler handler) { _onUpdate = std::move(handler); }
  // Runs the Execute handler; false when there is none.
  bool execute();
  // Runs the Update handler; false when there is none.
  bool update();

  int tag() const { return _tag; }
  void setTag(int tag) { _tag = tag; }
  QString caption() const { return text(); }
  void setCaption(const QString& caption) { setText(caption); }
  bool checked() const { return _checked; }
  // Shows or clears the check mark (the item becomes checkable on first use).
  void setChecked(bool checked);

  // The action behind a menu item or button: the item itself when it is an
  // Action, else the action it is bound to (bindItem, bindSubmenu); null when none.
  static Action* of(QObject* item);

 private:
  Handler _onExecute;
  Handler _onUpdate;
  int _tag = 0;
  bool _checked = false;
};

// Binds a plain menu item to `action`: triggering it executes the action.
// With `followState` the item also takes the action's Enabled, Checked and
// Visible (its caption stays its own); without, the item keeps what the
// program sets on it.
void bindItem(QAction* item, Action* action, bool followState);

// Binds a button: it shows the action's caption, Enabled and (for a
// checkable button) Checked; a click sets the action's Checked to the
// button's new state and executes the action.
void bindButton(QAbstractButton* button, Action* action);

// Makes `menu`'s item in its parent menu or menu bar follow `action`
// (caption, Enabled, Visible), and each time the menu is about to show
// runs the Update of every action among its items and then `action`'s
// Execute (so a menu that lists engine state can rebuild itself there).
// The menu opens also when it shows no item (its engine's list is empty):
// as a speck, and with its items at every later opening.
void bindSubmenu(QMenu* menu, Action* action);

// For a menu without an action of its own: updates the actions among its
// items each time it is about to show.
void updateWhenShown(QMenu* menu);

// Runs the Update of every action among `menu`'s items (each action once,
// in item order), the actions of submenu items included.
void updateMenuActions(QMenu* menu);

// Closes `window` once the event being handled has returned: the Exit of a
// main form's own menu. Closing the main form frees its data module, and
// with it the menu whose item is still being chosen, which goes on using
// itself after the item's trigger returns.
void closeWhenReturned(QWidget* window);

// A data module's action list: owns its actions and updates them together.
class ActionList : public QObject {
 public:
  explicit ActionList(QObject* parent = nullptr);
  ActionList(const QString& name, QObject* parent);

  // A new action of this list, named `name`.
  Action* add(const QString& name);
  const std::vector<Action*>& actions() const { return _actions; }
  // The action named `name`, or null.
  Action* find(const QString& name) const;
  // Runs the Update of every action, in the order they were added.
  void updateAll();
  // Updates every action each time `dialog` shows.
  void updateWhenShown(QWidget* dialog);

 private:
  std::vector<Action*> _actions;  // children of this list
};

}  // namespace platform::gui
