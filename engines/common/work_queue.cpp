/*
 * Runs handed-over tasks on one thread, started in the constructor, from a deque guarded by a
 * single mutex. post appends a task or replaces a waiting one of the same key. loop pops the front
 * and runs it outside the lock. The counters _posted and _done, together with the condition
 * variable _changed, let settle wait for the tasks handed over before it. stop marks the queue
 * stopped, counts the waiting tasks as done and joins the thread.
 */
#include "work_queue.h"

#include <algorithm>

namespace engines {

// _thread is declared last, so it starts only after the mutex, the deque and the counters that
// loop uses exist.
WorkQueue::WorkQueue(Dropped dropped) : _dropped(std::move(dropped)), _thread([this] { loop(); }) {}

WorkQueue::~WorkQueue() { stop(); }

bool WorkQueue::post(int key, std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_stopped) return false;
    const auto same = std::find_if(_tasks.begin(), _tasks.end(), [key](const Task& t) { return t.key == key; });
    // A replacement keeps the waiting task's place and does not count in _posted, so settle waits
    // for it once.
    if (key != 0 && same != _tasks.end()) {
      same->run = std::move(task);
      return true;
    }
    // The cap applies only to new entries, so a replacement is never dropped.
    if (_tasks.size() >= kMaxWaiting) {
      if (_dropped) _dropped(key, _tasks.size());
      return false;
    }
    _tasks.push_back({key, std::move(task)});
    ++_posted;
  }
  _changed.notify_all();
  return true;
}

void WorkQueue::stop() {
  std::deque<Task> dropped;  // destroyed without the lock: a task may hold what takes it
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _stopped = true;
    // Counting the dropped tasks as done lets a pending settle reach its target.
    _done += _tasks.size();
    dropped.swap(_tasks);
  }
  _changed.notify_all();
  if (_thread.joinable()) _thread.join();
}

bool WorkQueue::settle(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(_mutex);
  // The target is taken on entry, so tasks posted later do not lengthen this wait.
  const unsigned long target = _posted;
  return _changed.wait_for(lock, limit, [&] { return _stopped || _done >= target; });
}

void WorkQueue::loop() {
  for (;;) {
    std::function<void()> run;
    {
      std::unique_lock<std::mutex> lock(_mutex);
      _changed.wait(lock, [this] { return _stopped || !_tasks.empty(); });
      // Once stopped, the loop ends without running anything, since stop has already emptied the
      // deque.
      if (_stopped) return;
      run = std::move(_tasks.front().run);
      _tasks.pop_front();
    }
    run();
    run = nullptr;  // what the task holds goes before it counts as done
    {
      std::lock_guard<std::mutex> lock(_mutex);
      ++_done;
    }
    _changed.notify_all();
  }
}

int workKey(std::span<const char* const> calls, const koString& name, int base) {
  // koString's compare never matches an empty name, which has no text.
  const auto found = std::find_if(calls.begin(), calls.end(), [&name](const char* call) { return name == call; });
  if (found == calls.end()) return -1;
  // The first listed call gets key 0. With base 100, the call at index 2 gets 102.
  return found == calls.begin() ? 0 : base + static_cast<int>(found - calls.begin());
}

}  // namespace engines
