/*
 * Base pins and filter for a transform with one input and one output. The pins forward connection,
 * type and streaming calls to the filter's hooks alongside their own base handling. The filter
 * makes both pins on the first GetPin and owns them. Samples flow from the input pin's Receive,
 * under m_csReceive, into the filter's Receive, which takes an output buffer with
 * InitializeOutputSample, calls Transform, and delivers the buffer or notes a skip through
 * DeliverTransformed. Pause and Stop, under m_csFilter, start and stop streaming, while flushing
 * and end of stream are passed downstream through the output pin.
 */
#include "transform_filter.h"

#include "pos_pass_thru.h"

// ---- input pin

CTransformInputPin::CTransformInputPin(const char* objectName, CTransformFilter* filter, HRESULT* phr,
                                       LPCWSTR pinName)
    : CBaseInputPin(objectName, filter, filter->pStateLock(), phr, pinName), m_pTransformFilter(filter) {}

// The filter's hook may refuse the peer before the base pin's own checks run.
HRESULT CTransformInputPin::CheckConnect(IPin* pin) {
  const HRESULT hr = m_pTransformFilter->CheckConnect(PINDIR_INPUT, pin);
  if (FAILED(hr)) return hr;
  return CBaseInputPin::CheckConnect(pin);
}

HRESULT CTransformInputPin::BreakConnect() {
  m_pTransformFilter->BreakConnect(PINDIR_INPUT);
  return CBaseInputPin::BreakConnect();
}

HRESULT CTransformInputPin::CompleteConnect(IPin* receivePin) {
  const HRESULT hr = m_pTransformFilter->CompleteConnect(PINDIR_INPUT, receivePin);
  if (FAILED(hr)) return hr;
  return CBaseInputPin::CompleteConnect(receivePin);
}

// S_FALSE, or any other answer from CheckInputType that is not S_OK, is returned as it is.
HRESULT CTransformInputPin::CheckMediaType(const CMediaType* mt) {
  HRESULT hr = m_pTransformFilter->CheckInputType(mt);
  if (hr != S_OK) return hr;
  // With the output connected, the new input must still fit its type.
  CTransformOutputPin* output = m_pTransformFilter->OutputPin();
  if (output != nullptr && output->IsConnected()) {
    hr = m_pTransformFilter->CheckTransform(mt, &output->CurrentMediaType());
  }
  return hr;
}

HRESULT CTransformInputPin::SetMediaType(const CMediaType* mt) {
  const HRESULT hr = CBaseInputPin::SetMediaType(mt);
  if (FAILED(hr)) return hr;
  return m_pTransformFilter->SetMediaType(PINDIR_INPUT, mt);
}

HRESULT CTransformInputPin::CheckStreaming() {
  CTransformOutputPin* output = m_pTransformFilter->OutputPin();
  if (output == nullptr || !output->IsConnected()) return VFW_E_NOT_CONNECTED;
  return CBaseInputPin::CheckStreaming();
}

// The receive lock serialises this call with EndOfStream and with Stop, which takes that lock only
// after decommitting. If the base pin's checks answer anything but S_OK, that answer is returned
// without calling the filter.
HRESULT CTransformInputPin::Receive(IMediaSample* sample) {
  CAutoLock lock(&m_pTransformFilter->m_csReceive);
  const HRESULT hr = CBaseInputPin::Receive(sample);
  if (hr != S_OK) return hr;
  return m_pTransformFilter->Receive(sample);
}

HRESULT CTransformInputPin::EndOfStream() {
  CAutoLock lock(&m_pTransformFilter->m_csReceive);
  // CheckStreaming also refuses when the output is unconnected, so end of stream only goes out
  // through a connected output.
  const HRESULT hr = CheckStreaming();
  if (hr != S_OK) return hr;
  return m_pTransformFilter->EndOfStream();
}

// On BeginFlush the pin enters flushing before the flush goes downstream. On EndFlush, downstream
// ends flushing before this pin does. So this pin refuses samples for the whole time downstream is
// flushing.
HRESULT CTransformInputPin::BeginFlush() {
  CAutoLock lock(m_pLock);
  CTransformOutputPin* output = m_pTransformFilter->OutputPin();
  if (!IsConnected() || output == nullptr || !output->IsConnected()) return VFW_E_NOT_CONNECTED;
  const HRESULT hr = CBaseInputPin::BeginFlush();
  if (FAILED(hr)) return hr;
  return m_pTransformFilter->BeginFlush();
}

HRESULT CTransformInputPin::EndFlush() {
  CAutoLock lock(m_pLock);
  CTransformOutputPin* output = m_pTransformFilter->OutputPin();
  if (!IsConnected() || output == nullptr || !output->IsConnected()) return VFW_E_NOT_CONNECTED;
  const HRESULT hr = m_pTransformFilter->EndFlush();
  if (FAILED(hr)) return hr;
  return CBaseInputPin::EndFlush();
}

// The base pin records the segment, but its result is ignored; the filter's answer is returned.
HRESULT CTransformInputPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  CBasePin::NewSegment(start, stop, rate);
  return m_pTransformFilter->NewSegment(start, stop, rate);
}

// ---- output pin

CTransformOutputPin::CTransformOutputPin(const char* objectName, CTransformFilter* filter, HRESULT* phr,
                                         LPCWSTR pinName)
    : CBaseOutputPin(objectName, filter, filter->pStateLock(), phr, pinName), m_pTransformFilter(filter) {}

CTransformOutputPin::~CTransformOutputPin() = default;

HRESULT CTransformOutputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IMediaSeeking || riid == IID_IMediaPosition) {
    if (ppv == nullptr) return E_POINTER;
    CAutoLock lock(m_pLock);
    // The pass-through is made on the first query, under the pin lock, linking this pin to the
    // input pin. On failure the pointer is cleared, so a later query tries again.
    if (m_pPosition == nullptr) {
      HRESULT hr = S_OK;
      m_pPosition.reset(new (std::nothrow) CPosPassThru("transform position", static_cast<IPin*>(this), &hr,
                                                        static_cast<IPin*>(m_pTransformFilter->InputPin())));
      if (m_pPosition == nullptr) return E_OUTOFMEMORY;
      if (FAILED(hr)) {
        m_pPosition.reset();
        return hr;
      }
    }
    return m_pPosition->NonDelegatingQueryInterface(riid, ppv);
  }
  return CBaseOutputPin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CTransformOutputPin::CheckConnect(IPin* pin) {
  CTransformInputPin* input = m_pTransformFilter->InputPin();
  // Before the input connects there is no input type to transform from, so the output is refused.
  if (input == nullptr || !input->IsConnected()) return E_UNEXPECTED;
  const HRESULT hr = m_pTransformFilter->CheckConnect(PINDIR_OUTPUT, pin);
  if (FAILED(hr)) return hr;
  return CBaseOutputPin::CheckConnect(pin);
}

HRESULT CTransformOutputPin::BreakConnect() {
  m_pTransformFilter->BreakConnect(PINDIR_OUTPUT);
  return CBaseOutputPin::BreakConnect();
}

HRESULT CTransformOutputPin::CompleteConnect(IPin* receivePin) {
  const HRESULT hr = m_pTransformFilter->CompleteConnect(PINDIR_OUTPUT, receivePin);
  if (FAILED(hr)) return hr;
  return CBaseOutputPin::CompleteConnect(receivePin);
}

HRESULT CTransformOutputPin::CheckMediaType(const CMediaType* mt) {
  CTransformInputPin* input = m_pTransformFilter->InputPin();
  if (input == nullptr || !input->IsConnected()) return E_INVALIDARG;
  return m_pTransformFilter->CheckTransform(&input->CurrentMediaType(), mt);
}

HRESULT CTransformOutputPin::SetMediaType(const CMediaType* mt) {
  const HRESULT hr = CBaseOutputPin::SetMediaType(mt);
  if (FAILED(hr)) return hr;
  return m_pTransformFilter->SetMediaType(PINDIR_OUTPUT, mt);
}

HRESULT CTransformOutputPin::GetMediaType(int position, CMediaType* mt) {
  CTransformInputPin* input = m_pTransformFilter->InputPin();
  // Before the input is connected the type list is empty.
  if (input == nullptr || !input->IsConnected()) return VFW_S_NO_MORE_ITEMS;
  return m_pTransformFilter->GetMediaType(position, mt);
}

HRESULT CTransformOutputPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  return m_pTransformFilter->DecideBufferSize(allocator, request);
}

HRESULT CTransformOutputPin::Notify(IBaseFilter*, Quality q) {
  const HRESULT hr = m_pTransformFilter->AlterQuality(q);
  // The filter handles quality first; only an S_FALSE answer passes the message to the input pin
  // to go upstream.
  if (hr != S_FALSE) return hr;
  CTransformInputPin* input = m_pTransformFilter->InputPin();
  return input == nullptr ? VFW_E_NOT_FOUND : input->PassNotify(q);
}

// ---- filter

CTransformFilterBase::CTransformFilterBase(const char* name, IUnknown* outer, REFCLSID clsid)
    : CBaseFilter(name, outer, &m_csFilter, clsid) {}

HRESULT CTransformFilterBase::Pause() {
  CAutoLock lock(&m_csFilter);
  HRESULT hr = S_OK;
  // If already paused, the call returns at once and the skip and quality flags are kept; every
  // other path clears them.
  if (m_State == State_Paused) return S_OK;
  CBaseOutputPin* output = TransformOutput();
  if (!InputConnected()) {
    // Nothing will come: tell downstream at once.
    if (output != nullptr && output->IsConnected() && !m_bEOSDelivered) {
      output->DeliverEndOfStream();
      m_bEOSDelivered = true;
    }
    m_State = State_Paused;
  } else if (output == nullptr || !output->IsConnected()) {
    m_State = State_Paused;
  } else {
    // StartStreaming runs only on a pause from stopped, never from running. If it fails, the base
    // Pause is skipped and the state is left unchanged.
    if (m_State == State_Stopped) {
      CAutoLock receive(&m_csReceive);
      hr = StartStreaming();
    }
    if (SUCCEEDED(hr)) hr = CBaseFilter::Pause();
  }
  m_bSampleSkipped = false;
  m_bQualityChanged = false;
  return hr;
}

CTransformFilter::CTransformFilter(const char* name, IUnknown* outer, REFCLSID clsid)
    : CTransformFilterBase(name, outer, clsid) {}

// Both pins are owned by the filter and deleted with it.
CTransformFilter::~CTransformFilter() {
  delete m_pInput;
  delete m_pOutput;
}

HRESULT CTransformFilter::CreatePins() {
  HRESULT hr = S_OK;
  m_pInput = new (std::nothrow) CTransformInputPin("Transform input pin", this, &hr, u"XForm In");
  if (m_pInput == nullptr) return E_OUTOFMEMORY;
  if (FAILED(hr)) {
    delete m_pInput;
    m_pInput = nullptr;
    return hr;
  }
  m_pOutput = new (std::nothrow) CTransformOutputPin("Transform output pin", this, &hr, u"XForm Out");
  // If the output cannot be made, the input is deleted too, so both pointers stay null and the
  // next GetPin tries again. A constructor failure returns its hr; only a failed allocation while
  // hr is still a success gives E_OUTOFMEMORY.
  if (m_pOutput == nullptr || FAILED(hr)) {
    delete m_pOutput;
    m_pOutput = nullptr;
    delete m_pInput;
    m_pInput = nullptr;
    return m_pOutput == nullptr && SUCCEEDED(hr) ? E_OUTOFMEMORY : hr;
  }
  return S_OK;
}

CBasePin* CTransformFilter::GetPin(int n) {
  CAutoLock lock(&m_csFilter);
  // Pins are made on the first call. Any index other than 0 or 1, or a failed CreatePins, yields
  // null.
  if (m_pInput == nullptr && FAILED(CreatePins())) return nullptr;
  if (n == 0) return m_pInput;
  if (n == 1) return m_pOutput;
  return nullptr;
}

HRESULT CTransformFilter::FindPin(LPCWSTR id, IPin** pin) {
  if (id == nullptr || pin == nullptr) return E_POINTER;
  *pin = nullptr;
  const std::u16string wanted(id);
  CBasePin* found = nullptr;
  if (wanted == u"In") found = GetPin(0);
  else if (wanted == u"Out") found = GetPin(1);
  else return CBaseFilter::FindPin(id, pin);
  // A null pin here means CreatePins failed.
  if (found == nullptr) return E_OUTOFMEMORY;
  return GetInterface(static_cast<IPin*>(found), reinterpret_cast<void**>(pin));
}

HRESULT CTransformFilter::Stop() {
  CAutoLock lock(&m_csFilter);
  if (m_State == State_Stopped) return S_OK;
  // With either pin unconnected, no streaming was started, so only the state and the end-of-stream
  // flag are reset. Clearing that flag lets the next Pause send end of stream again.
  if (m_pInput == nullptr || !m_pInput->IsConnected() || m_pOutput == nullptr || !m_pOutput->IsConnected()) {
    m_State = State_Stopped;
    m_bEOSDelivered = false;
    return S_OK;
  }
  // Decommit both sides first: a Receive waiting for an output buffer, or an
  // upstream thread waiting for one of ours, wakes and returns.
  m_pInput->Inactive();
  m_pOutput->Inactive();
  CAutoLock receive(&m_csReceive);
  const HRESULT hr = StopStreaming();
  // If StopStreaming fails, the state stays as it was even though both pins are already inactive.
  if (SUCCEEDED(hr)) {
    m_State = State_Stopped;
    m_bEOSDelivered = false;
  }
  return hr;
}

HRESULT CTransformFilter::Transform(IMediaSample*, IMediaSample*) { return E_UNEXPECTED; }

HRESULT CTransformFilter::InitializeOutputSample(IMediaSample* in, IMediaSample** out) {
  *out = nullptr;
  // After a skipped frame, the buffer request says so and the new sample is marked discontinuous.
  const DWORD flags = m_bSampleSkipped ? AM_GBF_PREVFRAMESKIPPED : 0;
  IMediaSample* sample = nullptr;
  const HRESULT hr = m_pOutput->GetDeliveryBuffer(&sample, nullptr, nullptr, flags);
  if (FAILED(hr)) return hr;
  REFERENCE_TIME start = 0, stop = 0;
  // Times are copied as far as the input has them: both when GetTime answers S_OK, only the start
  // on VFW_S_NO_STOP_TIME, and none otherwise.
  const HRESULT timeResult = in->GetTime(&start, &stop);
  if (timeResult == S_OK) sample->SetTime(&start, &stop);
  else if (timeResult == VFW_S_NO_STOP_TIME) sample->SetTime(&start, nullptr);
  LONGLONG mediaStart = 0, mediaStop = 0;
  if (in->GetMediaTime(&mediaStart, &mediaStop) == S_OK) sample->SetMediaTime(&mediaStart, &mediaStop);
  sample->SetSyncPoint(in->IsSyncPoint() == S_OK);
  sample->SetPreroll(in->IsPreroll() == S_OK);
  sample->SetDiscontinuity(m_bSampleSkipped || in->IsDiscontinuity() == S_OK);
  *out = sample;
  return S_OK;
}

HRESULT CTransformFilter::Receive(IMediaSample* sample) {
  IMediaSample* out = nullptr;
  const HRESULT hr = InitializeOutputSample(sample, &out);
  if (FAILED(hr)) return hr;
  const HRESULT result = DeliverTransformed(out, Transform(sample, out));
  // The reference from InitializeOutputSample is released after delivery, whether or not Transform
  // succeeded.
  out->Release();
  return result;
}

HRESULT CTransformFilter::DeliverTransformed(IMediaSample* out, HRESULT transformed) {
  if (FAILED(transformed)) return transformed;
  if (transformed == S_OK) {
    m_bSampleSkipped = false;
    return m_pOutput->Deliver(out);
  }
  // S_FALSE: the frame is skipped; the next output is marked discontinuous.
  m_bSampleSkipped = true;
  // EC_QUALITY_CHANGE is sent only on the first skip after a Pause, because only Pause clears the
  // flag again.
  if (!m_bQualityChanged) {
    m_bQualityChanged = true;
    NotifyEvent(EC_QUALITY_CHANGE, 0, 0);
  }
  return S_OK;
}

HRESULT CTransformFilter::EndOfStream() {
  // These pass-throughs answer VFW_E_NOT_CONNECTED while the output pin has not been made;
  // otherwise they return the output pin's answer.
  return m_pOutput == nullptr ? VFW_E_NOT_CONNECTED : m_pOutput->DeliverEndOfStream();
}

HRESULT CTransformFilter::BeginFlush() {
  return m_pOutput == nullptr ? VFW_E_NOT_CONNECTED : m_pOutput->DeliverBeginFlush();
}

HRESULT CTransformFilter::EndFlush() {
  return m_pOutput == nullptr ? VFW_E_NOT_CONNECTED : m_pOutput->DeliverEndFlush();
}

HRESULT CTransformFilter::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  return m_pOutput == nullptr ? VFW_E_NOT_CONNECTED : m_pOutput->DeliverNewSegment(start, stop, rate);
}
