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

// Has `release` run when the process ends, or the library is unloaded, with
// the host's Shutdown never called. An exit handler runs ahead of whatever
// was registered before it: the library's globals and the statics its start
// made, which the engine's threads use, go only after `release` stopped them.
// Call once a start succeeded; only the first call registers.
void releaseAtExit(void (*release)());

}  // namespace engines
