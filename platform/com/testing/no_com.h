// A component a test keeps by value: IUnknown answered, nothing counted.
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
