// The graph's event queue: events posted by filters (through the graph's
// event sink) and read by the graph's owner, with a pollable descriptor that
// is readable exactly while events are queued.
//
// Threading: every method may be called from any thread; one lock (_lock)
// guards the queue and the descriptor's counter.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

#include "types.h"

namespace platform::media {

class MediaEventQueue {
 public:
  struct Event {
    LONG code;
    std::intptr_t param1;
    std::intptr_t param2;
  };

  MediaEventQueue();
  ~MediaEventQueue();
  MediaEventQueue(const MediaEventQueue&) = delete;
  MediaEventQueue& operator=(const MediaEventQueue&) = delete;

  // An eventfd, readable (POLLIN) while the queue holds events; -1 when the
  // system refused one (waiting through get() still works).
  int handle() const { return _fd; }

  void post(const Event& event);
  // Takes the oldest event, waiting at most `timeoutMs` (negative: no limit);
  // false when none arrived in time.
  bool get(Event& event, long timeoutMs);

 private:
  void setSignalled(bool signalled);  // with _lock held

  const int _fd;
  std::mutex _lock;
  std::condition_variable _posted;
  std::deque<Event> _events;  // guarded by _lock
};

}  // namespace platform::media
