/*
 * Implements the receiving end of sample delivery. It hands out or accepts the connection's
 * allocator, checks each incoming sample and records its timing and flags, and tracks the flushing
 * and run-time-error state. GetAllocator creates a CMemAllocator only when no allocator has been
 * notified. NotifyAllocator replaces whatever is held, and BreakConnect or the destructor drops
 * it. Receive first asks CheckStreaming, which reads flags set by BeginFlush, EndFlush, Inactive
 * and Receive's own type check. ReceiveMultiple is just a loop over Receive.
 */
#include "base_input_pin.h"

#include "mem_allocator.h"

CBaseInputPin::CBaseInputPin(const char* objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* phr,
                             LPCWSTR pinName)
    : CBasePin(objectName, filter, lock, phr, pinName, PINDIR_INPUT) {}

CBaseInputPin::~CBaseInputPin() {
  if (m_pAllocator != nullptr) m_pAllocator->Release();
}

HRESULT CBaseInputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IMemInputPin) return GetInterface(static_cast<IMemInputPin*>(this), ppv);
  return CBasePin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CBaseInputPin::GetAllocator(IMemAllocator** allocator) {
  if (allocator == nullptr) return E_POINTER;
  CAutoLock lock(m_pLock);
  if (m_pAllocator == nullptr) {
    auto* own = new (std::nothrow) CMemAllocator("input pin allocator");
    if (own == nullptr) return E_OUTOFMEMORY;
    // The pin keeps this first reference in m_pAllocator, and the AddRef below is the caller's. A
    // freshly made allocator therefore leaves GetAllocator holding two references, one on each
    // side.
    own->NonDelegatingAddRef();
    m_pAllocator = own;
  }
  m_pAllocator->AddRef();
  *allocator = m_pAllocator;
  return S_OK;
}

HRESULT CBaseInputPin::NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) {
  if (allocator == nullptr) return E_POINTER;
  CAutoLock lock(m_pLock);
  // AddRef comes before releasing the old allocator. If the same allocator is notified twice, such
  // as the pin's own one from GetAllocator, its count never drops to zero during the swap.
  allocator->AddRef();
  if (m_pAllocator != nullptr) m_pAllocator->Release();
  m_pAllocator = allocator;
  // Any nonzero BOOL counts as read-only.
  m_bReadOnly = readOnly != FALSE;
  return S_OK;
}

HRESULT CBaseInputPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES*) { return E_NOTIMPL; }

HRESULT CBaseInputPin::CheckStreaming() {
  // The order of checks decides which code wins. A stopped pin that is also flushing reports
  // VFW_E_WRONG_STATE, and a flushing pin with a run-time error reports S_FALSE.
  if (IsStopped()) return VFW_E_WRONG_STATE;
  if (m_bFlushing) return S_FALSE;
  if (m_bRunTimeError) return VFW_E_RUNTIME_ERROR;
  return S_OK;
}

HRESULT CBaseInputPin::Receive(IMediaSample* sample) {
  if (sample == nullptr) return E_POINTER;
  const HRESULT hr = CheckStreaming();
  // Any result other than S_OK, including S_FALSE while flushing, returns before m_SampleProps is
  // touched. The recorded properties then still describe the previous accepted sample.
  if (hr != S_OK) return hr;
  AM_SAMPLE2_PROPERTIES& p = m_SampleProps;
  // Cleared each time so that flags from the previous sample do not carry over.
  p = AM_SAMPLE2_PROPERTIES{};
  const HRESULT timed = sample->GetTime(&p.tStart, &p.tStop);
  // S_OK marks both times valid and VFW_S_NO_STOP_TIME marks only the start. With any other result
  // neither flag is set, so tStart and tStop must not be read.
  if (timed == S_OK) p.dwSampleFlags |= AM_SAMPLE_TIMEVALID | AM_SAMPLE_STOPVALID;
  else if (timed == VFW_S_NO_STOP_TIME) p.dwSampleFlags |= AM_SAMPLE_TIMEVALID;
  if (sample->IsSyncPoint() == S_OK) p.dwSampleFlags |= AM_SAMPLE_SPLICEPOINT;
  if (sample->IsPreroll() == S_OK) p.dwSampleFlags |= AM_SAMPLE_PREROLL;
  if (sample->IsDiscontinuity() == S_OK) p.dwSampleFlags |= AM_SAMPLE_DATADISCONTINUITY;
  p.lActual = sample->GetActualDataLength();
  p.cbBuffer = sample->GetSize();
  sample->GetPointer(&p.pbBuffer);
  // A sample that changes the type must carry one the pin accepts.
  AM_MEDIA_TYPE* changed = nullptr;
  if (sample->GetMediaType(&changed) == S_OK && changed != nullptr) {
    const CMediaType type(*changed);
    // The type is copied into a CMediaType before the sample's copy is freed.
    DeleteMediaType(changed);
    if (CheckMediaType(&type) != S_OK) {
      // Setting this flag makes every later Receive fail with VFW_E_RUNTIME_ERROR through
      // CheckStreaming, until EndFlush or Inactive clears it.
      m_bRunTimeError = true;
      EndOfStream();
      m_pFilter->NotifyEvent(EC_ERRORABORT, VFW_E_TYPE_NOT_ACCEPTED, 0);
      return VFW_E_INVALIDMEDIATYPE;
    }
  }
  return S_OK;
}

HRESULT CBaseInputPin::ReceiveMultiple(IMediaSample** samples, LONG count, LONG* processed) {
  if (samples == nullptr || processed == nullptr) return E_POINTER;
  *processed = 0;
  HRESULT hr = S_OK;
  // The loop stops at the first result that is not S_OK, including S_FALSE, and *processed counts
  // only the samples before it. For example, with count 3 and the second sample flushed, the
  // result is processed 1 and S_FALSE. A count of zero or less returns S_OK with 0.
  while (*processed < count) {
    hr = Receive(samples[*processed]);
    if (hr != S_OK) break;
    ++*processed;
  }
  return hr;
}

HRESULT CBaseInputPin::ReceiveCanBlock() {
  int outputs = 0;
  // A filter with no output pins answers S_OK. Outputs that are unconnected or lack IMemInputPin
  // still add to the count but never produce S_OK, so two unconnected outputs give S_FALSE. The
  // first peer answering anything but S_FALSE, even an error, gives S_OK.
  for (int i = 0, n = m_pFilter->GetPinCount(); i < n; ++i) {
    CBasePin* pin = m_pFilter->GetPin(i);
    if (pin == nullptr || pin->Direction() != PINDIR_OUTPUT) continue;
    ++outputs;
    IPin* peer = pin->GetConnected();
    if (peer == nullptr) continue;
    IMemInputPin* input = nullptr;
    if (FAILED(peer->QueryInterface(IID_IMemInputPin, reinterpret_cast<void**>(&input)))) continue;
    const HRESULT hr = input->ReceiveCanBlock();
    input->Release();
    if (hr != S_FALSE) return S_OK;
  }
  return outputs == 0 ? S_OK : S_FALSE;
}

HRESULT CBaseInputPin::BeginFlush() {
  m_bFlushing = true;
  return S_OK;
}

HRESULT CBaseInputPin::EndFlush() {
  m_bFlushing = false;
  // Clearing the error here lets a pin that refused a type stream again after a flush.
  m_bRunTimeError = false;
  return S_OK;
}

HRESULT CBaseInputPin::Inactive() {
  m_bRunTimeError = false;
  m_bFlushing = false;
  // Both flags are cleared even when there is no allocator to decommit.
  if (m_pAllocator == nullptr) return VFW_E_NO_ALLOCATOR;
  return m_pAllocator->Decommit();
}

HRESULT CBaseInputPin::BreakConnect() {
  if (m_pAllocator != nullptr) {
    // Decommit's result is ignored, so BreakConnect always reports S_OK.
    m_pAllocator->Decommit();
    m_pAllocator->Release();
    m_pAllocator = nullptr;
  }
  return S_OK;
}

HRESULT CBaseInputPin::PassNotify(Quality q) {
  // The sink set with SetSink takes precedence. Otherwise the message goes to the peer, and the
  // result is VFW_E_NOT_FOUND when there is no peer or it lacks IQualityControl.
  if (m_pQSink != nullptr) return m_pQSink->Notify(static_cast<IBaseFilter*>(m_pFilter), q);
  IPin* peer = m_Connected;
  if (peer == nullptr) return VFW_E_NOT_FOUND;
  IQualityControl* qc = nullptr;
  if (FAILED(peer->QueryInterface(IID_IQualityControl, reinterpret_cast<void**>(&qc)))) return VFW_E_NOT_FOUND;
  const HRESULT hr = qc->Notify(static_cast<IBaseFilter*>(m_pFilter), q);
  qc->Release();
  return hr;
}
