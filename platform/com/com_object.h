// The base of our objects: one atomic reference count and a QueryInterface
// that answers IUnknown and every interface in the list (with its parents),
// in list order. The first listed interface gives the object's IUnknown.
//
//   class MemoryStream : public platform::com::ComObject<IStream> { ... };
//
// Objects start with no reference; their maker adds the first (createInstance
// below does so through QueryInterface). Live objects are counted per module,
// so that DllCanUnloadNow answers truly.
#pragma once

#include <atomic>
#include <new>
#include <utility>

#include "log.h"
#include "unknown.h"

namespace platform::com {

// Live objects and server locks of this module (each plug-in has its own).
long moduleObjectCount();
long moduleLockCount();
void moduleLock(bool lock);

namespace detail {
void objectCreated();
void objectDestroyed();

// Whether interface I, or one of its parents, has id `riid`.
template <class I>
constexpr bool answers(REFIID riid) {
  if (riid == I::iid) return true;
  if constexpr (requires { typename I::Base; })
    return answers<typename I::Base>(riid);
  else
    return false;
}
}  // namespace detail

template <class First, class... Rest>
class ComObject : public First, public Rest... {
 public:
  ComObject() { detail::objectCreated(); }
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IUnknown) {
      *ppv = static_cast<IUnknown*>(static_cast<First*>(this));
    } else if (!findInterface<First, Rest...>(riid, ppv)) {
      *ppv = queryOtherInterface(riid);
    }
    if (*ppv == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }

  ULONG AddRef() override { return _refCount.fetch_add(1, std::memory_order_relaxed) + 1; }

  ULONG Release() override {
    const ULONG count = _refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0) delete this;
    return count;
  }

 protected:
  virtual ~ComObject() { detail::objectDestroyed(); }

  // Further interfaces a derived class answers (no reference added); none by default.
  virtual void* queryOtherInterface(REFIID) { return nullptr; }

  // The IUnknown of this object.
  IUnknown* unknown() { return static_cast<First*>(this); }

 private:
  template <class I, class... Is>
  bool findInterface(REFIID riid, void** ppv) {
    if (detail::answers<I>(riid)) {
      *ppv = static_cast<I*>(this);
      return true;
    }
    if constexpr (sizeof...(Is) > 0)
      return findInterface<Is...>(riid, ppv);
    else
      return false;
  }

  std::atomic<ULONG> _refCount{0};
};

// Makes a T from `args` and gives its interface `riid` (the object lives
// while that reference does). No exception leaves it.
template <class T, class... Args>
HRESULT newObject(REFIID riid, void** ppv, Args&&... args) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  T* object = nullptr;
  try {
    object = new T(std::forward<Args>(args)...);
  } catch (...) {
    platform::log::caught(__func__);
    return E_OUTOFMEMORY;
  }
  object->AddRef();
  const HRESULT hr = object->QueryInterface(riid, ppv);
  object->Release();
  return hr;
}

// The usual factory body: no aggregation, a default-constructed T.
template <class T>
HRESULT createInstance(IUnknown* outer, REFIID riid, void** ppv) {
  if (ppv != nullptr) *ppv = nullptr;
  if (outer != nullptr) return ppv == nullptr ? E_POINTER : CLASS_E_NOAGGREGATION;
  return newObject<T>(riid, ppv);
}

}  // namespace platform::com
