// The picture road of the demonstration: a digital clock graph sends through
// Outflux in one process; this process receives through Influx into the
// video renderer (off-screen without a display), keeps a screenshot of the
// received picture and prints a one-line summary.
#pragma once

#include <string>

namespace picture_road {

// The sending side, run in its own process (`varzel-demo --send SECONDS`):
// prints "sent N" on standard output when it stops. 0 on success.
int runSender(int seconds);

// The receiving side: starts the sender from `self`, receives for a few
// seconds, writes `dir`/picture.png. Returns the number of failed checks.
int run(const std::string& self, const std::string& dir);

}  // namespace picture_road
