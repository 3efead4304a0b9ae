// What the engine libraries share at start.
#pragma once

namespace engines {

// Whether this machine can join a multicast group (a detector on its default
// group, without falling back to unicast). On failure the user is asked
// "Initialization of Multicast went wrong." with Abort (false), Retry (test
// again) and Ignore (true).
bool checkMulticast();

}  // namespace engines
