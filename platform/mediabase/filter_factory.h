// Class factories for the filter classes, for a module's class table
// (platform/com module.h):
//
//   const platform::com::ClassEntry kClasses[] = {
//       {"Counting Source", CLSID_CountingSource, &platform::mediabase::createInstance<CCountingSource>},
//   };
//
// T is constructed as T(HRESULT* phr) (or through a static
// T::CreateInstance(IUnknown* outer, HRESULT* phr) returning CUnknown*); a
// failure reported in *phr deletes it. Aggregation is refused.
#pragma once

#include <new>

#include "log.h"
#include "unknown_base.h"

namespace platform::mediabase {

template <class T>
HRESULT createInstance(IUnknown* outer, REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  HRESULT hr = S_OK;
  CUnknown* object = nullptr;
  try {
    if constexpr (requires { T::CreateInstance(outer, &hr); })
      object = T::CreateInstance(nullptr, &hr);
    else
      object = new T(&hr);
  } catch (...) {
    platform::log::caught(__func__);
    return E_OUTOFMEMORY;
  }
  if (object == nullptr) return FAILED(hr) ? hr : E_OUTOFMEMORY;
  object->NonDelegatingAddRef();
  if (SUCCEEDED(hr)) hr = object->NonDelegatingQueryInterface(riid, ppv);
  object->NonDelegatingRelease();
  return hr;
}

}  // namespace platform::mediabase
