// The library's start and stop and its one engine: what the flat entries
// stand on.
#pragma once

#include "Orrin.h"
#include "koObjectPtr.h"

class OrrinEngineSkel;

namespace orrin {

// The one engine object of the process, null without one.
ORRIN_API koObjectPtr<Orrin> engine();
// The engine's skeleton, null without one.
ORRIN_API koObjectPtr<OrrinEngineSkel> skeleton();

}  // namespace orrin

extern "C" {
// Creates and starts the engine and its skeleton. A failed multicast
// self-test asks Abort (no engine, false), Retry (test again) or Ignore.
ORRIN_API bool OrrinInitialize(HWND owner);
// Stops the skeleton (waiting for its channel thread), then the engine;
// releases both. Always true.
ORRIN_API bool OrrinShutdown();
ORRIN_API int OrrinIsInitialized();
}
