// The two programs built from these sources. Tesselpanel links the proxy
// library (TESSEL_FLAT_PROXY) and controls a multi-stream receiver on
// another machine as a grid of its streams; Tesseldesk links the engine
// library and shows every stream in a video panel of its own. Where they
// differ, the code asks kTesselPanel.
#pragma once

#include "tessel_flat.h"

#ifdef TESSEL_FLAT_PROXY
inline constexpr bool kTesselPanel = true;
#else
inline constexpr bool kTesselPanel = false;
#endif

// The registry section of the programs' own value ("Language"): the desk
// keeps it beside the engine's "VideoWindowMinimize".
inline constexpr const char* kTesselGuiSection = kTesselPanel ? "MultiReceiverRemote" : "MultiReceiver";
