/*
 * Answers interface queries for IReferenceClock and reads the time from std::chrono::steady_clock,
 * converted to REFERENCE_TIME units of 100 nanoseconds.
 */
#include "test_clock.h"

#include <chrono>

namespace platform::mediabase::testing {

HRESULT CTestClock::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IUnknown || riid == IID_IReferenceClock) return GetInterface(static_cast<IReferenceClock*>(this), ppv);
  return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CTestClock::GetTime(REFERENCE_TIME* time) {
  if (time == nullptr) return E_POINTER;
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  *time = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100;
  return S_OK;
}

}  // namespace platform::mediabase::testing
