/*
 * Implements the renderer's input pin, which forwards type checks, connection, samples, end of
 * stream and flushes to the filter, and the filter's state machine. Receive blocks inside
 * waitForRenderTime on _waitCv under _waitMutex. Stop, Pause, Run, BeginFlush, EndOfStream and
 * Receive change the shared flags (_running, _abort, _eos, _haveSample, _eosDelivered) under that
 * mutex and notify it, so the streaming thread and the graph thread always see one consistent
 * state. Stop raises _abort before taking m_RendererLock, and Receive checks _abort again under
 * that lock, so no render starts once Stop has passed it.
 */
#include "base_renderer.h"

#include <chrono>
#include <cstdint>

#include "pos_pass_thru.h"

namespace {
// Saturation bounds for the due time when run start plus sample start overflows.
constexpr REFERENCE_TIME kMaxTime = INT64_MAX;
constexpr REFERENCE_TIME kMinTime = INT64_MIN;
// The longest single wait for a render time (1 s); the clock is read again after it.
constexpr REFERENCE_TIME kMaxWaitSlice = 10'000'000;
}  // namespace

// ---- pin

CRendererInputPin::CRendererInputPin(CBaseRenderer* renderer, HRESULT* phr, LPCWSTR pinName)
    : CBaseInputPin("Renderer input pin", renderer, renderer->pStateLock(), phr, pinName), m_pRenderer(renderer) {}

HRESULT CRendererInputPin::CheckMediaType(const CMediaType* mt) { return m_pRenderer->CheckMediaType(mt); }

HRESULT CRendererInputPin::SetMediaType(const CMediaType* mt) {
  const HRESULT hr = CBaseInputPin::SetMediaType(mt);
  if (FAILED(hr)) return hr;
  return m_pRenderer->SetMediaType(mt);
}

// The renderer's hook runs first, so its failure refuses the connection before the base pin
// completes it.
HRESULT CRendererInputPin::CompleteConnect(IPin* receivePin) {
  const HRESULT hr = m_pRenderer->CompleteConnect(receivePin);
  if (FAILED(hr)) return hr;
  return CBaseInputPin::CompleteConnect(receivePin);
}

// The renderer's BreakConnect result is ignored; the base pin's result is returned.
HRESULT CRendererInputPin::BreakConnect() {
  m_pRenderer->BreakConnect();
  return CBaseInputPin::BreakConnect();
}

// Only an S_OK from the base pin passes the sample on; any other code, including other success
// codes, is returned as it is.
HRESULT CRendererInputPin::Receive(IMediaSample* sample) {
  const HRESULT hr = CBaseInputPin::Receive(sample);
  if (hr != S_OK) return hr;
  return m_pRenderer->Receive(sample);
}

HRESULT CRendererInputPin::EndOfStream() {
  const HRESULT hr = CheckStreaming();
  if (hr != S_OK) return hr;
  return m_pRenderer->EndOfStream();
}

// The base pin flushes first; the renderer then raises _abort, which wakes a waiting Receive so it
// drops its sample.
HRESULT CRendererInputPin::BeginFlush() {
  CAutoLock lock(m_pLock);
  CBaseInputPin::BeginFlush();
  return m_pRenderer->BeginFlush();
}

HRESULT CRendererInputPin::EndFlush() {
  CAutoLock lock(m_pLock);
  const HRESULT hr = m_pRenderer->EndFlush();
  if (FAILED(hr)) return hr;
  return CBaseInputPin::EndFlush();
}

HRESULT CRendererInputPin::Active() { return S_OK; }

HRESULT CRendererInputPin::Inactive() { return CBaseInputPin::Inactive(); }

// ---- filter

CBaseRenderer::CBaseRenderer(REFCLSID clsid, const char* name, IUnknown* outer, HRESULT* phr, LPCWSTR pinName)
    : CBaseFilter(name, outer, &m_InterfaceLock, clsid) {
  // hr collects the pin constructor's result; *phr is written only on failure, so a caller's
  // earlier failure is kept.
  HRESULT hr = S_OK;
  m_pInputPin = new (std::nothrow) CRendererInputPin(this, &hr, pinName);
  if (phr != nullptr) {
    if (m_pInputPin == nullptr) *phr = E_OUTOFMEMORY;
    else if (FAILED(hr)) *phr = hr;
  }
}

// _position is cleared before the pass-through is freed, so the streaming thread never reads a
// freed pointer.
CBaseRenderer::~CBaseRenderer() {
  _position = nullptr;
  m_pPosition.reset();
  delete m_pInputPin;
  if (_clock != nullptr) _clock->Release();
}

HRESULT CBaseRenderer::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IMediaSeeking || riid == IID_IMediaPosition) {
    if (ppv == nullptr) return E_POINTER;
    CRendererPosPassThru* position = GetPosition();
    if (position == nullptr) return E_OUTOFMEMORY;
    return position->NonDelegatingQueryInterface(riid, ppv);
  }
  return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

// Made once under m_InterfaceLock. If its constructor reports failure it is discarded and null is
// returned, and the next call tries again. _position is published only after the object is
// complete.
CRendererPosPassThru* CBaseRenderer::GetPosition() {
  CAutoLock lock(&m_InterfaceLock);
  if (m_pPosition == nullptr && m_pInputPin != nullptr) {
    HRESULT hr = S_OK;
    m_pPosition.reset(new (std::nothrow) CRendererPosPassThru("renderer position", static_cast<IBaseFilter*>(this),
                                                               &hr, static_cast<IPin*>(m_pInputPin)));
    if (m_pPosition != nullptr && FAILED(hr)) m_pPosition.reset();
    _position = m_pPosition.get();
  }
  return m_pPosition.get();
}

CBasePin* CBaseRenderer::GetPin(int n) { return n == 0 ? m_pInputPin : nullptr; }

// The new clock is AddRef'd before the old one is released, so passing the same clock twice never
// drops it to zero. _clock is set under _waitMutex because waitForRenderTime reads it there.
HRESULT CBaseRenderer::SetSyncSource(IReferenceClock* clock) {
  CAutoLock lock(&m_InterfaceLock);
  const HRESULT hr = CBaseFilter::SetSyncSource(clock);
  std::lock_guard wait(_waitMutex);
  if (clock != nullptr) clock->AddRef();
  if (_clock != nullptr) _clock->Release();
  _clock = clock;
  return hr;
}

HRESULT CBaseRenderer::Stop() {
  {
    // Wake a waiting Receive first; it drops its sample.
    std::lock_guard wait(_waitMutex);
    _abort = true;
    _running = false;
    _waitCv.notify_all();
  }
  {
    // A render in progress ends before Stop goes on (it may take the state lock).
    CAutoLock render(&m_RendererLock);
  }
  CAutoLock lock(&m_InterfaceLock);
  // Already stopped: _abort stays raised and nothing else changes.
  if (m_State == State_Stopped) return S_OK;
  const HRESULT hr = CBaseFilter::Stop();
  {
    std::lock_guard wait(_waitMutex);
    _eos = false;
    _eosDelivered = false;
  }
  if (m_pPosition != nullptr) m_pPosition->ResetMediaTime();
  const HRESULT streaming = OnStopStreaming();
  // A failure from the base Stop wins; otherwise OnStopStreaming's result is returned.
  return FAILED(hr) ? hr : streaming;
}

HRESULT CBaseRenderer::Pause() {
  CAutoLock lock(&m_InterfaceLock);
  // Leaving stopped clears _abort so Receive may wait again. If OnStartStreaming fails, the base
  // Pause is not called and the filter stays stopped.
  if (m_State == State_Stopped) {
    {
      std::lock_guard wait(_waitMutex);
      _abort = false;
      _eos = false;
      _eosDelivered = false;
      _haveSample = false;
    }
    const HRESULT hr = OnStartStreaming();
    if (FAILED(hr)) return hr;
  }
  const HRESULT hr = CBaseFilter::Pause();
  std::lock_guard wait(_waitMutex);
  // Clearing _running sends a Receive that is waiting for its time into the paused branch.
  _running = false;
  _waitCv.notify_all();
  return hr;
}

HRESULT CBaseRenderer::Run(REFERENCE_TIME start) {
  CAutoLock lock(&m_InterfaceLock);
  const HRESULT hr = CBaseFilter::Run(start);
  if (FAILED(hr)) return hr;
  bool endNow = false;
  {
    std::lock_guard wait(_waitMutex);
    _runStart = start;
    _running = true;
    // End of stream arrived while paused and no sample is pending, so EC_COMPLETE is raised now. A
    // pending sample raises it in Receive after rendering.
    endNow = _eos && !_haveSample;
    _waitCv.notify_all();
  }
  if (endNow) SendEndOfStream();
  return S_OK;
}

HRESULT CBaseRenderer::GetState(DWORD msTimeout, FILTER_STATE* state) {
  if (state == nullptr) return E_POINTER;
  *state = m_State;
  // Only a paused filter can be in transition; it is ready once a sample, end of stream, abort or
  // Run arrives.
  if (*state != State_Paused) return S_OK;
  std::unique_lock wait(_waitMutex);
  const auto ready = [this] { return _haveSample || _eos || _abort || _running; };
  if (!_waitCv.wait_for(wait, std::chrono::milliseconds(msTimeout), ready)) return VFW_S_STATE_INTERMEDIATE;
  return S_OK;
}

bool CBaseRenderer::waitForRenderTime(IMediaSample* sample) {
  REFERENCE_TIME start = 0, stop = 0;
  const HRESULT timed = sample->GetTime(&start, &stop);
  // This is called even when GetTime failed; the hook may adjust start and stop.
  const HRESULT now = ShouldDrawSampleNow(sample, &start, &stop);
  if (FAILED(now)) return false;
  bool first = true;
  std::unique_lock wait(_waitMutex);
  for (;;) {
    if (_abort) return false;
    if (!_running) {
      // On the first pass while paused, OnReceiveFirstSample runs without the mutex held; on later
      // passes the loop blocks until Run or abort.
      if (first) {
        // Paused: the filter is ready with this sample; it waits for Run.
        first = false;
        wait.unlock();
        OnReceiveFirstSample(sample);
        wait.lock();
        continue;
      }
      _waitCv.wait(wait, [this] { return _abort || _running; });
      continue;
    }
    // The sample renders at once when the hook says so, when it has no time, or when there is no
    // clock.
    if (now == S_OK || FAILED(timed) || _clock == nullptr) return true;
    REFERENCE_TIME clockNow = 0;
    if (FAILED(_clock->GetTime(&clockNow))) return true;
    // Times come from upstream (and from the network): saturate, never wrap.
    REFERENCE_TIME due = 0;
    // Example: _runStart = INT64_MAX − 1 and start = 5 overflows, so due saturates to kMaxTime
    // instead of wrapping negative and rendering early.
    if (__builtin_add_overflow(_runStart, start, &due)) due = start > 0 ? kMaxTime : kMinTime;
    if (clockNow >= due) return true;
    REFERENCE_TIME left = 0;
    // Example: due = 15'000'000 and clockNow = 12'000'000 gives a 300 ms wait. A gap of 25'000'000
    // is capped at 10'000'000, and the clock is read again after 1 s.
    if (__builtin_sub_overflow(due, clockNow, &left) || left > kMaxWaitSlice) left = kMaxWaitSlice;
    // The clock runs in 100 ns units; look again when the wait ends.
    OnWaitStart();
    // The predicate ends the wait early on abort or pause; on a timeout the loop simply reads the
    // clock again.
    _waitCv.wait_for(wait, std::chrono::nanoseconds(left * 100), [this] { return _abort || !_running; });
    OnWaitEnd();
  }
}

HRESULT CBaseRenderer::Receive(IMediaSample* sample) {
  {
    std::lock_guard wait(_waitMutex);
    // Samples after end of stream are refused. _haveSample is set and waiters are notified so
    // GetState in paused answers ready.
    if (_eos) return VFW_E_SAMPLE_REJECTED_EOS;
    _haveSample = true;
    _waitCv.notify_all();
  }
  HRESULT hr = S_OK;
  if (waitForRenderTime(sample)) {
    CAutoLock render(&m_RendererLock);
    bool aborted;
    {
      std::lock_guard wait(_waitMutex);
      // _abort is read again under m_RendererLock: either this render finishes before Stop passes
      // that lock, or Stop's abort is seen here.
      aborted = _abort;
    }
    if (!aborted) {
      if (CRendererPosPassThru* position = _position) position->RegisterMediaTime(sample);
      OnRenderStart(sample);
      hr = DoRenderSample(sample);
      OnRenderEnd(sample);
    }
  }
  bool endNow;
  {
    std::lock_guard wait(_waitMutex);
    _haveSample = false;
    // End of stream that arrived during the render is completed here if running; SendEndOfStream
    // deduplicates.
    endNow = _eos && _running;
  }
  if (endNow) SendEndOfStream();
  return hr;
}

HRESULT CBaseRenderer::EndOfStream() {
  bool running;
  {
    std::lock_guard wait(_waitMutex);
    // A repeated end of stream is ignored. While paused, EC_COMPLETE waits for Run or for the
    // pending sample.
    if (_eos) return S_OK;
    _eos = true;
    running = _running;
    _waitCv.notify_all();
  }
  if (CRendererPosPassThru* position = _position) position->EOS();
  return running ? SendEndOfStream() : S_OK;
}

HRESULT CBaseRenderer::SendEndOfStream() {
  {
    std::lock_guard wait(_waitMutex);
    // _eosDelivered makes EC_COMPLETE at most once per stream. The event is raised outside the
    // mutex.
    if (_eosDelivered) return S_OK;
    _eosDelivered = true;
  }
  NotifyEvent(EC_COMPLETE, S_OK, reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(this)));
  return S_OK;
}

HRESULT CBaseRenderer::BeginFlush() {
  std::lock_guard wait(_waitMutex);
  _abort = true;
  _waitCv.notify_all();
  return S_OK;
}

HRESULT CBaseRenderer::EndFlush() {
  {
    std::lock_guard wait(_waitMutex);
    // _abort stays raised only if the filter is stopped. End-of-stream flags are cleared so the
    // next stream can end again.
    _abort = m_State == State_Stopped;
    _eos = false;
    _eosDelivered = false;
  }
  if (m_pPosition != nullptr) m_pPosition->ResetMediaTime();
  return S_OK;
}
