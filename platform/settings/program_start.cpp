// What every program of the system sets before its main runs. Linked into
// each program by its helper in cmake/Varzel.cmake (varzel_program), never
// into a library: a library's host keeps its own signal dispositions and
// its own allocator.
//
// A write past the process's file size limit (RLIMIT_FSIZE) fails with EFBIG,
// as on a full disk, and the writer says so; SIGXFSZ, at its default, would
// end the program instead: at a line of a log file over the limit, or at the
// toolkit's own file-dialog state written at exit (its lock file then left
// empty, on which the next program waits 30 s).
//
// A write to a connection whose other end went away (the X server's, once
// the server ended) fails with EPIPE, and the connection counts as broken,
// which the program answers by saving and ending (platform/gui
// display_end.h); SIGPIPE, at its default, would end it first, saving
// nothing.
//
// No program of ours starts another, which would inherit the ignored signals.
//
// The heap policy is the program's too (heap_policy.h), and so is what
// becomes of the memory an engine library frees in bulk: the heaps' free
// pages go back to the system after each of its graphs was rebuilt
// (freed_memory.h).
#include <signal.h>

#include "freed_memory.h"
#include "heap_policy.h"

namespace {

__attribute__((constructor)) void startAsAProgramOfOurs() {
  ::signal(SIGXFSZ, SIG_IGN);
  ::signal(SIGPIPE, SIG_IGN);
  platform::setHeapPolicy();
  platform::setFreedMemoryHandler(&platform::trimHeaps);
}

}  // namespace
