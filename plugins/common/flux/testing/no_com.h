// A plug-in's core class on its own, for tests and benchmarks: IUnknown is
// answered by nobody and the object lives on the stack.
#pragma once

#include "unknown.h"

template <class Base>
class NoCom : public Base {
 public:
  HRESULT QueryInterface(REFIID, void** ppv) override {
    if (ppv) *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
};
