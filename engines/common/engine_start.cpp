/*
 * Start-up helpers shared by the engine libraries. They check multicast in a loop that retries
 * while the user asks, add a plug-in hint to a message and echo it to standard error, and register
 * a release function at exit once.
 */
#include "engine_start.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "koObjectPtr.h"
#include "message_box.h"
#include "vzMulticastDetector.h"

namespace engines {

namespace {

// Each engine library links its own copy.
bool gReleaseRegistered = false;

bool multicastOpens() {
  koObjectPtr<vzMulticastDetector> detector(new vzMulticastDetector);
  detector->setTryUnicast(false);
  return detector->open();
}

}  // namespace

bool checkMulticast() {
  // Each attempt builds a fresh detector. Retry, or any answer other than Abort or Ignore, loops.
  while (!multicastOpens()) {
    const auto answer = platform::messageBox("Initialization of Multicast went wrong.", "Error",
                                             platform::MessageBoxButtons::AbortRetryIgnore);
    if (answer == platform::MessageBoxAnswer::Abort) return false;
    if (answer == platform::MessageBoxAnswer::Ignore) return true;
  }
  return true;
}

koString missingFiltersMessage(const koString& text) {
  const std::string hint(platform::kRegisterPlugInsHint);
  koString message(text);
  message += "\n";
  message += hint.c_str();
  std::fprintf(stderr, "%s\n", message.c_str());
  return message;
}

void releaseAtExit(void (*release)()) {
  // The flag is set only when atexit succeeds, so a failed registration lets a later call try
  // again. After success, later calls are ignored even with a different function.
  if (!gReleaseRegistered) gReleaseRegistered = std::atexit(release) == 0;
}

}  // namespace engines
