// The lock of the core library: a thin std::recursive_mutex, re-entrant, and
// every leave gives up the rest of the time slice (sched_yield) so that a
// waiting thread gets the processor at once. It also has the standard
// lockable names, so std::lock_guard and std::unique_lock hold it.
#pragma once

#include <mutex>

#include "kobase_export.h"

class KO_API koCriticalSection {
 public:
  koCriticalSection() = default;
  koCriticalSection(const koCriticalSection&) = delete;
  koCriticalSection& operator=(const koCriticalSection&) = delete;

  // The holding thread may enter again and must leave as often.
  void enter() const;
  // Enters when no other thread holds the lock; false (not entered) otherwise.
  bool tryEnter() const;
  void leave() const;

  void lock() const { enter(); }
  bool try_lock() const { return tryEnter(); }
  void unlock() const { leave(); }

 private:
  mutable std::recursive_mutex _mutex;
};
