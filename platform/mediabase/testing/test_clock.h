// A reference clock on the monotonic system clock, for tests. Advises are
// not offered (E_NOTIMPL); the base renderer reads GetTime only.
#pragma once

#include "filter_interfaces.h"
#include "unknown_base.h"

namespace platform::mediabase::testing {

class CTestClock : public CUnknown, public IReferenceClock {
 public:
  CTestClock() : CUnknown("test clock") {}

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  HRESULT GetTime(REFERENCE_TIME* time) override;
  HRESULT AdviseTime(REFERENCE_TIME, REFERENCE_TIME, platform::media::ClockEvent*, DWORD_PTR*) override {
    return E_NOTIMPL;
  }
  HRESULT AdvisePeriodic(REFERENCE_TIME, REFERENCE_TIME, platform::media::ClockEvent*, DWORD_PTR*) override {
    return E_NOTIMPL;
  }
  HRESULT Unadvise(DWORD_PTR) override { return S_FALSE; }
};

}  // namespace platform::mediabase::testing
