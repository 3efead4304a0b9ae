// The library's one proxy object, for the tests (a longer reply wait on a
// loaded machine); null without one.
#pragma once

#include "TesselStub.h"
#include "koObjectPtr.h"
#include "tessel_flat.h"

namespace tesselproxy {

TESSEL_FLAT_API koObjectPtr<TesselStub> proxy();

}  // namespace tesselproxy
