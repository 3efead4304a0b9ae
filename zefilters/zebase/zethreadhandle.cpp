/*
 * Waits on the thread's handle with poll until it becomes readable, polling again after a signal
 * interrupts the wait, with whatever time is left before a steady-clock deadline.
 */
#include "zethreadhandle.h"

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <climits>

bool zeThreadHandle::waitFor(unsigned long milliseconds) const {
  if (!isValid()) return false;
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd p{_handle, POLLIN, 0};
    // Clamps the timeout to poll's int range; once the deadline has passed, it polls once with
    // zero.
    const int timeout = left <= 0 ? 0 : (left > INT_MAX ? INT_MAX : static_cast<int>(left));
    const int r = ::poll(&p, 1, timeout);
    if (r > 0) return true;
    if (r == 0 && left <= 0) return false;
    if (r < 0 && errno != EINTR) return false;
  }
}
