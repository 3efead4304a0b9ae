// The largest single block the program asked of operator new, for tests that a
// peer cannot make a receiver allocate what it announces. Linking the object
// library vz_devices_allocation_testing replaces the global operator new and delete
// of the whole test program (shared libraries included).
#pragma once

#include <cstddef>

namespace largest_allocation {

// Forgets what was allocated so far.
void reset();
// The largest block asked for since the last reset, in bytes.
std::size_t bytes();

}  // namespace largest_allocation
