/*
 * Implements buffers that expose out-of-bounds access. An anonymous mapping puts one inaccessible
 * page at each end of read-write pages. A target sits between bytes of kGuardValue that are
 * counted afterwards, and a source ends on the last byte before the inaccessible page and can be
 * made read-only with seal. resize moves the data so it keeps the same end and rewrites the
 * guards, unsealing first, so one mapping can serve many sizes.
 */
#include "guarded_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace platform::mediabase::testing {
namespace {

std::size_t pageSize() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }

// Rounds up to whole pages: 5000 bytes with 4096-byte pages give 8192.
std::size_t roundUp(std::size_t n, std::size_t page) { return (n + page - 1) / page * page; }

std::size_t changed(const std::uint8_t* from, std::size_t count) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < count; ++i) n += from[i] != GuardedBuffer::kGuardValue;
  return n;
}

}  // namespace

GuardedBuffer::GuardedBuffer(std::size_t size, Kind kind, std::size_t capacity) : _kind(kind) {
  const std::size_t page = pageSize();
  // Room for the larger of size and capacity plus a guard on each side, in whole pages.
  const std::size_t used = roundUp(kGuard + std::max(size, capacity) + kGuard, page);
  // One page more on each side, left PROT_NONE.
  _mappingSize = used + 2 * page;
  void* mapping = mmap(nullptr, _mappingSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) throw std::bad_alloc();
  _mapping = static_cast<std::uint8_t*>(mapping);
  _begin = _mapping + page;
  _end = _begin + used;
  if (mprotect(_begin, used, PROT_READ | PROT_WRITE) != 0) {
    munmap(_mapping, _mappingSize);
    throw std::bad_alloc();
  }
  resize(size);
}

GuardedBuffer::~GuardedBuffer() { munmap(_mapping, _mappingSize); }

void GuardedBuffer::resize(std::size_t size) {
  // A source gets no guard after it, so its last byte is the last before the inaccessible page.
  const std::size_t after = _kind == Kind::Target ? kGuard : 0;
  // Too large for the pages used: std::length_error, with the buffer unchanged.
  if (kGuard + size + after > static_cast<std::size_t>(_end - _begin)) throw std::length_error("GuardedBuffer");
  // A sealed source is made writable again before its guards are rewritten.
  if (_sealed != nullptr && mprotect(_sealed, static_cast<std::size_t>(_end - _sealed), PROT_READ | PROT_WRITE) != 0)
    throw std::bad_alloc();
  _sealed = nullptr;
  _size = size;
  // The end stays fixed: a target of 100 bytes starts 256 + 100 bytes before _end.
  _data = _end - after - size;
  // Only the guards are written: pages the picture never reaches stay untouched.
  std::memset(_data - kGuard, kGuardValue, kGuard);
  std::memset(_data + size, kGuardValue, after);
}

void GuardedBuffer::seal() {
  // The pages that hold the buffer and its guard.
  auto* first = _data - kGuard;
  // Rounded down to the start of its page, so the guard before the data is sealed as well.
  _sealed = first - reinterpret_cast<std::uintptr_t>(first) % pageSize();
  if (mprotect(_sealed, static_cast<std::size_t>(_end - _sealed), PROT_READ) != 0) throw std::bad_alloc();
}

std::size_t GuardedBuffer::touchedBefore() const { return changed(_data - kGuard, kGuard); }

std::size_t GuardedBuffer::touchedAfter() const { return _kind == Kind::Target ? changed(_data + _size, kGuard) : 0; }

}  // namespace platform::mediabase::testing
