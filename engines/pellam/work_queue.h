// The engine's work thread: runs handed-over tasks one after another, in the
// order they were handed over. A task handed over under a key replaces a
// task of the same key that has not started yet (so the queue never holds
// more than one task per key, whatever rate the network or remote callers
// produce); key 0 is never replaced.
//
// Threading: post from any thread; the queue's lock is a leaf (never held
// while a task runs). stop and drain must not come from the work thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace pellam {

class WorkQueue {
 public:
  WorkQueue();
  ~WorkQueue();
  WorkQueue(const WorkQueue&) = delete;
  WorkQueue& operator=(const WorkQueue&) = delete;

  // False (nothing queued) once stopped.
  bool post(int key, std::function<void()> task);
  // Drops what has not started, waits for the running task and ends the
  // thread; later posts are refused.
  void stop();
  // Waits until every task handed over before has run.
  void drain();
  bool onWorkThread() const { return std::this_thread::get_id() == _thread.get_id(); }

 private:
  struct Task {
    int key;
    std::function<void()> run;
  };
  void loop();

  std::mutex _mutex;
  std::condition_variable _wake;
  std::deque<Task> _tasks;  // guarded by _mutex
  bool _stopped = false;    // guarded by _mutex
  std::thread _thread;
};

}  // namespace pellam
