// The library's one proxy object, for the tests (a longer reply wait on a
// loaded machine, the channel's group); null without one.
#pragma once

#include "PellamStub.h"
#include "koObjectPtr.h"
#include "pellam_flat.h"

namespace pellamproxy {

PELLAM_FLAT_API koObjectPtr<PellamStub> proxy();

}  // namespace pellamproxy
