// What a library does after it freed much at once (an engine's graph rebuilt
// on new threads leaves what the old one freed scattered over the heaps of
// threads that ended or do other work): it offers the memory back through the
// handler the program installed at its start (program_start.cpp gives the
// heaps' free pages back to the system). Without a handler nothing happens:
// a library leaves its host's allocator as the host set it. The handler is
// the process's: it lives in the shared runtime library (vz_runtime).
#pragma once

namespace platform {

using FreedMemoryHandler = void (*)();

// Installs the handler (null: none); any thread.
void setFreedMemoryHandler(FreedMemoryHandler handler);
// Calls the handler, if any, on the calling thread.
void releaseFreedMemory();

}  // namespace platform
