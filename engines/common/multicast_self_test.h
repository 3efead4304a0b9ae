// The engines' start-up self-test: can this machine join a multicast group?
#pragma once

namespace engines {

// Opens a multicast detector (without the unicast fallback) until it opens.
// Each failure shows "Initialization of Multicast went wrong." with Abort,
// Retry and Ignore: Abort answers false, Ignore true, Retry tries again.
bool passMulticastSelfTest();

}  // namespace engines
