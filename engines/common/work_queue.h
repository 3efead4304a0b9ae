// An engine's work thread: runs handed-over tasks one after another, in the
// order they were handed over. A task handed over under a key replaces a
// task of the same key that has not started yet (so the queue never holds
// more than one task per key, whatever rate the network or remote callers
// produce); key 0 is never replaced, and at most kMaxWaiting tasks wait (a
// task beyond that is dropped and reported to the queue's owner).
//
// The remote calls that may take long (a graph rebuild, senders reopened
// one after another) run here so that the skeleton's channel stays free:
// it answers queries while a rebuild runs. Each such call has a key of its
// own (workKey), but freeze on and off, which must not merge, share key 0.
//
// Threading: post from any thread; the queue's lock is a leaf (never held
// while a task runs; the drop report runs under it and must not post).
// stop, drain and settle must not come from the work thread, nor with a
// lock a task may take (settle boundedly may).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <span>
#include <thread>

#include "koString.h"

namespace engines {

class WorkQueue {
 public:
  static constexpr std::size_t kMaxWaiting = 64;
  // Told the key of a task dropped for the cap and how many tasks wait.
  using Dropped = std::function<void(int key, std::size_t waiting)>;

  explicit WorkQueue(Dropped dropped);
  ~WorkQueue();
  WorkQueue(const WorkQueue&) = delete;
  WorkQueue& operator=(const WorkQueue&) = delete;

  // False (nothing queued) once stopped or full.
  bool post(int key, std::function<void()> task);
  // Drops what has not started, waits for the running task and ends the
  // thread; later posts are refused.
  void stop();
  // Waits until every task handed over before has run (or was dropped), or
  // the queue stopped, at most `limit`; true when so.
  bool settle(std::chrono::milliseconds limit);
  void drain() { settle(std::chrono::hours(1)); }
  bool onWorkThread() const { return std::this_thread::get_id() == _thread.get_id(); }

 private:
  struct Task {
    int key;
    std::function<void()> run;
  };
  void loop();

  const Dropped _dropped;
  std::mutex _mutex;
  std::condition_variable _changed;
  std::deque<Task> _tasks;     // guarded by _mutex
  unsigned long _posted = 0;   // tasks queued so far; guarded by _mutex
  unsigned long _done = 0;     // tasks run or dropped so far; guarded by _mutex
  bool _stopped = false;       // guarded by _mutex
  std::thread _thread;
};

// The work key of remote call `name` among the `calls` a skeleton hands to
// its work thread: 0 for the first (freeze, which never merges), `base` +
// its index for the others; -1 for a call not listed, the empty name among them.
int workKey(std::span<const char* const> calls, const koString& name, int base);

}  // namespace engines
