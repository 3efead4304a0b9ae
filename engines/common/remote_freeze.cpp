/*
 * Implements the watch with one thread started on demand. arm sets a deadline and starts the
 * thread if none runs, while disarm clears the deadline. watch waits on the condition variable
 * until a deadline passes unchanged, marks it due, and calls the thaw callback without its mutex.
 * stop ends and joins the thread and resets the stop flag, so a later arm can start a new one.
 */
#include "remote_freeze.h"

#include "koNotify.h"
#include "remote_call.h"

namespace engines {

RemoteFreeze::RemoteFreeze(std::chrono::milliseconds limit, std::function<void()> thaw)
    : _limit(limit), _thaw(std::move(thaw)) {}

RemoteFreeze::~RemoteFreeze() { stop(); }

void RemoteFreeze::follow(bool on, bool frozen) {
  // Cases: a remote freeze arms, and a freeze of the engine's own disarms. A thaw that leaves the
  // engine unfrozen disarms; one that leaves it frozen changes nothing, so the running deadline
  // stays.
  if (frozen && on && inRemoteCall())
    arm();
  else if (!frozen || on)
    disarm();
}

void RemoteFreeze::end(const std::function<bool()>& thaw) {
  if (!due()) return;
  koNotify::post(koNotify::Warn, "remote freeze ended after %lld ms: its thaw never came",
                 static_cast<long long>(_limit.count()));
  if (thaw()) arm();
}

void RemoteFreeze::arm() {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _end = std::chrono::steady_clock::now() + _limit;
    _due = false;
    // The thread persists between arms; only stop moves it out, so at most one runs.
    if (!_thread.joinable()) _thread = std::thread([this] { watch(); });
  }
  _changed.notify_all();
}

void RemoteFreeze::disarm() {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _end.reset();
    _due = false;
  }
  _changed.notify_all();
}

bool RemoteFreeze::due() const {
  std::lock_guard<std::mutex> lock(_mutex);
  return _due;
}

void RemoteFreeze::stop() {
  std::thread thread;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _stopped = true;
    _end.reset();
    _due = false;
    thread = std::move(_thread);
  }
  _changed.notify_all();
  if (thread.joinable()) thread.join();
  // Cleared under the lock after the join, so a later arm's thread does not find the flag still
  // set and end at once.
  std::lock_guard<std::mutex> lock(_mutex);
  _stopped = false;
}

void RemoteFreeze::watch() {
  std::unique_lock<std::mutex> lock(_mutex);
  while (!_stopped) {
    if (!_end) {
      _changed.wait(lock);
      continue;
    }
    const auto end = *_end;
    // A wake before the deadline, or a deadline moved by a rearm or a disarm meanwhile, goes back
    // to wait on the current state.
    if (_changed.wait_until(lock, end) != std::cv_status::timeout || _end != end) continue;
    _end.reset();
    _due = true;
    // Unlocked because _thaw takes the engine lock and may call end, which locks _mutex again
    // through due and arm.
    lock.unlock();
    _thaw();
    lock.lock();
  }
}

}  // namespace engines
