// The heap policy our programs set at their start: what a thread frees goes
// back to the system, whether it was a picture (pages of its own) or blocks
// at the top of the thread's heap. Each case runs in a process of its own,
// with the policy and without it: glibc moves its thresholds as blocks are
// freed, for the rest of the process.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "heap_policy.h"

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

// Keeps the compiler from dropping a block that is made and freed unread.
void* volatile gSink = nullptr;

struct Case {
  const char* what;
  std::size_t freedFirst;  // a block made and freed before the others (0: none)
  std::size_t size;
  int blocks;
};

// On a thread of its own (so on a heap of its own), blocks made, written and
// freed; the resident bytes of that heap once they are all freed.
long keptAfterFreeing(const Case& c) {
  long kept = -1;
  std::thread([&] {
    std::vector<void*> made;
    made.reserve(static_cast<std::size_t>(c.blocks));
    void* marker = std::malloc(64);  // stays: the heap stays mapped
    if (c.freedFirst > 0) {
      gSink = std::malloc(c.freedFirst);
      if (gSink != nullptr) std::memset(gSink, 1, c.freedFirst);
      std::free(gSink);
    }
    for (int i = 0; i < c.blocks; ++i) {
      made.push_back(std::malloc(c.size));
      if (made.back() != nullptr) std::memset(made.back(), 1, c.size);
    }
    for (void* b : made) std::free(b);
    kept = residentAround(marker);
    std::free(marker);
  }).join();
  return kept;
}

// The case in a child process, with the policy set or not; -1 when the
// child gave no figure.
long keptInAProcessOfItsOwn(const Case& c, bool policy) {
  int pipe[2];
  if (::pipe(pipe) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    if (policy) platform::setHeapPolicy();
    const long kept = keptAfterFreeing(c);
    const bool written = write(pipe[1], &kept, sizeof kept) == static_cast<ssize_t>(sizeof kept);
    _exit(written ? 0 : 1);
  }
  close(pipe[1]);
  long kept = -1;
  if (child < 0 || read(pipe[0], &kept, sizeof kept) != static_cast<ssize_t>(sizeof kept)) kept = -1;
  close(pipe[0]);
  int status = 0;
  if (child > 0) waitpid(child, &status, 0);
  return kept;
}

TEST(HeapPolicy, WhatAThreadFreedGoesBack) {
#ifdef VZ_OWN_ALLOCATOR
  GTEST_SKIP() << "the sanitizer's allocator replaces the C library's";
#endif
  const Case cases[] = {
      // A 1080p picture freed first moves glibc's own threshold above the
      // smaller pictures of the next graph.
      {"pictures of 640 x 480 after one of 1920 x 1080", 1920 * 1080 * 3, 640 * 480 * 3, 4},
      {"compressed frames at the top of the heap", 0, 100 * 1024, 4},
      {"many small records", 0, 1024, 400},
  };
  // A heap keeps its first pages and its pad.
  const long limit = platform::kHeapTopPad + 32 * 1024;
  for (const Case& c : cases) {
    const long kept = keptInAProcessOfItsOwn(c, true);
    ASSERT_GE(kept, 0) << c.what;
    EXPECT_LE(kept, limit) << c.what << ": " << kept / 1024 << " KiB kept";
    // Else the case shows nothing of the policy.
    const long keptByDefault = keptInAProcessOfItsOwn(c, false);
    EXPECT_GT(keptByDefault, limit) << c.what << ": " << keptByDefault / 1024
                                    << " KiB kept without the policy as well";
  }
}

}  // namespace
