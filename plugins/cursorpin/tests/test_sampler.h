// A CursorpinSampler that lives on the stack: no reference counting.
#pragma once

#include "cursorpin_sampler.h"

class TestSampler final : public CursorpinSampler {
 public:
  HRESULT QueryInterface(REFIID, void** ppv) override {
    if (ppv) *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT GetClassID(CLSID* clsid) override {
    *clsid = CLSID_Cursorpin;
    return S_OK;
  }
};
