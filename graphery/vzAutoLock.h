// Holds a koCriticalSection for the lifetime of the object: the library's
// exported holder. Our own code holds one with std::lock_guard (the lock has
// the standard lockable names).
#pragma once

#include "graphery_export.h"
#include "koCriticalSection.h"

class GRAPHERY_API vzAutoLock {
 public:
  explicit vzAutoLock(const koCriticalSection& lock);
  ~vzAutoLock();
  vzAutoLock(const vzAutoLock&) = delete;
  vzAutoLock& operator=(const vzAutoLock&) = delete;

 private:
  const koCriticalSection* _lock;  // entered from construction to destruction
};
