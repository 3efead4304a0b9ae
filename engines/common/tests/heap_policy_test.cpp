// The heap policy an engine sets at its start, in a process of its own: what
// a thread frees goes back to the system, whether it was a picture (pages of
// its own) or the blocks at the top of the thread's heap.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "engine_start.h"

#if defined(__SANITIZE_ADDRESS__)
#define VZ_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VZ_OWN_ALLOCATOR 1
#endif
#endif

namespace {

// Resident bytes of the mapping that holds `p` (-1 if none is found).
long residentAround(const void* p) {
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  std::FILE* maps = std::fopen("/proc/self/maps", "r");
  if (maps == nullptr) return -1;
  char line[512];
  std::uintptr_t lo = 0, hi = 0;
  bool found = false;
  while (!found && std::fgets(line, sizeof line, maps) != nullptr)
    found = std::sscanf(line, "%lx-%lx", &lo, &hi) == 2 && lo <= at && at < hi;
  std::fclose(maps);
  if (!found) return -1;
  const long page = sysconf(_SC_PAGESIZE);
  std::vector<unsigned char> in((hi - lo) / static_cast<std::uintptr_t>(page));
  if (mincore(reinterpret_cast<void*>(lo), hi - lo, in.data()) != 0) return -1;
  long resident = 0;
  for (unsigned char c : in) resident += (c & 1) * page;
  return resident;
}

// On a thread of its own (so on a heap of its own), blocks made, written and
// freed; the resident bytes of that heap once they are all freed.
long keptAfterFreeing(std::size_t blockSize, int blocks) {
  long kept = -1;
  std::thread([&] {
    std::vector<void*> made;
    made.reserve(static_cast<std::size_t>(blocks));
    void* marker = std::malloc(64);  // stays: the heap stays mapped
    for (int i = 0; i < blocks; ++i) {
      made.push_back(std::malloc(blockSize));
      if (made.back() != nullptr) std::memset(made.back(), 1, blockSize);
    }
    for (void* b : made) std::free(b);
    kept = residentAround(marker);
    std::free(marker);
  }).join();
  return kept;
}

TEST(HeapPolicy, WhatAThreadFreedGoesBack) {
#ifdef VZ_OWN_ALLOCATOR
  GTEST_SKIP() << "the sanitizer's allocator replaces the C library's";
#endif
  engines::keepPicturesOffTheHeap();
  const struct {
    const char* what;
    std::size_t size;
    int blocks;
  } cases[] = {
      {"pictures of 640 x 480", 640 * 480 * 3, 4},
      {"compressed frames at the top of the heap", 100 * 1024, 4},
      {"many small records", 1024, 400},
  };
  for (const auto& c : cases) {
    const long kept = keptAfterFreeing(c.size, c.blocks);
    ASSERT_GE(kept, 0) << c.what;
    // A heap keeps its first pages and its pad.
    EXPECT_LE(kept, engines::kHeapTopPad + 16 * 1024) << c.what << ": " << kept / 1024 << " KiB kept";
  }
}

}  // namespace
