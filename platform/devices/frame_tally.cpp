/*
 * Implements the file-backed frame counter. The constructor maps the first 8 bytes of the named
 * file shared, add increments them atomically, and read pulls them from any tally file with pread.
 */
#include "frame_tally.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace platform::devices {

FrameTally& FrameTally::drawn() {
  // A function-local static: built on first use, once per process, and its initialisation is
  // thread-safe.
  static FrameTally tally("VARZEL_DRAWN_FRAMES");
  return tally;
}

FrameTally::FrameTally(const char* variable) {
  const char* path = std::getenv(variable);
  // An unset or empty variable leaves the tally inactive, so add does nothing.
  if (path == nullptr || *path == '\0') return;
  const int fd = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  struct stat status {};
  // A new file is made as long as the counter; an existing count stays.
  if (::fstat(fd, &status) == 0 && (status.st_size >= 8 || ::ftruncate(fd, 8) == 0)) {
    void* map = ::mmap(nullptr, 8, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map != MAP_FAILED) _counter = static_cast<std::uint64_t*>(map);
  }
  ::close(fd);  // the mapping stays until the process ends
}

void FrameTally::add() {
  // Relaxed order is enough because only the total is read; nothing else is published through the
  // counter.
  if (_counter != nullptr) std::atomic_ref<std::uint64_t>(*_counter).fetch_add(1, std::memory_order_relaxed);
}

std::optional<std::uint64_t> FrameTally::read(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::uint64_t count = 0;
  // A file shorter than 8 bytes gives a short read and so no count.
  const bool whole = ::pread(fd, &count, sizeof count, 0) == static_cast<ssize_t>(sizeof count);
  ::close(fd);
  if (!whole) return std::nullopt;
  return count;
}

}  // namespace platform::devices
