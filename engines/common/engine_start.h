// What the engine libraries share at start.
#pragma once

#include "koString.h"

namespace engines {

// Whether this machine can join a multicast group (a detector on its default
// group, without falling back to unicast). On failure the user is asked
// "Initialization of Multicast went wrong." with Abort (false), Retry (test
// again) and Ignore (true).
bool checkMulticast();

// The box text of plug-ins not found: `text` as it stands, then a line that
// names what registers them. Written to standard error too, where a box
// shown off screen or on another machine's display goes unseen.
koString missingFiltersMessage(const koString& text);

}  // namespace engines
