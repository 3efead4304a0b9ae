// What the engine libraries share at start.
#pragma once

#include "koString.h"

namespace engines {

// Whether this machine can join a multicast group (a detector on its default
// group, without falling back to unicast). On failure the user is asked
// "Initialization of Multicast went wrong." with Abort (false), Retry (test
// again) and Ignore (true).
bool checkMulticast();

// The process's heap policy for picture-sized blocks, set at an engine's
// start: every block of kOwnPagesFrom bytes or more gets pages of its own,
// given back to the system when it is freed. Without it glibc moves the size
// from which a block gets its own pages up to the largest block freed so far
// (up to 32 MiB): after the first picture buffer is freed, the pictures of
// every graph rebuilt come from the heaps of the threads that made them, and
// what a rebuild freed stays with the process. The free top of a thread's
// heap goes back from kHeapTopKept, down to kHeapTopPad: each graph runs on
// threads of its own, and tops of up to twice kOwnPagesFrom left in each of
// twenty heaps were a third of what a desk grew by through setting changes.
// Later calls change nothing.
inline constexpr int kOwnPagesFrom = 256 * 1024;
inline constexpr int kHeapTopKept = 128 * 1024;
inline constexpr int kHeapTopPad = 32 * 1024;
void keepPicturesOffTheHeap();
// Gives the free pages of every thread's heap back to the system. A graph
// rebuilt on new threads leaves what the old one freed scattered over the
// heaps of threads that have ended or do other work: called after each rebuild.
void giveFreedHeapBack();

// The box text of plug-ins not found: `text` as it stands, then a line that
// names what registers them. Written to standard error too, where a box
// shown off screen or on another machine's display goes unseen.
koString missingFiltersMessage(const koString& text);

// Has `release` run when the process ends, or the library is unloaded, with
// the host's Shutdown never called. An exit handler runs ahead of whatever
// was registered before it: the library's globals and the statics its start
// made, which the engine's threads use, go only after `release` stopped them.
// Call once a start succeeded; only the first call registers.
void releaseAtExit(void (*release)());

}  // namespace engines
