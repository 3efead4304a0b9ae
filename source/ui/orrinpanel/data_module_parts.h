// Helpers the data module's source files share: making actions and menus.
// Internal to the data module.
#pragma once

#include <QMenu>
#include <QMenuBar>

#include "action.h"

namespace orrinpanel::data_module {

using platform::gui::Action;
using platform::gui::ActionList;

// A new action of `list` named `name`; an empty handler is none (Execute
// or Update "does nothing").
inline Action* addAction(ActionList* list, const char* name, Action::Handler execute = {},
                         Action::Handler update = {}) {
  Action* action = list->add(name);
  if (execute) action->setOnExecute(std::move(execute));
  if (update) action->setOnUpdate(std::move(update));
  return action;
}

// A submenu of a menu bar or menu whose item follows `action` and which
// updates its items' actions and executes `action` each time it opens.
template <class Parent>
QMenu* addSubmenu(Parent* parent, const char* name, Action* action) {
  QMenu* menu = parent->addMenu(QString());
  menu->setObjectName(name);
  platform::gui::bindSubmenu(menu, action);
  return menu;
}

}  // namespace orrinpanel::data_module
