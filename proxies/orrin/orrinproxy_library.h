// The library's one proxy object, for the tests (a longer reply wait on a
// loaded machine, the channel's group); null without one.
#pragma once

#include "OrrinStub.h"
#include "koObjectPtr.h"
#include "orrin_flat.h"

namespace orrinproxy {

ORRIN_FLAT_API koObjectPtr<OrrinStub> proxy();

}  // namespace orrinproxy
