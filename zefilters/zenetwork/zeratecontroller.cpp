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
  follow(rate);
  if (rate == kUnpaced) return;
  const int64_t bits = static_cast<int64_t>(bytes) * 8 + int64_t{datagrams} * 224;
  _due = std::max(_due, now() - _burst.load()) + bits * 1'000'000'000 / rate;
}

int64_t zeRateController::waitCredit(int64_t wanted) {
  for (;;) {
    const uint32_t rate = _maximumRate.load();
    follow(rate);
    if (rate == kUnpaced) return kNoLimit;
    const int64_t burst = _burst.load();
    const int64_t ready = _due + std::clamp<int64_t>(wanted, 0, burst);
    if (now() < ready && !_interrupted.load()) sleepUntil(ready, rate);
    // A new rate moves the deadline: waited for anew.
    if (_maximumRate.load() == rate || _interrupted.load()) return std::clamp<int64_t>(now() - _due, 0, burst);
  }
}

void zeRateController::setMaximumRate(uint32_t bitsPerSecond) {
  {
    std::lock_guard<std::mutex> lock(_sleepLock);
    _maximumRate.store(bitsPerSecond == 0 ? 1 : bitsPerSecond);
  }
  _wake.notify_all();
}

// The time still owed scales by old rate / new rate (the highest rate owes
// nothing). It is at most about one batch's, so a double holds the product.
void zeRateController::follow(uint32_t rate) {
  if (rate == _pacedRate) return;
  const int64_t t = now();
  if (_due > t) {
    const bool free = rate == kUnpaced || _pacedRate == kUnpaced;
    _due = free ? t : t + static_cast<int64_t>(static_cast<double>(_due - t) * _pacedRate / rate);
  }
  _pacedRate = rate;
}

// The condition variable's timed wait is a futex wait on the absolute deadline of
// the monotonic clock, which interrupt and a new rate cut short. A thread's timed
// waits may end up to its timer slack late (50 us by default, most of a header's
// time at the default rate), so a thread that paces asks for a slack of one
// microsecond.
void zeRateController::sleepUntil(int64_t due, uint32_t rate) {
  thread_local bool preciseSleeps = false;
  if (!preciseSleeps) {
    ::prctl(PR_SET_TIMERSLACK, 1000UL);
    preciseSleeps = true;
  }
  std::unique_lock<std::mutex> lock(_sleepLock);
  _wake.wait_until(lock, Clock::time_point(std::chrono::nanoseconds(due)),
                   [&] { return _interrupted.load() || _maximumRate.load() != rate; });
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
