// The re-entrant lock of the filter classes and its scope guard: the base
// classes take a CCritSec*, so filter-state and pin locks stay this type. It is
// a thin std::recursive_mutex with the standard lockable names; a filter's own
// private locks are std mutexes.
#pragma once

#include <mutex>

class CCritSec {
 public:
  CCritSec() = default;
  CCritSec(const CCritSec&) = delete;
  CCritSec& operator=(const CCritSec&) = delete;

  void Lock() { _mutex.lock(); }
  void Unlock() { _mutex.unlock(); }
  // The standard lockable names, so std::unique_lock and scoped_lock work.
  void lock() { _mutex.lock(); }
  void unlock() { _mutex.unlock(); }
  bool try_lock() { return _mutex.try_lock(); }

 private:
  std::recursive_mutex _mutex;
};

// Holds a CCritSec for its scope.
class CAutoLock {
 public:
  explicit CAutoLock(CCritSec* lock) : _lock(lock) { _lock->Lock(); }
  ~CAutoLock() { _lock->Unlock(); }
  CAutoLock(const CAutoLock&) = delete;
  CAutoLock& operator=(const CAutoLock&) = delete;

 private:
  CCritSec* _lock;
};
