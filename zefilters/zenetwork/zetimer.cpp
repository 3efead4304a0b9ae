/*
 * Wraps a non-blocking monotonic timerfd: set arms it from a relative due time in 100 ns units,
 * cancel disarms it, and consume reads the expiry count so the descriptor stops polling readable.
 */
#include "zetimer.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "log.h"

zeTimer::zeTimer() {
  _fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (_fd < 0) platform::log::post(platform::log::Error, "zeTimer: timerfd_create: %s", std::strerror(errno));
}

zeTimer::~zeTimer() {
  if (_fd >= 0) ::close(_fd);
}

bool zeTimer::set(int64_t dueTime, long period) {
  if (_fd < 0) return false;
  _dueTime = dueTime;
  // A zero it_value disarms a timerfd, so "at once" is one nanosecond.
  int64_t ns = dueTime < 0 ? -dueTime * 100 : 1;
  if (ns == 0) ns = 1;
  itimerspec when{};
  // A due time of -10000 gives 1,000,000 ns, which is 0 s and 1,000,000 ns; a period of 1500 ms
  // splits into 1 s and 500,000,000 ns.
  when.it_value.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
  when.it_value.tv_nsec = static_cast<long>(ns % 1'000'000'000);
  when.it_interval.tv_sec = period / 1000;
  when.it_interval.tv_nsec = (period % 1000) * 1'000'000;
  return ::timerfd_settime(_fd, 0, &when, nullptr) == 0;
}

bool zeTimer::cancel() {
  if (_fd < 0) return false;
  const itimerspec off{};
  return ::timerfd_settime(_fd, 0, &off, nullptr) == 0;
}

bool zeTimer::consume() {
  if (_fd < 0) return false;
  uint64_t expiries = 0;
  // The descriptor is non-blocking, so with no expiry pending the read fails at once instead of
  // waiting.
  return ::read(_fd, &expiries, sizeof expiries) == static_cast<ssize_t>(sizeof expiries);
}
