// Which audio renderer an engine plays through, among the devices of the
// audio renderer category in the order they are listed.
#pragma once

#include <string>
#include <vector>

#include "koObjectPtr.h"
#include "vzAudioRenderFilter.h"

namespace engines {

// The index to use, -1 when there is none: the system's default output
// ("Default Sound Output", the ALSA default) where listed; else the first
// whose name begins neither with "Default" nor with "Direct"; else the last.
int chooseAudioRenderer(const std::vector<std::string>& names);

// That device of the audio renderer category, as its wrapper; null when the
// category is empty.
koObjectPtr<vzAudioRenderFilter> findAudioRenderer();

}  // namespace engines
