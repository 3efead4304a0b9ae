// A row of an engine's settings table bound to the operations that reach it
// through the engine's interface (OrrinIf, PellamIf): what the settings
// procedures walk, on the engine and through a proxy alike. The bindings are
// generated from the engine's table (<If>Bindings.h).
#pragma once

#include <utility>

#include "engine_settings.h"
#include "koString.h"

namespace engine_settings {

enum class Access {
  Value,  // a switch, number, rate or name: get and set
  Text,   // a text: getText and setText
  Group,  // a numeric multicast group: getText and setText
  Entry,  // a list entry chosen by its display name: count, get (the index), nameAt, set
  Pair,   // two rows (row, second) through one pair of operations: getPair and setPair
  Own,    // no operation reaches it: the engine's own code, by the row
};

template <typename Interface>
struct Binding {
  Access access;
  const Setting* row;
  const Setting* second = nullptr;
  // A rate as its unsigned number; a switch as 0 or 1.
  long long (*get)(Interface&) = nullptr;
  void (*set)(Interface&, long long) = nullptr;
  koString (*getText)(Interface&) = nullptr;
  void (*setText)(Interface&, const koString&) = nullptr;
  int (*count)(Interface&) = nullptr;
  koString (*nameAt)(Interface&, int) = nullptr;
  std::pair<int, int> (*getPair)(Interface&) = nullptr;
  void (*setPair)(Interface&, int, int) = nullptr;
  bool channel = false;       // read with the other channel keys before any is applied
  bool movesChannel = false;  // its setter moves the channel
};

}  // namespace engine_settings
