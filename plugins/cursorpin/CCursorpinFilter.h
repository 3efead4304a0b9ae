// CCursorpinFilter: the pointer capture source filter. Its one output pin
// "Out" delivers the pointer stream: a delta whenever the pointer or the
// settings changed, and a full sample at least every 2000 ms.
//
// Threads: state changes on the graph's thread; IvzCursorpin and the property
// pages on any thread under the filter lock; the pin's streaming thread.
// Lock order: the pin lock, then the filter lock (CursorpinSampler).
#pragma once

#include "cursorpin_sampler.h"
#include "property_page.h"
#include "source.h"

class CCursorpinStream;

class CCursorpinFilter final : public CSource, public CursorpinSampler, public ISpecifyPropertyPages {
 public:
  // *phr is E_OUTOFMEMORY when the pin cannot be made.
  explicit CCursorpinFilter(HRESULT* phr);
  ~CCursorpinFilter() override;

  DECLARE_IUNKNOWN
  // IvzCursorpin, IPersistStream, ISpecifyPropertyPages, then the source filter's.
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  HRESULT GetClassID(CLSID* clsid) override { return CSource::GetClassID(clsid); }

  // Running is set before the base runs and cleared before it stops; a
  // graph paused after running stays running.
  HRESULT Run(REFERENCE_TIME start) override;
  HRESULT Stop() override;

  // The basic, extended and user data pages.
  HRESULT GetPages(CAUUID* pages) override;
};
