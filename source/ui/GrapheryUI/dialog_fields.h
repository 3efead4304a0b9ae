// What the programs' dialogs share about their fields: the name a control
// is found by, the mark on a field whose value was refused, and the check
// of a multicast group before it goes to an engine.
//
// GUI thread only.
#pragma once

#include <QString>
#include <QWidget>

// Names a new control: the language object's keys and the tests find it so.
template <class T>
T* named(T* widget, const char* name) {
  widget->setObjectName(name);
  return widget;
}

// Marks `field` (a tinted background) as holding a value that was not
// applied, or clears the mark.
void markRefused(QWidget* field, bool refused);
bool isRefused(const QWidget* field);

// A numeric IPv4 or IPv6 multicast group, nothing else: no host names, no
// unicast addresses, no text beyond Latin-1.
bool isMulticastGroup(const QString& text);

// The message of an operation that failed, followed by the no-response text
// naming the remote call that went unanswered, when one did (`call` empty:
// the message alone).
QString withUnansweredCall(const QString& message, const QString& noResponse, const QString& call);
