/*
 * Gives picture buffers memory the system can take back. allocate picks the zeroed heap for sizes
 * below kLarge, and anonymous mmap rounded to whole pages from kLarge up. free undoes whichever
 * allocate chose. release zeroes a heap block or drops the pages with MADV_DONTNEED while keeping
 * the mapping. releasePages does the same for the whole pages of any range.
 */
#include "zepagebuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <new>
#include <utility>

namespace {

size_t pageSize() {
  // The page size is read once and kept for the process.
  static const size_t size = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  return size;
}

}  // namespace

zePageBuffer::zePageBuffer(zePageBuffer&& other) noexcept
    : _data(std::exchange(other._data, nullptr)), _size(std::exchange(other._size, 0)) {}

zePageBuffer& zePageBuffer::operator=(zePageBuffer&& other) noexcept {
  if (this != &other) {
    free();
    _data = std::exchange(other._data, nullptr);
    _size = std::exchange(other._size, 0);
  }
  return *this;
}

bool zePageBuffer::allocate(size_t bytes) {
  free();
  if (bytes < kLarge) {
    // A zero-byte request still allocates one byte, so the buffer is non-null with a size of 0.
    _data = new (std::nothrow) uint8_t[bytes == 0 ? 1 : bytes]();
    _size = _data != nullptr ? bytes : 0;
    return _data != nullptr;
  }
  const size_t page = pageSize();
  // Rounds up to whole pages. For example, 16 MiB + 1 byte with 4096-byte pages gives 16 MiB +
  // 4096.
  const size_t size = (bytes + page - 1) / page * page;
  void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return false;
  _data = static_cast<uint8_t*>(p);
  _size = size;
  return true;
}

void zePageBuffer::free() {
  if (_data == nullptr) return;
  // Heap blocks store a size below kLarge and mappings store at least kLarge, so the size alone
  // tells which way to free.
  if (_size < kLarge)
    delete[] _data;
  else
    ::munmap(_data, _size);
  _data = nullptr;
  _size = 0;
}

void zePageBuffer::release() {
  if (_data == nullptr) return;
  if (_size < kLarge)
    std::memset(_data, 0, _size);
  else
    ::madvise(_data, _size, MADV_DONTNEED);
}

void zePageBuffer::releasePages(void* p, size_t bytes) {
  const size_t page = pageSize();
  // begin rounds up and end rounds down, so only pages wholly inside the range are dropped. For
  // example, with p = 100, 9000 bytes and 4096-byte pages, that is the single page 4096 to 8192.
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(p) + page - 1) / page * page;
  const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + bytes) / page * page;
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}
