/*
 * Implements the common filter machinery. State changes walk the pins that the derived filter
 * exposes through GetPinCount and GetPin, and touch only connected pins. The class holds a
 * reference to the clock but none to the graph or the event sink. It enumerates and finds pins,
 * reports filter info, and forwards events to the graph. copyName fills fixed-size name buffers,
 * truncating where needed.
 */
#include "base_filter.h"

#include <vector>

#include "base_pin.h"
#include "enumerators.h"

using platform::mediabase::copyName;

CBaseFilter::CBaseFilter(const char* name, IUnknown*, CCritSec* lock, REFCLSID clsid)
    : CUnknown(name), m_clsid(clsid), m_pLock(lock) {}

CBaseFilter::CBaseFilter(const char* name, IUnknown* outer, CCritSec* lock, REFCLSID clsid, HRESULT* phr)
    : CBaseFilter(name, outer, lock, clsid) {
  (void)phr;
}

// Drops the reference that SetSyncSource took.
CBaseFilter::~CBaseFilter() {
  if (m_pClock != nullptr) m_pClock->Release();
}

// All four ids return the IBaseFilter pointer, since IMediaFilter and IPersist are among its
// bases.
HRESULT CBaseFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IUnknown || riid == IID_IBaseFilter || riid == IID_IMediaFilter || riid == IID_IPersist)
    return GetInterface(static_cast<IBaseFilter*>(this), ppv);
  return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CBaseFilter::GetClassID(CLSID* clsid) {
  if (clsid == nullptr) return E_POINTER;
  *clsid = m_clsid;
  return S_OK;
}

// Deactivates connected pins only when leaving Paused or Running. It keeps going past failures and
// returns the first one, and the state ends as Stopped even then.
HRESULT CBaseFilter::Stop() {
  CAutoLock lock(m_pLock);
  HRESULT result = S_OK;
  if (m_State != State_Stopped) {
    for (int i = 0, n = GetPinCount(); i < n; ++i) {
      CBasePin* pin = GetPin(i);
      if (pin == nullptr || !pin->IsConnected()) continue;
      const HRESULT hr = pin->Inactive();
      if (FAILED(hr) && SUCCEEDED(result)) result = hr;
    }
  }
  m_State = State_Stopped;
  return result;
}

// Only a start from Stopped activates pins; going from Running to Paused only changes the state.
// The first failing pin stops the loop and leaves the state as it was.
HRESULT CBaseFilter::Pause() {
  CAutoLock lock(m_pLock);
  if (m_State == State_Stopped) {
    for (int i = 0, n = GetPinCount(); i < n; ++i) {
      CBasePin* pin = GetPin(i);
      if (pin == nullptr || !pin->IsConnected()) continue;
      const HRESULT hr = pin->Active();
      if (FAILED(hr)) return hr;
    }
  }
  m_State = State_Paused;
  return S_OK;
}

HRESULT CBaseFilter::Run(REFERENCE_TIME start) {
  CAutoLock lock(m_pLock);
  // The start time is stored first, so that StreamTime measures from this Run even when the pins
  // below fail.
  m_tStart = start;
  if (m_State == State_Stopped) {
    const HRESULT hr = Pause();
    if (FAILED(hr)) return hr;
  }
  // When the filter is already running, only m_tStart changes; the pins are told the start time
  // once per transition.
  if (m_State != State_Running) {
    for (int i = 0, n = GetPinCount(); i < n; ++i) {
      CBasePin* pin = GetPin(i);
      if (pin == nullptr || !pin->IsConnected()) continue;
      const HRESULT hr = pin->Run(start);
      if (FAILED(hr)) return hr;
    }
  }
  m_State = State_Running;
  return S_OK;
}

HRESULT CBaseFilter::GetState(DWORD, FILTER_STATE* state) {
  // Reads the atomic state without the lock and ignores the timeout, since no transition takes
  // time here.
  if (state == nullptr) return E_POINTER;
  *state = m_State;
  return S_OK;
}

HRESULT CBaseFilter::SetSyncSource(IReferenceClock* clock) {
  CAutoLock lock(m_pLock);
  // AddRef comes before Release, so passing in the clock already held cannot free it in between.
  if (clock != nullptr) clock->AddRef();
  if (m_pClock != nullptr) m_pClock->Release();
  m_pClock = clock;
  return S_OK;
}

HRESULT CBaseFilter::GetSyncSource(IReferenceClock** clock) {
  if (clock == nullptr) return E_POINTER;
  CAutoLock lock(m_pLock);
  *clock = m_pClock;
  if (m_pClock != nullptr) m_pClock->AddRef();
  return S_OK;
}

HRESULT CBaseFilter::EnumPins(IEnumPins** pins) {
  if (pins == nullptr) return E_POINTER;
  *pins = nullptr;
  // The pins are copied into references under the lock and the enumerator is built outside it. The
  // enumerator therefore lists the pins as they were at this call.
  std::vector<platform::com::ComPtr<IPin>> list;
  {
    CAutoLock lock(m_pLock);
    for (int i = 0, n = GetPinCount(); i < n; ++i)
      if (CBasePin* pin = GetPin(i)) list.emplace_back(static_cast<IPin*>(pin));
  }
  auto* e = new (std::nothrow) platform::mediabase::CEnumPins(std::move(list));
  if (e == nullptr) return E_OUTOFMEMORY;
  return GetInterface(static_cast<IEnumPins*>(e), reinterpret_cast<void**>(pins));
}

HRESULT CBaseFilter::FindPin(LPCWSTR id, IPin** pin) {
  if (id == nullptr || pin == nullptr) return E_POINTER;
  *pin = nullptr;
  CAutoLock lock(m_pLock);
  const std::u16string wanted(id);
  for (int i = 0, n = GetPinCount(); i < n; ++i) {
    CBasePin* p = GetPin(i);
    // Compares the whole string exactly, so case matters; the caller receives a reference to the
    // pin.
    if (p != nullptr && p->Id() == wanted) return GetInterface(static_cast<IPin*>(p), reinterpret_cast<void**>(pin));
  }
  return VFW_E_NOT_FOUND;
}

HRESULT CBaseFilter::QueryFilterInfo(FILTER_INFO* info) {
  if (info == nullptr) return E_POINTER;
  CAutoLock lock(m_pLock);
  // Long names are cut to fit achName; the caller receives a reference to the graph.
  copyName(m_pName, info->achName, MAX_FILTER_NAME);
  info->pGraph = m_pGraph;
  if (m_pGraph != nullptr) m_pGraph->AddRef();
  return S_OK;
}

HRESULT CBaseFilter::JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) {
  CAutoLock lock(m_pLock);
  // Stores the graph without a reference; a null graph also clears the sink and, with a null name,
  // leaves the name empty.
  m_pGraph = graph;
  IMediaEventSink* sink = nullptr;
  // The sink lives as long as the graph, which outlives its membership.
  if (graph != nullptr && SUCCEEDED(graph->QueryInterface(IID_IMediaEventSink, reinterpret_cast<void**>(&sink))))
    sink->Release();
  m_pSink = sink;
  m_pName = name != nullptr ? std::u16string(name) : std::u16string();
  return S_OK;
}

HRESULT CBaseFilter::NotifyEvent(LONG code, LONG_PTR param1, LONG_PTR param2) {
  IMediaEventSink* sink = m_pSink;
  if (sink == nullptr) return E_NOTIMPL;
  // Fills an empty param2 of EC_COMPLETE with this filter, so the graph can tell which filter
  // finished.
  if (code == EC_COMPLETE && param2 == 0) param2 = reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(this));
  return sink->Notify(code, param1, param2);
}

HRESULT CBaseFilter::ReconnectPin(IPin* pin, const AM_MEDIA_TYPE*) {
  IFilterGraph* graph = m_pGraph;
  if (graph == nullptr) return E_NOINTERFACE;
  return graph->Reconnect(pin);
}

// Clock time minus the last Run's start: a clock at 5,000,000 with a start of 2,000,000 gives
// 3,000,000.
HRESULT CBaseFilter::StreamTime(REFERENCE_TIME* time) {
  if (time == nullptr) return E_POINTER;
  CAutoLock lock(m_pLock);
  if (m_pClock == nullptr) return VFW_E_NO_CLOCK;
  REFERENCE_TIME now = 0;
  const HRESULT hr = m_pClock->GetTime(&now);
  if (FAILED(hr)) return hr;
  *time = now - m_tStart;
  return S_OK;
}

namespace platform::mediabase {
// Copies at most capacity − 1 characters and always writes the terminator; "FriendlyName" (12
// characters) into 8 slots gives 7 characters plus 0.
void copyName(const std::u16string& name, WCHAR* target, std::size_t capacity) {
  const std::size_t n = std::min(name.size(), capacity - 1);
  name.copy(target, n);
  target[n] = 0;
}
}  // namespace platform::mediabase
