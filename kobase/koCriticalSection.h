// The lock of the core library: re-entrant, and every leave gives up the
// rest of the time slice so that a waiting thread gets the processor at once.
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

 private:
  mutable std::recursive_mutex _mutex;
};
