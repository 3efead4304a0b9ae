// What the receiver programs' windows share to make their controls.
#pragma once

#include <QWidget>

// Names a new control: the language object's keys and the tests find it so.
template <class T>
T* named(T* widget, const char* name) {
  widget->setObjectName(name);
  return widget;
}
