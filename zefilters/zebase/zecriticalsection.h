// zeCriticalSection: a re-entrant lock whose every unlock yields the processor.
#pragma once

#include <mutex>

class zeCriticalSection {
 public:
  void enter() { _mutex.lock(); }
  void leave();

 private:
  std::recursive_mutex _mutex;
};
