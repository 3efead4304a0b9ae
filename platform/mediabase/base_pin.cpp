/*
 * Implements the connection protocol shared by every pin, along with the IPin queries, type
 * enumeration, segment recording and quality forwarding. Connect gathers candidate types through
 * AgreeMediaType and TryMediaTypes. Each candidate goes through AttemptConnection, which calls the
 * peer's ReceiveConnection so the peer runs the same checks from its side. Reference counting is
 * delegated to the owning filter. m_Connected holds a reference only while connected, and every
 * failure or disconnect releases it and resets m_mt.
 */
#include "base_pin.h"

#include <vector>

#include "enumerators.h"
#include "runtime.h"

using platform::mediabase::copyName;

CBasePin::CBasePin(const char* objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* phr, LPCWSTR pinName,
                   PIN_DIRECTION dir)
    : CUnknown(objectName), m_pName(pinName != nullptr ? pinName : u""), m_dir(dir), m_pLock(lock), m_pFilter(filter) {
  (void)phr;
}

CBasePin::~CBasePin() {
  if (m_Connected != nullptr) m_Connected->Release();
}

HRESULT CBasePin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IUnknown || riid == IID_IPin) return GetInterface(static_cast<IPin*>(this), ppv);
  if (riid == IID_IQualityControl) return GetInterface(static_cast<IQualityControl*>(this), ppv);
  return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

// Pins have no lifetime of their own, so AddRef and Release change the filter's count and return
// the filter's result.
ULONG CBasePin::NonDelegatingAddRef() { return m_pFilter->AddRef(); }
ULONG CBasePin::NonDelegatingRelease() { return m_pFilter->Release(); }

HRESULT CBasePin::Connect(IPin* receivePin, const AM_MEDIA_TYPE* mt) {
  if (receivePin == nullptr) return E_POINTER;
  CAutoLock lock(m_pLock);
  if (m_Connected != nullptr) return VFW_E_ALREADY_CONNECTED;
  if (!IsStopped()) return VFW_E_NOT_STOPPED;
  // A null mt means any type. Otherwise a copy of the caller's type serves as the partial filter.
  const CMediaType partial = mt != nullptr ? CMediaType(*mt) : CMediaType();
  const CMediaType* wanted = mt != nullptr ? &partial : nullptr;
  return AgreeMediaType(receivePin, wanted);
}

HRESULT CBasePin::AgreeMediaType(IPin* receivePin, const CMediaType* mt) {
  // A fully specified type gets a single attempt with no enumeration.
  if (mt != nullptr && !mt->IsPartiallySpecified()) return AttemptConnection(receivePin, mt);
  HRESULT last = VFW_E_NO_ACCEPTABLE_TYPES;
  // The receiving pin's types first, then ours.
  for (int round = 0; round < 2; ++round) {
    IEnumMediaTypes* types = nullptr;
    const HRESULT hr = round == 0 ? receivePin->EnumMediaTypes(&types) : EnumMediaTypes(&types);
    if (FAILED(hr) || types == nullptr) continue;
    const HRESULT tried = TryMediaTypes(receivePin, mt, types);
    types->Release();
    if (SUCCEEDED(tried)) return S_OK;
    // A round that simply found nothing does not overwrite a more specific failure. For example,
    // if the peer's types were refused with VFW_E_TYPE_NOT_ACCEPTED and this pin proposes none,
    // that refusal is returned.
    if (tried != VFW_E_NO_ACCEPTABLE_TYPES) last = tried;
  }
  return last;
}

HRESULT CBasePin::TryMediaTypes(IPin* receivePin, const CMediaType* partial, IEnumMediaTypes* types) {
  HRESULT last = VFW_E_NO_ACCEPTABLE_TYPES;
  for (;;) {
    AM_MEDIA_TYPE* candidate = nullptr;
    ULONG fetched = 0;
    // Enumeration ends at the first Next that is not S_OK or fetches other than one type.
    if (types->Next(1, &candidate, &fetched) != S_OK || fetched != 1) break;
    const CMediaType type(*candidate);
    DeleteMediaType(candidate);
    // Types that do not fit the partial type are skipped without changing the result.
    if (partial != nullptr && !type.MatchesPartial(partial)) continue;
    const HRESULT hr = AttemptConnection(receivePin, &type);
    if (SUCCEEDED(hr)) return S_OK;
    last = hr;
  }
  return last;
}

HRESULT CBasePin::AttemptConnection(IPin* receivePin, const CMediaType* mt) {
  HRESULT hr = CheckConnect(receivePin);
  if (FAILED(hr)) {
    BreakConnect();
    return hr;
  }
  hr = CheckMediaType(mt);
  if (hr != S_OK) {
    BreakConnect();
    // Success codes other than S_OK, such as S_FALSE, count as a refusal and become
    // VFW_E_TYPE_NOT_ACCEPTED.
    return SUCCEEDED(hr) ? VFW_E_TYPE_NOT_ACCEPTED : hr;
  }
  // The peer is stored before SetMediaType and CompleteConnect, so those hooks can already see the
  // peer.
  m_Connected = receivePin;
  m_Connected->AddRef();
  hr = SetMediaType(mt);
  if (SUCCEEDED(hr)) {
    hr = receivePin->ReceiveConnection(static_cast<IPin*>(this), mt);
    if (SUCCEEDED(hr)) {
      hr = CompleteConnect(receivePin);
      if (SUCCEEDED(hr)) return S_OK;
      // The peer has already accepted the connection, so its end is broken before this end
      // unwinds.
      receivePin->Disconnect();
    }
  }
  // Unwinding reverses the steps: it drops the peer reference, resets the type, and then lets the
  // derived pin release what CheckConnect or CompleteConnect acquired.
  m_Connected->Release();
  m_Connected = nullptr;
  m_mt.InitMediaType();
  BreakConnect();
  return hr;
}

HRESULT CBasePin::ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* mt) {
  if (connector == nullptr || mt == nullptr) return E_POINTER;
  CAutoLock lock(m_pLock);
  if (m_Connected != nullptr) return VFW_E_ALREADY_CONNECTED;
  if (!IsStopped()) return VFW_E_NOT_STOPPED;
  // The receiving side repeats the checks from its own direction. Its failures are unwound the
  // same way as in AttemptConnection.
  HRESULT hr = CheckConnect(connector);
  if (FAILED(hr)) {
    BreakConnect();
    return hr;
  }
  const CMediaType type(*mt);
  hr = CheckMediaType(&type);
  if (hr != S_OK) {
    BreakConnect();
    return SUCCEEDED(hr) ? VFW_E_TYPE_NOT_ACCEPTED : hr;
  }
  m_Connected = connector;
  m_Connected->AddRef();
  hr = SetMediaType(&type);
  if (SUCCEEDED(hr)) {
    hr = CompleteConnect(connector);
    if (SUCCEEDED(hr)) return S_OK;
  }
  m_Connected->Release();
  m_Connected = nullptr;
  m_mt.InitMediaType();
  BreakConnect();
  return hr;
}

HRESULT CBasePin::Disconnect() {
  CAutoLock lock(m_pLock);
  // Only this end is broken, and only while the filter is stopped.
  if (!IsStopped()) return VFW_E_NOT_STOPPED;
  return DisconnectInternal();
}

HRESULT CBasePin::DisconnectInternal() {
  if (m_Connected == nullptr) return S_FALSE;
  const HRESULT hr = BreakConnect();
  // If BreakConnect fails, the connection and its type are kept.
  if (FAILED(hr)) return hr;
  m_Connected->Release();
  m_Connected = nullptr;
  m_mt.InitMediaType();
  return S_OK;
}

HRESULT CBasePin::ConnectedTo(IPin** pin) {
  if (pin == nullptr) return E_POINTER;
  CAutoLock lock(m_pLock);
  *pin = m_Connected;
  if (m_Connected == nullptr) return VFW_E_NOT_CONNECTED;
  m_Connected->AddRef();
  return S_OK;
}

HRESULT CBasePin::ConnectionMediaType(AM_MEDIA_TYPE* mt) {
  if (mt == nullptr) return E_POINTER;
  CAutoLock lock(m_pLock);
  if (m_Connected == nullptr) {
    *mt = CMediaType();  // an empty type without format block
    return VFW_E_NOT_CONNECTED;
  }
  return CopyMediaType(mt, &m_mt);
}

HRESULT CBasePin::QueryPinInfo(PIN_INFO* info) {
  if (info == nullptr) return E_POINTER;
  info->pFilter = static_cast<IBaseFilter*>(m_pFilter);
  // The caller receives its own reference to the filter.
  info->pFilter->AddRef();
  info->dir = m_dir;
  copyName(m_pName, info->achName, MAX_PIN_NAME);
  return S_OK;
}

HRESULT CBasePin::QueryDirection(PIN_DIRECTION* dir) {
  if (dir == nullptr) return E_POINTER;
  *dir = m_dir;
  return S_OK;
}

HRESULT CBasePin::QueryId(LPWSTR* id) {
  if (id == nullptr) return E_POINTER;
  const std::u16string text = Id();
  *id = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(WCHAR)));
  if (*id == nullptr) return E_OUTOFMEMORY;
  copyName(text, *id, text.size() + 1);
  return S_OK;
}

HRESULT CBasePin::QueryAccept(const AM_MEDIA_TYPE* mt) {
  if (mt == nullptr) return E_POINTER;
  const CMediaType type(*mt);
  const HRESULT hr = CheckMediaType(&type);
  // Every result other than S_OK, errors included, is reported as S_FALSE.
  return hr == S_OK ? S_OK : S_FALSE;
}

HRESULT CBasePin::EnumMediaTypes(IEnumMediaTypes** types) {
  if (types == nullptr) return E_POINTER;
  *types = nullptr;
  std::vector<CMediaType> list;
  {
    // The lock is held only while types are collected. The enumerator gets a snapshot and does not
    // call GetMediaType again.
    CAutoLock lock(m_pLock);
    // A pin offers at most this many types; a hook that never ends is cut.
    constexpr int kMaxTypes = 1024;
    for (int i = 0; i < kMaxTypes; ++i) {
      CMediaType mt;
      // Collection stops at VFW_S_NO_MORE_ITEMS or any other result that is not S_OK. With the
      // default hook the list is empty.
      if (GetMediaType(i, &mt) != S_OK) break;
      list.push_back(std::move(mt));
    }
  }
  auto* e = new (std::nothrow) platform::mediabase::CEnumMediaTypes(std::move(list));
  if (e == nullptr) return E_OUTOFMEMORY;
  return GetInterface(static_cast<IEnumMediaTypes*>(e), reinterpret_cast<void**>(types));
}

HRESULT CBasePin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  m_tStart = start;
  m_tStop = stop;
  m_dRate = rate;
  return S_OK;
}

HRESULT CBasePin::Notify(IBaseFilter* self, Quality q) {
  if (m_pQSink == nullptr) return E_NOTIMPL;
  return m_pQSink->Notify(self, q);
}

HRESULT CBasePin::SetSink(IQualityControl* sink) {
  // No reference is taken, so the caller must keep the sink alive while it is set.
  m_pQSink = sink;
  return S_OK;
}

HRESULT CBasePin::GetMediaType(int, CMediaType*) { return E_UNEXPECTED; }

HRESULT CBasePin::SetMediaType(const CMediaType* mt) { return m_mt.Set(*mt); }

HRESULT CBasePin::CheckConnect(IPin* pin) {
  PIN_DIRECTION dir;
  const HRESULT hr = pin->QueryDirection(&dir);
  if (FAILED(hr)) return hr;
  // A pin of the same direction is refused, for example an output connecting to an output.
  return dir == m_dir ? VFW_E_INVALID_DIRECTION : S_OK;
}

HRESULT CBasePin::CompleteConnect(IPin*) { return S_OK; }

HRESULT CBasePin::BreakConnect() { return S_OK; }
