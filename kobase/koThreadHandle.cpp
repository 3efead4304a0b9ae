/*
 * Waits on the handle's descriptor with poll until it is readable or the deadline passes. After a
 * signal interrupts it, poll is called again with whatever time is left.
 */
#include "koThreadHandle.h"

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <climits>

koThreadHandle::~koThreadHandle() = default;

bool koThreadHandle::waitFor(unsigned milliseconds) const {
  if (!isValid()) return false;
  using Clock = std::chrono::steady_clock;
  const bool forever = milliseconds == Infinite;
  const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    int timeout = -1;
    if (!forever) {
      // Rounded up, so 0.3 ms left polls for 1 ms instead of returning early with 0.
      auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      timeout = left <= 0 ? 0 : static_cast<int>(left > INT_MAX ? INT_MAX : left);
    }
    pollfd entry{getHandle(), POLLIN, 0};
    int ready = ::poll(&entry, 1, timeout);
    if (ready > 0) return (entry.revents & POLLIN) != 0;
    if (ready < 0 && errno != EINTR) return false;
    // A timeout of 0 that found nothing means the deadline has passed.
    if (ready == 0 && timeout == 0) return false;
  }
}
