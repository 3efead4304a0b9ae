#include "orrin_library.h"

#include "Kobase.h"
#include "message_box.h"
#include "orrin_skeleton.h"
#include "vzMulticastDetector.h"

namespace {

// Released at unload in the reverse order: the skeleton first, then the
// engine; neither is closed or shut down there.
koObjectPtr<Orrin> gEngine;
koObjectPtr<OrrinEngineSkel> gSkeleton;

// Whether this machine can join a multicast group.
bool multicastWorks() {
  koObjectPtr<vzMulticastDetector> detector(new vzMulticastDetector);
  detector->setTryUnicast(false);
  return detector->open();
}

}  // namespace

namespace orrin {

koObjectPtr<Orrin> engine() { return gEngine; }
koObjectPtr<OrrinEngineSkel> skeleton() { return gSkeleton; }

}  // namespace orrin

bool OrrinInitialize(HWND owner) {
  Kobase::initialize();
  while (!multicastWorks()) {
    const auto answer = platform::messageBox("Initialization of Multicast went wrong.", "Error",
                                             platform::MessageBoxButtons::AbortRetryIgnore);
    if (answer == platform::MessageBoxAnswer::Abort) return false;
    if (answer == platform::MessageBoxAnswer::Ignore) break;
  }
  gEngine = new Orrin;
  if (!gEngine->initialize(owner)) return false;
  gSkeleton = new OrrinEngineSkel(gEngine.get());
  gSkeleton->open();
  return true;
}

bool OrrinShutdown() {
  if (gEngine) {
    // No remote call may be in flight while the engine stops: the skeleton
    // goes first, and its destruction waits for its channel thread.
    if (gSkeleton) gSkeleton->close();
    gSkeleton = nullptr;
    gEngine->shutdown();
    gEngine = nullptr;
  }
  Kobase::shutdown();
  return true;
}

int OrrinIsInitialized() { return gEngine ? 1 : 0; }
