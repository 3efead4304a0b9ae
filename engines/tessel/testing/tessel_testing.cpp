/*
 * Holds the shared test helpers. One registers the build's modules into a process-wide temporary
 * store exactly once. Another polls a condition. A third runs a step on its own thread under a
 * watchdog.
 */
#include "tessel_testing.h"

#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>

#include "temporary_registry.h"

namespace tesseltest {

bool registerModules() {
  static std::once_flag once;
  static bool registered = false;
  // call_once keeps concurrent first callers from copying the store twice, and every later call
  // returns the first outcome.
  std::call_once(once, [] {
    static TemporaryRegistry registry;  // kept until the program ends
    registered = registry.copyStore(VZ_TESSEL_TEST_STORE);
  });
  return registered;
}

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // A last check after the deadline lets a limit of 0 still test once, and catches a condition met
  // at the final moment.
  return condition();
}

bool endsWithin(std::chrono::milliseconds limit, const std::function<void()>& step,
                const std::function<void()>& late) {
  auto done = std::async(std::launch::async, step);
  const bool inTime = done.wait_for(limit) == std::future_status::ready;
  // `late` runs only when the step overran, so it can release whatever the step is blocked on.
  if (!inTime && late) late();
  if (!inTime && done.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    std::fprintf(stderr, "watchdog: a step did not end within 30 s\n");
    std::abort();
  }
  // get() rethrows any exception the step threw.
  done.get();
  return inTime;
}

}  // namespace tesseltest
