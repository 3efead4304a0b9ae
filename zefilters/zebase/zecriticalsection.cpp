/*
 * Unlocks the recursive mutex, then yields the processor.
 */
#include "zecriticalsection.h"

#include <sched.h>

void zeCriticalSection::leave() {
  _mutex.unlock();
  sched_yield();
}
