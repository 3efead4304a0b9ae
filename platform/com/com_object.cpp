/*
 * Keeps this module's counts of live objects and server locks in atomics, changed by ComObject's
 * constructor and destructor and by moduleLock.
 */
#include "com_object.h"

namespace platform::com {
namespace {
std::atomic<long> objectCount{0};
std::atomic<long> lockCount{0};
}  // namespace

long moduleObjectCount() { return objectCount.load(); }
long moduleLockCount() { return lockCount.load(); }
void moduleLock(bool lock) { lock ? ++lockCount : --lockCount; }

namespace detail {
void objectCreated() { ++objectCount; }
void objectDestroyed() { --objectCount; }
}  // namespace detail

}  // namespace platform::com
