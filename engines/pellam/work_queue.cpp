/*
 * Runs posted tasks one at a time on its own thread, oldest first; a nonzero key replaces the
 * waiting task of that key in its place, and stop drops what waits, then joins the thread.
 */
#include "work_queue.h"

#include <algorithm>
#include <future>
#include <memory>

namespace pellam {

WorkQueue::WorkQueue() : _thread([this] { loop(); }) {}

WorkQueue::~WorkQueue() { stop(); }

bool WorkQueue::post(int key, std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_stopped) return false;
    // Key 0 always appends; posting key 3 while [3,0] waits leaves [3',0], the new task taking the
    // old one's place in the order.
    const auto same = std::find_if(_tasks.begin(), _tasks.end(), [key](const Task& t) { return t.key == key; });
    if (key != 0 && same != _tasks.end())
      same->run = std::move(task);
    else
      _tasks.push_back({key, std::move(task)});
  }
  _wake.notify_one();
  return true;
}

void WorkQueue::stop() {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _stopped = true;
    _tasks.clear();
  }
  _wake.notify_one();
  if (_thread.joinable()) _thread.join();
}

void WorkQueue::drain() {
  // A task dropped by stop destroys the promise, which wakes the wait too.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> ran = done->get_future();
  // A refused post means stop has run, so nothing would set the promise; waiting there would never
  // end.
  if (!post(0, [done] { done->set_value(); })) return;
  ran.wait();
}

void WorkQueue::loop() {
  for (;;) {
    std::function<void()> run;
    {
      std::unique_lock<std::mutex> lock(_mutex);
      _wake.wait(lock, [this] { return _stopped || !_tasks.empty(); });
      // Once stopped, the thread exits without running anything more.
      if (_stopped) return;
      run = std::move(_tasks.front().run);
      _tasks.pop_front();
    }
    // Runs outside the lock, so a task may post without deadlocking.
    run();
  }
}

}  // namespace pellam
