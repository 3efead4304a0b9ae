#include "zeratecontroller.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

zeRateController::zeRateController() { reset(); }

double zeRateController::now() {
  _clock.update();
  return static_cast<double>(_clock.get()) / 10'000'000.0;
}

void zeRateController::reset() { _lastStamp = now(); }

// Each datagram is due one transmission time after the previous one. The schedule is
// kept from deadline to deadline, so the time the pacing itself takes does not lower
// the rate; a sender that fell behind (descheduled, a slow send) makes up at most one
// millisecond, so it never bursts more than that at the receivers.
void zeRateController::wait(uint32_t n) {
  const double bits = static_cast<double>(n) * 8 + 224;
  const double due = _lastStamp + bits / _maximumRate.load();
  const double w = due - now();
  if (w > 0 && !_interrupted.load()) {
    const double ms = std::floor(w * 1000);
    if (ms > 0) {
      std::unique_lock<std::mutex> lock(_sleepLock);
      _wake.wait_for(lock, std::chrono::duration<double, std::milli>(ms), [this] { return _interrupted.load(); });
    }
    while (!_interrupted.load() && now() < due) sched_yield();
  } else if (!_interrupted.load()) {
    sched_yield();  // yield without waiting
  }
  const double end = now();
  _lastStamp = std::max(due, end - 0.001);
}

void zeRateController::calibrate() {
  _clock.update();
  const int64_t t0 = _clock.get();
  for (int i = 0; i < 100; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  _clock.update();
  const int64_t t1 = _clock.get();
  _clockMinimumInterval = std::max(static_cast<double>(t1 - t0) / 1'000'000'000.0, 0.001);
}

void zeRateController::interrupt() {
  {
    std::lock_guard<std::mutex> lock(_sleepLock);
    _interrupted.store(true);
  }
  _wake.notify_all();
}

void zeRateController::resume() { _interrupted.store(false); }
