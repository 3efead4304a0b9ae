/*
 * Forwards calls to the recursive mutex; leave yields the processor after unlocking.
 */
#include "koCriticalSection.h"

#include <sched.h>

void koCriticalSection::enter() const { _mutex.lock(); }

bool koCriticalSection::tryEnter() const { return _mutex.try_lock(); }

void koCriticalSection::leave() const {
  _mutex.unlock();
  sched_yield();
}
