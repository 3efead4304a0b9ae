// Helpers the program's dialogs share to make their controls.
#pragma once

#include <QLabel>
#include <QPushButton>

#include "action.h"
#include "dialog_fields.h"
#include "plain_label.h"

namespace orrinpanel::dialog {

using ::named;

inline QLabel* label(QWidget* parent, const char* name) { return named(new PlainLabel(parent), name); }

// A push button that is the face of a data-module action. Enter in an
// edit of the dialog never presses it (the edits handle Enter themselves).
inline QPushButton* actionButton(QWidget* parent, const char* name, platform::gui::Action* action) {
  auto* button = named(new QPushButton(parent), name);
  button->setAutoDefault(false);
  platform::gui::bindButton(button, action);
  return button;
}

}  // namespace orrinpanel::dialog
