#include "koCriticalSection.h"

#include <sched.h>

void koCriticalSection::enter() const { _mutex.lock(); }

void koCriticalSection::leave() const {
  _mutex.unlock();
  sched_yield();
}
