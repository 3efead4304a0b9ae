// For an engine's graph state change hook in tests: holds the first change
// of one kind (a start or a stop) until released, standing for a graph that
// takes long to start or stop on a busy machine, and counts the changes that
// begin meanwhile.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace enginetest {

// Longer than an engine waits for another thread's graph state change.
constexpr auto kPastGraphWait = std::chrono::seconds(4);

class GraphStateGate {
 public:
  explicit GraphStateGate(bool holdRun) : _holdRun(holdRun) {}

  // The hook: on the changing thread, without the engine lock.
  void enter(bool run) {
    std::unique_lock<std::mutex> lock(_mutex);
    if (_held) {
      ++_meanwhile;
      _changed.notify_all();
      return;
    }
    if (run != _holdRun || _released) return;
    _held = true;
    _changed.notify_all();
    _changed.wait(lock, [this] { return _released; });
  }
  // Waits until a change is held; false after a minute (released then).
  bool waitHeld() {
    std::unique_lock<std::mutex> lock(_mutex);
    if (_changed.wait_for(lock, std::chrono::minutes(1), [this] { return _held; })) return true;
    _released = true;
    return false;
  }
  // How many other changes began while one was held, given `limit` to begin.
  int meanwhile(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(_mutex);
    _changed.wait_for(lock, limit, [this] { return _meanwhile > 0; });
    return _meanwhile;
  }
  void release() {
    std::lock_guard<std::mutex> lock(_mutex);
    _released = true;
    _changed.notify_all();
  }

 private:
  const bool _holdRun;
  std::mutex _mutex;
  std::condition_variable _changed;
  bool _held = false;
  bool _released = false;
  int _meanwhile = 0;
};

}  // namespace enginetest
