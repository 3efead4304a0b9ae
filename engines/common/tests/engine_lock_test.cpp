// The engine lock held through std's guards: without() must leave it as deep
// as the holder is and take it back as deep, or another thread waits forever.
#include "engine_lock.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// True once another thread has held the lock and let it go.
bool otherThreadHolds(const engines::EngineLock& lock) {
  bool held = false;
  std::thread([&] {
    auto guard = lock.hold();
    held = true;
  }).join();
  return held;
}

TEST(EngineLock, WithoutLeavesAsDeepAsHeldAndEntersAgain) {
  const engines::EngineLock lock;
  auto outer = lock.hold();
  auto inner = lock.hold();
  bool freed = false;
  lock.without([&] { freed = otherThreadHolds(lock); });
  EXPECT_TRUE(freed);
  inner.unlock();  // one level left: without() leaves that one only
  freed = false;
  lock.without([&] { freed = otherThreadHolds(lock); });
  EXPECT_TRUE(freed);
  outer.unlock();
  EXPECT_TRUE(otherThreadHolds(lock));
}

TEST(EngineLock, BusyWithoutMarksTheWorkAndClearsAfter) {
  const engines::EngineLock lock;
  auto guard = lock.hold();
  bool busyInside = false;
  lock.busyWithout([&] { busyInside = lock.busy() && otherThreadHolds(lock); });
  EXPECT_TRUE(busyInside);
  EXPECT_FALSE(lock.busy());
  EXPECT_TRUE(lock.awaitIdle(std::chrono::milliseconds(0)));
}

}  // namespace
