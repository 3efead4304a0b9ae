// The library's one engine and its skeleton, behind the flat interface
// (orrin_flat.h): the entries that start and stop them, answer the quit
// flag, announce the status, read and write settings and registry values and
// register the UI callback are written here; every other entry is generated
// and forwards to the engine under its lock.
#pragma once

#include "Orrin.h"
#include "koObjectPtr.h"
#include "orrin_flat.h"

class OrrinEngineSkel;

namespace orrin {

// The one engine object of the process, null without one.
ORRIN_API koObjectPtr<Orrin> engine();
// The engine's skeleton, null without one.
ORRIN_API koObjectPtr<OrrinEngineSkel> skeleton();

}  // namespace orrin
