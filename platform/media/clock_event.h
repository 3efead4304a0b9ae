// An auto-reset event that clocks signal and renderers wait on.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform::media {

class ClockEvent {
 public:
  // Wakes one waiter, or the next wait when none waits.
  void set() {
    {
      std::lock_guard lock(_mutex);
      _signalled = true;
    }
    _cv.notify_one();
  }
  void reset() {
    std::lock_guard lock(_mutex);
    _signalled = false;
  }
  // True when signalled within `timeout` (the signal is consumed).
  template <class Rep, class Period>
  bool wait(std::chrono::duration<Rep, Period> timeout) {
    std::unique_lock lock(_mutex);
    if (!_cv.wait_for(lock, timeout, [this] { return _signalled; })) return false;
    _signalled = false;
    return true;
  }
  void wait() {
    std::unique_lock lock(_mutex);
    _cv.wait(lock, [this] { return _signalled; });
    _signalled = false;
  }

 private:
  std::mutex _mutex;
  std::condition_variable _cv;
  bool _signalled = false;  // guarded by _mutex
};

}  // namespace platform::media
