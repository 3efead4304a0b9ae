/*
 * Implements koObject's holder count with atomic operations and its class information with typeid,
 * which names the dynamic type because the class is polymorphic; ref, unref and destroy may run on
 * different threads.
 */
#include "koObject.h"

koObject::~koObject() = default;

void koObject::_destroy() { delete this; }

bool koObject::isDerivedFrom(const std::type_info& type) const { return type == typeid(koObject); }

unsigned koObject::ref() { return _refCount.fetch_add(1, std::memory_order_relaxed) + 1; }

// Counts down only from a nonzero value, retrying the exchange when another thread changed the
// count, so an unheld object answers 0 and stays at 0.
unsigned koObject::unref() {
  unsigned count = _refCount.load(std::memory_order_relaxed);
  while (count != 0) {
    if (_refCount.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel, std::memory_order_relaxed))
      return count - 1;
  }
  return 0;
}

void koObject::destroy() {
  unsigned count = _refCount.load(std::memory_order_acquire);
  while (count != 0) {
    if (_refCount.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel, std::memory_order_acquire))
      return;
  }
  _destroy();
}

unsigned koObject::getRef() const { return _refCount.load(std::memory_order_relaxed); }

const std::type_info& koObject::getClassType() const { return typeid(*this); }

const char* koObject::getClassName() const { return typeid(*this).name(); }

bool koObject::isExactType(const std::type_info& type) const { return typeid(*this) == type; }

const std::type_info& koObject::getStaticClassType() { return typeid(koObject); }

const char* koObject::getStaticClassName() { return typeid(koObject).name(); }
