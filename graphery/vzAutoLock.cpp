/*
 * Enters the given critical section on construction and leaves it on destruction.
 */
#include "vzAutoLock.h"

vzAutoLock::vzAutoLock(const koCriticalSection& lock) : _lock(&lock) { _lock->enter(); }

vzAutoLock::~vzAutoLock() { _lock->leave(); }
