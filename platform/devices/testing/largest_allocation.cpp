/*
 * Replaces the global operator new and delete. Each allocation first raises a shared maximum of
 * requested sizes and then goes to malloc, and each delete goes to free.
 */
#include "largest_allocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> gLargest{0};

void* allocate(std::size_t size) {
  std::size_t seen = gLargest.load(std::memory_order_relaxed);
  // On failure compare_exchange_weak reloads seen, so the loop ends once size is stored or another
  // thread has recorded one at least as large. Relaxed order is enough because only the maximum is
  // read.
  while (size > seen && !gLargest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
  }
  // Size 0 asks malloc for one byte, so a zero-size new is not turned into bad_alloc by a null
  // from malloc(0).
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

}  // namespace

namespace largest_allocation {
void reset() { gLargest = 0; }
std::size_t bytes() { return gLargest; }
}  // namespace largest_allocation

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
