#include "action.h"

#include <QAbstractButton>
#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace platform::gui {
namespace {

// Records on an item (as its child) the action it is bound to.
class Binding : public QObject {
 public:
  Binding(QObject* item, Action* bound) : QObject(item), action(bound) {}
  QPointer<Action> action;
};

Binding* bindingOf(QObject* item) {
  for (QObject* child : item->children())
    if (auto* b = dynamic_cast<Binding*>(child)) return b;
  return nullptr;
}

void setBinding(QObject* item, Action* action) {
  delete bindingOf(item);
  new Binding(item, action);
}

// Runs `handler` each time the watched widget shows.
class ShowWatcher : public QObject {
 public:
  ShowWatcher(QObject* parent, std::function<void()> handler) : QObject(parent), _handler(std::move(handler)) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show) _handler();
    return false;
  }

 private:
  std::function<void()> _handler;
};

void followState(QAction* item, const Action* action) {
  item->setEnabled(action->isEnabled());
  item->setVisible(action->isVisible());
  if (action->isCheckable()) {
    item->setCheckable(true);
    item->setChecked(action->checked());
  }
}

}  // namespace

Action::Action(QObject* parent) : QAction(parent) {
  // Qt toggles a checkable item before it reports the trigger; the mark is
  // ours to set, so it goes back before Execute runs.
  connect(this, &QAction::triggered, this, [this] {
    if (isCheckable() && isChecked() != _checked) QAction::setChecked(_checked);
    execute();
  });
}

Action::Action(const QString& name, QObject* parent) : Action(parent) { setObjectName(name); }

bool Action::execute() {
  if (!_onExecute) return false;
  _onExecute(*this);
  return true;
}

bool Action::update() {
  if (!_onUpdate) return false;
  _onUpdate(*this);
  return true;
}

void Action::setChecked(bool checked) {
  _checked = checked;
  if (!isCheckable()) setCheckable(true);
  QAction::setChecked(checked);
}

Action* Action::of(QObject* item) {
  if (item == nullptr) return nullptr;
  if (auto* action = dynamic_cast<Action*>(item)) return action;
  Binding* binding = bindingOf(item);
  return binding != nullptr ? binding->action.data() : nullptr;
}

void bindItem(QAction* item, Action* action, bool follow) {
  setBinding(item, action);
  QObject::connect(item, &QAction::triggered, action, [action] { action->execute(); });
  if (!follow) return;
  followState(item, action);
  QObject::connect(action, &QAction::changed, item, [item, action] { followState(item, action); });
  // A checkable item toggles itself when triggered; it shows the action's mark.
  QObject::connect(item, &QAction::triggered, item, [item, action] {
    if (item->isCheckable()) item->setChecked(action->checked());
  });
}

void bindButton(QAbstractButton* button, Action* action) {
  setBinding(button, action);
  auto sync = [button, action] {
    button->setText(action->text());
    button->setEnabled(action->isEnabled());
    if (button->parentWidget() != nullptr) button->setHidden(!action->isVisible());
    if (button->isCheckable() && action->isCheckable()) button->setChecked(action->checked());
  };
  sync();
  QObject::connect(action, &QAction::changed, button, sync);
  // The action's mark follows the button, also when an exclusive group
  // clears it because another radio button was chosen.
  QObject::connect(button, &QAbstractButton::toggled, action, [action](bool on) {
    if (on != action->checked()) action->setChecked(on);
  });
  QObject::connect(button, &QAbstractButton::clicked, action, [action] { action->execute(); });
}

void updateMenuActions(QMenu* menu) {
  std::vector<QPointer<Action>> actions;
  for (QAction* item : menu->actions()) {
    Action* action = Action::of(item);
    if (action != nullptr && std::find(actions.begin(), actions.end(), action) == actions.end())
      actions.emplace_back(action);
  }
  for (const QPointer<Action>& action : actions)
    if (action) action->update();
}

void closeWhenReturned(QWidget* window) {
  QTimer::singleShot(0, window, [window] { window->close(); });
}

void bindSubmenu(QMenu* menu, Action* action) {
  QAction* item = menu->menuAction();
  setBinding(item, action);
  auto sync = [item, action] {
    item->setText(action->text());
    item->setEnabled(action->isEnabled());
    item->setVisible(action->isVisible());
  };
  sync();
  // Qt on X gives a menu that opens without a visible item a window of no
  // size, which it never maps again, whatever the menu holds at a later
  // opening: a submenu whose every item is an engine's, opened while that
  // engine's list was empty, would never show again.
  menu->setMinimumSize(1, 1);
  QObject::connect(action, &QAction::changed, menu, sync);
  QObject::connect(menu, &QMenu::aboutToShow, action, [menu, action] {
    updateMenuActions(menu);
    action->execute();
  });
}

void updateWhenShown(QMenu* menu) {
  QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] { updateMenuActions(menu); });
}

ActionList::ActionList(QObject* parent) : QObject(parent) {}

ActionList::ActionList(const QString& name, QObject* parent) : QObject(parent) { setObjectName(name); }

Action* ActionList::add(const QString& name) {
  auto* action = new Action(name, this);
  _actions.push_back(action);
  return action;
}

Action* ActionList::find(const QString& name) const {
  for (Action* action : _actions)
    if (action->objectName() == name) return action;
  return nullptr;
}

void ActionList::updateAll() {
  for (Action* action : _actions) action->update();
}

void ActionList::updateWhenShown(QWidget* dialog) {
  dialog->installEventFilter(new ShowWatcher(this, [this] { updateAll(); }));
}

}  // namespace platform::gui
