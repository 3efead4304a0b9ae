// The two programs built from these sources. Pellampanel links the proxy
// library (PELLAM_FLAT_PROXY) and controls a receiver on another machine;
// Pellamdesk links the engine library and shows the received video in its
// main window. Where they differ, the code asks kPellamPanel.
#pragma once

#include "pellam_flat.h"

#ifdef PELLAM_FLAT_PROXY
inline constexpr bool kPellamPanel = true;
#else
inline constexpr bool kPellamPanel = false;
#endif

// The registry section of the programs' own values ("Language",
// "LoudmeterDisplayTime"): the desk keeps them beside the engine's values.
inline constexpr const char* kPellamGuiSection = kPellamPanel ? "ReceiverRemote" : "Receiver";
