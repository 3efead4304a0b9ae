// Sizes of native windows for the engine's layout work, without a toolkit:
// each call asks the X server on a connection of its own (0 without a
// display or for a window that is gone).
#pragma once

#include <cstdint>

namespace orrin {

// The outer size of the window (its border included).
bool windowSize(std::uintptr_t window, unsigned& width, unsigned& height);
// The size of the default screen.
bool desktopSize(unsigned& width, unsigned& height);

}  // namespace orrin
