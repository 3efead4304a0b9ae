// The heap policy of the system's programs, set at their start
// (program_start.cpp) and never by a library: the allocator is the host's.
//
// A request of kOwnPagesFrom bytes or more (a picture) that no free space of
// the heap holds gets pages of its own, given back to the system when it is
// freed. glibc would otherwise move that size up to the largest block freed
// so far (up to 32 MiB): after the first picture is freed, the pictures of
// every graph rebuilt come from the heaps of the threads that made them, and
// the free top of each heap stays with the process up to twice that size.
// The free top of a heap goes back beyond kHeapTopKept, down to kHeapTopPad:
// each graph runs on threads of its own, and tops of up to 512 KiB left in
// each of some twenty heaps were a third of what a desk grew by through
// setting changes.
#pragma once

namespace platform {

inline constexpr int kOwnPagesFrom = 256 * 1024;
inline constexpr int kHeapTopKept = 128 * 1024;
inline constexpr int kHeapTopPad = 32 * 1024;

// Sets the policy for the whole process; later calls change nothing.
void setHeapPolicy();
// Gives the free pages inside every heap back to the system (a heap's free
// top goes by the policy alone).
void trimHeaps();

}  // namespace platform
