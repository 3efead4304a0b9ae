// An owning pointer to an interface: releases its reference when it goes.
#pragma once

#include <utility>

#include "unknown.h"

namespace platform::com {

template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Adds a reference to `p`; use attach() to adopt one.
  explicit ComPtr(T* p) : _p(p) {
    if (_p) _p->AddRef();
  }
  ComPtr(const ComPtr& other) : ComPtr(other._p) {}
  ComPtr(ComPtr&& other) noexcept : _p(std::exchange(other._p, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(_p, other._p);
    return *this;
  }
  ~ComPtr() { reset(); }

  void reset() {
    if (T* p = std::exchange(_p, nullptr)) p->Release();
  }
  // Adopts a reference the caller owns.
  void attach(T* p) {
    reset();
    _p = p;
  }
  // Gives up the reference without releasing it.
  T* detach() { return std::exchange(_p, nullptr); }

  T* get() const { return _p; }
  T* operator->() const { return _p; }
  explicit operator bool() const { return _p != nullptr; }

  // For out-parameters: releases what is held and gives the slot.
  T** put() {
    reset();
    return &_p;
  }
  void** putVoid() { return reinterpret_cast<void**>(put()); }

  // Asks for interface U; empty when it is not answered.
  template <class U>
  ComPtr<U> as() const {
    ComPtr<U> result;
    if (_p) _p->QueryInterface(U::iid, result.putVoid());
    return result;
  }

 private:
  T* _p = nullptr;
};

}  // namespace platform::com
