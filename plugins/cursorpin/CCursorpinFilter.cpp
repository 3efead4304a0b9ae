/*
 * Builds the pointer capture source filter from the source-filter base and the sampler that holds
 * its settings and pointer record. It creates its one output stream at construction. Run and Stop
 * switch the sampler's running flag around the base's state change, which the pacer's wait loop
 * depends on.
 */
#include "CCursorpinFilter.h"

#include <new>

#include "CCursorpinStream.h"
#include "runtime.h"

CCursorpinFilter::CCursorpinFilter(HRESULT* phr) : CSource("Cursorpin", nullptr, CLSID_Cursorpin, phr) {
  // The state lock is held while the stream registers itself with the filter.
  const CAutoLock lock(&m_cStateLock);
  HRESULT hr = S_OK;
  // The stream adds itself to this filter, which deletes it.
  auto* stream = new (std::nothrow) CCursorpinStream(&hr, this);
  if (stream == nullptr) hr = E_OUTOFMEMORY;
  // *phr is written only on failure, so a success code from the base constructor is left in place.
  if (phr != nullptr && FAILED(hr)) *phr = hr;
}

CCursorpinFilter::~CCursorpinFilter() = default;

HRESULT CCursorpinFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  if (riid == IID_IvzCursorpin) return GetInterface(static_cast<IvzCursorpin*>(this), ppv);
  if (riid == IID_IPersistStream) return GetInterface(static_cast<IPersistStream*>(this), ppv);
  if (riid == IID_ISpecifyPropertyPages) return GetInterface(static_cast<ISpecifyPropertyPages*>(this), ppv);
  return CSource::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CCursorpinFilter::Run(REFERENCE_TIME start) {
  setRunning(true);
  return CSource::Run(start);
}

HRESULT CCursorpinFilter::Stop() {
  // Clearing the flag first ends the pacer's sampling loop, which runs only while the flag is set,
  // so the streaming thread can leave next() and stop.
  setRunning(false);
  return CSource::Stop();
}

HRESULT CCursorpinFilter::GetPages(CAUUID* pages) {
  return platform::com::pageList(pages, {CLSID_CursorpinProp, CLSID_CursorpinExtProp, CLSID_CursorpinUserDataProp});
}
