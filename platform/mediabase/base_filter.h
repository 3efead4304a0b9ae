// The base of every filter: state (stopped, paused, running), the clock,
// graph membership, pin enumeration and graph events. A filter derives,
// gives the constructor its filter-state lock, and implements GetPinCount
// and GetPin.
//
// States (m_State): Stopped -> Pause -> Paused -> Run -> Running;
// Running -> Pause -> Paused; any -> Stop -> Stopped. Run from Stopped
// passes through Pause. Pause from Stopped activates every connected pin
// (Active), Stop deactivates them (Inactive), Run tells them the start time.
//
// Threading: state changes, SetSyncSource, JoinFilterGraph and pin
// connection come on the graph's thread and take m_pLock (the filter-state
// lock). m_State is atomic so streaming threads may read it without the
// lock. NotifyEvent may be called from any thread.
#pragma once

#include <atomic>
#include <string>

#include "crit_sec.h"
#include "graph_interfaces.h"
#include "unknown_base.h"

class CBasePin;

class CBaseFilter : public CUnknown, public IBaseFilter {
 public:
  // `lock` is the filter-state lock, owned by the derived filter.
  CBaseFilter(const char* name, IUnknown* outer, CCritSec* lock, REFCLSID clsid);
  CBaseFilter(const char* name, IUnknown* outer, CCritSec* lock, REFCLSID clsid, HRESULT* phr);
  ~CBaseFilter() override;

  DECLARE_IUNKNOWN
  // IBaseFilter, IMediaFilter, IPersist, IUnknown.
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // IPersist
  HRESULT GetClassID(CLSID* clsid) override;

  // IMediaFilter
  HRESULT Stop() override;
  HRESULT Pause() override;
  HRESULT Run(REFERENCE_TIME start) override;
  // The state at once (no transition takes time in the base).
  HRESULT GetState(DWORD msTimeout, FILTER_STATE* state) override;
  HRESULT SetSyncSource(IReferenceClock* clock) override;
  HRESULT GetSyncSource(IReferenceClock** clock) override;

  // IBaseFilter
  HRESULT EnumPins(IEnumPins** pins) override;
  // Compares `id` with each pin's QueryId.
  HRESULT FindPin(LPCWSTR id, IPin** pin) override;
  HRESULT QueryFilterInfo(FILTER_INFO* info) override;
  HRESULT JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override;

  // Required hooks: the number of pins, and pin n (null when none; the
  // filter owns its pins and deletes them).
  virtual int GetPinCount() = 0;
  virtual CBasePin* GetPin(int n) = 0;

  // Raises a graph event through the graph's IMediaEventSink. EC_COMPLETE
  // with param2 0 gets this filter as param2. E_NOTIMPL outside a graph.
  HRESULT NotifyEvent(LONG code, LONG_PTR param1, LONG_PTR param2);
  // Asks the graph to reconnect `pin` (the type is not passed on: the
  // graph's reconnect proposes none). E_NOINTERFACE outside a graph.
  HRESULT ReconnectPin(IPin* pin, const AM_MEDIA_TYPE* mt);
  // The current stream time: clock time minus the run start; VFW_E_NO_CLOCK.
  HRESULT StreamTime(REFERENCE_TIME* time);

  bool IsStopped() const { return m_State == State_Stopped; }
  bool IsActive() const { return m_State != State_Stopped; }
  // The filter's graph (no reference); null outside a graph.
  IFilterGraph* GetFilterGraph() const { return m_pGraph; }
  CCritSec* pStateLock() const { return m_pLock; }

 protected:
  std::atomic<FILTER_STATE> m_State{State_Stopped};
  IReferenceClock* m_pClock = nullptr;  // a reference; guarded by m_pLock
  REFERENCE_TIME m_tStart = 0;          // the last Run's start; guarded by m_pLock
  CLSID m_clsid;
  CCritSec* m_pLock;                    // the filter-state lock
  std::u16string m_pName;               // the name in the graph
  IFilterGraph* m_pGraph = nullptr;     // no reference (the graph holds the filter)
  std::atomic<IMediaEventSink*> m_pSink{nullptr};  // the graph's, no reference
};
