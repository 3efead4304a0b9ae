// A source filter: its pins are CSourceStreams, each with its own
// streaming thread. A stream adds itself to its filter when constructed;
// the filter deletes its streams when destroyed.
//
// Threading: m_cStateLock is the filter-state lock; the streams' threads
// take it only through the pins' own calls.
#pragma once

#include <vector>

#include "base_filter.h"

class CSourceStream;

class CSource : public CBaseFilter {
 public:
  CSource(const char* name, IUnknown* outer, REFCLSID clsid, HRESULT* phr = nullptr);
  CSource(const char* name, IUnknown* outer, REFCLSID clsid, CCritSec* lock, HRESULT* phr = nullptr);
  ~CSource() override;

  int GetPinCount() override;
  CBasePin* GetPin(int n) override;

  // Called by the streams' constructor and destructor.
  HRESULT AddPin(CSourceStream* stream);
  HRESULT RemovePin(CSourceStream* stream);

  CCritSec* pStateLock() { return m_pLock; }

 protected:
  CCritSec m_cStateLock;                 // the filter-state lock unless one was given
  std::vector<CSourceStream*> m_paStreams;  // owned; guarded by m_pLock
};
