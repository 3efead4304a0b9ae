#include "zeratecontroller.h"

#include <sys/prctl.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The mean length of a one-millisecond sleep, at least a millisecond.
double measureSleep() {
  const int64_t t0 = zeRateController::now();
  for (int i = 0; i < 100; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const int64_t t1 = zeRateController::now();
  return std::max(static_cast<double>(t1 - t0) / 100e9, 0.001);
}

// Measured once per process, off the thread that builds the first sender.
const std::shared_future<double>& processMeasurement() {
  static const std::shared_future<double> measured = std::async(std::launch::async, measureSleep).share();
  return measured;
}

}  // namespace

// The bucket starts full.
zeRateController::zeRateController() { _due = now() - _burst.load(); }

int64_t zeRateController::now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

int64_t zeRateController::transmissionTime(uint32_t n) const {
  const uint32_t rate = _maximumRate.load();
  if (rate == kUnpaced) return 0;
  return (int64_t{n} * 8 + 224) * 1'000'000'000 / rate;
}

void zeRateController::sent(uint64_t bytes, uint32_t datagrams) {
  const uint32_t rate = _maximumRate.load();
  if (rate == kUnpaced) return;
  const int64_t bits = static_cast<int64_t>(bytes) * 8 + int64_t{datagrams} * 224;
  _due = std::max(_due, now() - _burst.load()) + bits * 1'000'000'000 / rate;
}

int64_t zeRateController::waitCredit(int64_t wanted) {
  if (_maximumRate.load() == kUnpaced) return kNoLimit;
  const int64_t burst = _burst.load();
  const int64_t ready = _due + std::clamp<int64_t>(wanted, 0, burst);
  int64_t t = now();
  if (t < ready && !_interrupted.load()) {
    sleepUntil(ready);
    t = now();
  }
  return std::clamp<int64_t>(t - _due, 0, burst);
}

// The condition variable's timed wait is a futex wait on the absolute deadline of
// the monotonic clock, which interrupt cuts short. A thread's timed waits may end
// up to its timer slack late (50 us by default, most of a header's time at the
// default rate), so a thread that paces asks for a slack of one microsecond.
void zeRateController::sleepUntil(int64_t due) {
  thread_local bool preciseSleeps = false;
  if (!preciseSleeps) {
    ::prctl(PR_SET_TIMERSLACK, 1000UL);
    preciseSleeps = true;
  }
  std::unique_lock<std::mutex> lock(_sleepLock);
  _wake.wait_until(lock, Clock::time_point(std::chrono::nanoseconds(due)), [this] { return _interrupted.load(); });
}

void zeRateController::calibrate() { setClockMinimumInterval(measureSleep()); }

void zeRateController::calibrateOnce() {
  processMeasurement();
  _processInterval = true;
}

double zeRateController::getClockMinimumInterval() const {
  return _processInterval ? processMeasurement().get() : _clockMinimumInterval;
}

void zeRateController::interrupt() {
  {
    std::lock_guard<std::mutex> lock(_sleepLock);
    _interrupted.store(true);
  }
  _wake.notify_all();
}

void zeRateController::resume() { _interrupted.store(false); }
