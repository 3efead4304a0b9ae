/*
 * Holds events in a mutex-guarded FIFO. A condition variable wakes blocked get calls. An eventfd
 * is readable exactly while the queue is non-empty, so callers can poll for events instead of
 * blocking.
 */
#include "media_event_queue.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>

namespace platform::media {

// If eventfd fails, _fd is negative and signalling is skipped, but get still works through the
// condition variable.
MediaEventQueue::MediaEventQueue() : _fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

MediaEventQueue::~MediaEventQueue() {
  if (_fd >= 0) close(_fd);
}

void MediaEventQueue::setSignalled(bool signalled) {
  if (_fd < 0) return;
  std::uint64_t value = 1;
  // The counter only moves between 0 and 1, so neither call can block or overflow.
  if (signalled) {
    [[maybe_unused]] const ssize_t n = write(_fd, &value, sizeof value);
  } else {
    [[maybe_unused]] const ssize_t n = read(_fd, &value, sizeof value);
  }
}

void MediaEventQueue::post(const Event& event) {
  {
    std::lock_guard guard(_lock);
    _events.push_back(event);
    // The signal is raised only on the change from empty to non-empty, which keeps the counter at
    // 0 or 1.
    if (_events.size() == 1) setSignalled(true);
  }
  _posted.notify_one();
}

bool MediaEventQueue::get(Event& event, long timeoutMs) {
  std::unique_lock guard(_lock);
  const auto ready = [this] { return !_events.empty(); };
  // A negative timeout waits indefinitely; 0 returns false at once when the queue is empty.
  if (timeoutMs < 0)
    _posted.wait(guard, ready);
  else if (!_posted.wait_for(guard, std::chrono::milliseconds(timeoutMs), ready))
    return false;
  event = _events.front();
  _events.pop_front();
  // The signal is cleared only when the last event is taken.
  if (_events.empty()) setSignalled(false);
  return true;
}

}  // namespace platform::media
