// The System V shared memory a process made, for tests that an X client's
// XShm picture buffers stay within what its windows show.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace shared_memory {

// The bytes of the segments process `pid` made that still exist (attached
// or not), as /proc/sysvipc/shm lists them; 0 when it cannot be read.
std::size_t bytesMadeBy(pid_t pid);

}  // namespace shared_memory
