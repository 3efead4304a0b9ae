// Socket tests run only inside tools/netns-run.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#define SKIP_OUTSIDE_NETNS()                                                   \
  do {                                                                         \
    if (std::getenv("VARZEL_NETNS") == nullptr) GTEST_SKIP() << "needs tools/netns-run"; \
  } while (0)

// Polls a condition until it holds or `limit` passes.
inline bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return condition();
}

// The same for ten seconds: generous, a loaded CI machine is slow.
inline bool eventually(const std::function<bool()>& condition) {
  return eventually(condition, std::chrono::seconds(10));
}
