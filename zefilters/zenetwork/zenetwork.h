// zeNetwork: counted start and stop of the network for the process, and the host's
// own IPv4 address as numeric text. Nothing needs starting on this platform; the
// count is kept so that users pair their calls as before.
#pragma once

#include "zestring.h"

class zeNetwork {
 public:
  // Counts one user; the first also looks up the local address. Always true.
  static bool initialize();
  // Counts one user down, never below 0. Always true.
  static bool shutdown();
  // Empty when the first start could not determine it.
  static const zeString& getLocalAddress();
  static int getUserCount();
};
