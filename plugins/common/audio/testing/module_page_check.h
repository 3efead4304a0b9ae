// A plug-in's property page as a graph-building tool opens it: the filter and
// its one page made from the registered module, shown in the property frame.
#pragma once

#include "guid.h"

namespace vz_audio_test {

// Registers `module`, makes the filter `clsid` and opens its page in the
// property frame, expecting one page titled `title`. Needs a test's
// temporary settings store and an X display.
void expectModulePageOpens(const char* module, REFCLSID clsid, const char16_t* title);

}  // namespace vz_audio_test
