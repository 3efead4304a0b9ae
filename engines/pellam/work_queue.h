// The engine's work thread: runs handed-over tasks one after another, in the
// order they were handed over. A task handed over under a key replaces a
// task of the same key that has not started yet (so the queue never holds
// more than one task per key, whatever rate the network or remote callers
// produce); key 0 is never replaced, and at most kMaxWaiting tasks wait (a
// task beyond that is dropped and reported).
//
// Keys: the engine's own work (the mediator's events and moves) below
// kRemoteKeys; the remote calls that may take long from
// there on, one key per operation (freeze, which must not merge, under 0).
//
// Threading: post from any thread; the queue's lock is a leaf (never held
// while a task runs). stop, drain and settle must not come from the work
// thread, nor with a lock a task may take (settle boundedly may).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace pellam {

class WorkQueue {
 public:
  static constexpr std::size_t kMaxWaiting = 64;
  static constexpr int kRemoteKeys = 100;

  WorkQueue();
  ~WorkQueue();
  WorkQueue(const WorkQueue&) = delete;
  WorkQueue& operator=(const WorkQueue&) = delete;

  // False (nothing queued) once stopped or full.
  bool post(int key, std::function<void()> task);
  // Drops what has not started, waits for the running task and ends the
  // thread; later posts are refused.
  void stop();
  // Waits until every task handed over before has run (or was dropped), at
  // most `limit`; true when they have.
  bool settle(std::chrono::milliseconds limit);
  void drain() { settle(std::chrono::hours(1)); }
  bool onWorkThread() const { return std::this_thread::get_id() == _thread.get_id(); }

 private:
  struct Task {
    int key;
    std::function<void()> run;
  };
  void loop();

  std::mutex _mutex;
  std::condition_variable _changed;
  std::deque<Task> _tasks;     // guarded by _mutex
  unsigned long _posted = 0;   // tasks queued so far; guarded by _mutex
  unsigned long _done = 0;     // tasks run or dropped so far; guarded by _mutex
  bool _stopped = false;       // guarded by _mutex
  std::thread _thread;
};

// The engine's own work: at most one task of each kind waits.
enum WorkKey {
  ValueListWork = 1,
  SameValueWork,
  OtherEventWork,
  MediatorAddressWork,
  MediatorTimeToLiveWork,
  MediatorRejectionWork,
};

}  // namespace pellam
