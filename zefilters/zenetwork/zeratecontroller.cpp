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

void zeRateController::wait(uint32_t n) {
  const double bits = static_cast<double>(n) * 8 + 224;
  const double w = bits / _maximumRate.load() - (now() - _lastStamp);
  if (w > 0 && !_interrupted.load()) {
    const double ms = std::floor(w * 1000);
    if (ms > 0) {
      std::unique_lock<std::mutex> lock(_sleepLock);
      _wake.wait_for(lock, std::chrono::duration<double, std::milli>(ms), [this] { return _interrupted.load(); });
    }
    _clock.update();
    const int64_t start = _clock.get();
    const auto rest = static_cast<int64_t>((w - ms * 0.001) * 10'000'000);
    while (!_interrupted.load()) {
      _clock.update();
      if (_clock.get() - start >= rest) break;
      sched_yield();
    }
  } else if (!_interrupted.load()) {
    for (int i = 0; i < 10; ++i) sched_yield();
  }
  _lastStamp = now();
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
