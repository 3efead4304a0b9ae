// Holder of exactly one reference to a koObject (or nothing). As small as a
// plain pointer, so it can be an element of koArray.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include "koObject.h"

template <typename T>
class koObjectPtr {
 public:
  koObjectPtr() noexcept = default;
  koObjectPtr(T* object) : _object(object) {  // NOLINT: implicit by design
    if (_object) _object->ref();
  }
  koObjectPtr(const koObjectPtr& other) : koObjectPtr(other._object) {}
  koObjectPtr(koObjectPtr&& other) noexcept : _object(std::exchange(other._object, nullptr)) {}
  template <typename U>
    requires std::is_convertible_v<U*, T*>
  koObjectPtr(const koObjectPtr<U>& other) : koObjectPtr(other.get()) {}  // NOLINT
  ~koObjectPtr() { release(); }

  koObjectPtr& operator=(const koObjectPtr& other) { return *this = other._object; }
  koObjectPtr& operator=(koObjectPtr&& other) noexcept {
    if (this != &other) {
      release();
      _object = std::exchange(other._object, nullptr);
    }
    return *this;
  }
  koObjectPtr& operator=(T* object) {
    if (object == _object) return *this;
    if (object) object->ref();
    release();
    _object = object;
    return *this;
  }

  T* get() const noexcept { return _object; }
  T* operator->() const noexcept { return _object; }
  T& operator*() const noexcept { return *_object; }
  operator T*() const noexcept { return _object; }  // NOLINT: implicit by design
  bool operator==(std::nullptr_t) const noexcept { return _object == nullptr; }

 private:
  // Drops the held reference; the last holder deletes the object.
  void release() {
    if (!_object) return;
    T* object = std::exchange(_object, nullptr);
    if (object->unref() == 0) object->destroy();
  }

  T* _object = nullptr;
};
