// zeCriticalSection: the media base library's lock, a thin std::recursive_mutex
// whose every unlock yields the processor (sched_yield).
#pragma once

#include <mutex>

class zeCriticalSection {
 public:
  void enter() { _mutex.lock(); }
  void leave();

 private:
  std::recursive_mutex _mutex;
};
