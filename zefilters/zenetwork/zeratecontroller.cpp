#include "zeratecontroller.h"

#include <sys/prctl.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int64_t kCatchUpNanoseconds = 1'000'000;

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

zeRateController::zeRateController() { reset(); }

int64_t zeRateController::now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

void zeRateController::reset() {
  if (_maximumRate.load() == kUnpaced) return;
  _due = std::max(_due, now());
}

void zeRateController::sent(uint32_t n) {
  const uint32_t rate = _maximumRate.load();
  if (rate == kUnpaced) return;
  const int64_t bits = int64_t{n} * 8 + 224;
  const int64_t due = _due + bits * 1'000'000'000 / rate;
  _due = std::max(due, now() - kCatchUpNanoseconds);
}

void zeRateController::waitTurn() {
  if (_maximumRate.load() == kUnpaced || _interrupted.load()) return;
  if (_due > now()) sleepUntil(_due);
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
  const int64_t wake = due - kSpinNanoseconds;
  if (wake > now()) {
    std::unique_lock<std::mutex> lock(_sleepLock);
    _wake.wait_until(lock, Clock::time_point(std::chrono::nanoseconds(wake)),
                     [this] { return _interrupted.load(); });
  }
  while (!_interrupted.load() && now() < due) {
  }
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
