// A CursorpinSampler that lives on the stack: no reference counting.
#pragma once

#include "cursorpin_sampler.h"
#include "no_com.h"

class TestSampler final : public NoCom<CursorpinSampler> {
 public:
  HRESULT GetClassID(CLSID* clsid) override {
    *clsid = CLSID_Cursorpin;
    return S_OK;
  }
};
