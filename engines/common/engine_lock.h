// An engine's one re-entrant lock, counting how deep its holder is in it, so
// that the holder can leave it for a wait of unbounded length (a graph that
// stops or starts, the network) and enter it again as deep. The graph's state
// changes run so, marked busy: every other entrant that must touch the graph
// waits for the mark to clear without the lock, for a bounded time; one that
// ends the graph waits for as long as the work takes.
//
// Threads: hold from any thread; without, awaitIdle and busyWithout only with
// the lock held (the depth read is the holder's). The busy mark is set and
// cleared under the lock.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "koCriticalSection.h"
#include "koString.h"

namespace engines {

// A text result that stays valid once the lock is left: a copy kept per
// calling thread, until that thread asks again.
inline const koString& threadCopy(const koString& text) {
  thread_local koString copy;
  copy = text;
  return copy;
}

class EngineLock {
 public:
  // The standard lockable names; hold() is the usual way in.
  void lock() const {
    _section.enter();
    ++_depth;
  }
  void unlock() const {
    --_depth;
    _section.leave();
  }

  // Holds the lock from construction until unlock or destruction.
  using Guard = std::unique_lock<const EngineLock>;
  Guard hold() const { return Guard(*this); }

  // Leaves the lock as deep as this thread holds it, runs `work`, enters it
  // again as deep.
  template <typename Work>
  void without(Work&& work) const {
    const int depth = _depth;
    for (int i = 0; i < depth; ++i) unlock();
    work();
    for (int i = 0; i < depth; ++i) lock();
  }

  // Waits (without the lock) until no thread runs busy work; false when
  // that lasted `limit`.
  bool awaitIdle(std::chrono::milliseconds limit) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (_busy) {
      if (std::chrono::steady_clock::now() >= end) return false;
      without([] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); });
    }
    return true;
  }
  // The same however long the busy work takes (a graph's start or stop ends).
  void awaitIdle() const {
    while (_busy) without([] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); });
  }

  // Runs `work` without the lock, marked busy; the caller awaited idle first.
  template <typename Work>
  void busyWithout(Work&& work) const {
    _busy = true;
    without(work);
    _busy = false;
  }
  bool busy() const { return _busy; }

 private:
  koCriticalSection _section;
  mutable int _depth = 0;                // how deep the holder is; under the lock
  mutable std::atomic<bool> _busy{false};  // set and cleared under the lock
};

}  // namespace engines
