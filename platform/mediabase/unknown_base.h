// The object base of the filter classes: a non-delegating IUnknown with an
// atomic count, the hook NonDelegatingQueryInterface that each class extends
// (answering its own interfaces, then asking its base), and DECLARE_IUNKNOWN,
// which a class that adds interfaces writes once so that every interface it
// inherits routes to those three.
//
//   class CMyFilter : public CTransformFilter, public IvzMine {
//    public:
//     DECLARE_IUNKNOWN
//     HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
//       if (riid == IID_IvzMine) return GetInterface(static_cast<IvzMine*>(this), ppv);
//       return CTransformFilter::NonDelegatingQueryInterface(riid, ppv);
//     }
//   };
//
// Aggregation is not supported: the class factories refuse an outer object.
// Live objects are counted for the module's DllCanUnloadNow.
#pragma once

#include <atomic>

#include "com_object.h"
#include "unknown.h"

class CUnknown {
 public:
  explicit CUnknown(const char* name) : _name(name) { platform::com::detail::objectCreated(); }
  CUnknown(const CUnknown&) = delete;
  CUnknown& operator=(const CUnknown&) = delete;
  virtual ~CUnknown() { platform::com::detail::objectDestroyed(); }

  // Answers the object's interfaces; every class answers IUnknown with the
  // same pointer (its first interface). E_NOINTERFACE here.
  virtual HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv);
  virtual ULONG NonDelegatingAddRef() { return _refCount.fetch_add(1, std::memory_order_relaxed) + 1; }
  // Deletes the object at zero.
  virtual ULONG NonDelegatingRelease();

  // The diagnostic name given at construction.
  const char* Name() const { return _name; }

 private:
  const char* _name;
  std::atomic<ULONG> _refCount{0};
};

// Gives `p` with a reference added (through the object's own AddRef).
inline HRESULT GetInterface(IUnknown* p, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = p;
  p->AddRef();
  return S_OK;
}

#define DECLARE_IUNKNOWN                                                                          \
  HRESULT QueryInterface(REFIID riid, void** ppv) override { return NonDelegatingQueryInterface(riid, ppv); } \
  ULONG AddRef() override { return NonDelegatingAddRef(); }                                       \
  ULONG Release() override { return NonDelegatingRelease(); }

inline HRESULT CUnknown::NonDelegatingQueryInterface(REFIID, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  return E_NOINTERFACE;
}

inline ULONG CUnknown::NonDelegatingRelease() {
  const ULONG count = _refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (count == 0) delete this;
  return count;
}
