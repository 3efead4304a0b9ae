// Holds a koCriticalSection for the lifetime of the object.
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
