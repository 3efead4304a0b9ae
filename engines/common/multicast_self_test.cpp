/*
 * Runs the engines' multicast self-test. Each attempt opens a fresh detector limited to multicast,
 * and a failed attempt asks the user, whose answer decides the result.
 */
#include "multicast_self_test.h"

#include "koObjectPtr.h"
#include "message_box.h"
#include "vzMulticastDetector.h"

namespace engines {

namespace {

bool multicastWorks() {
  koObjectPtr<vzMulticastDetector> detector(new vzMulticastDetector);
  // With unicast turned off, success means multicast itself worked.
  detector->setTryUnicast(false);
  return detector->open();
}

}  // namespace

bool passMulticastSelfTest() {
  while (!multicastWorks()) {
    switch (platform::messageBox("Initialization of Multicast went wrong.", "Error",
                                 platform::MessageBoxButtons::AbortRetryIgnore)) {
      case platform::MessageBoxAnswer::Abort:
        return false;
      case platform::MessageBoxAnswer::Ignore:
        return true;
      default:
        break;  // Retry, or any other answer: try again
    }
  }
  return true;
}

}  // namespace engines
