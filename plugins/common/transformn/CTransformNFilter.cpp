/*
 * Implements the N-input transform base: pins built lazily, the worker's start and stop, the
 * settings kept under m_csSettings, and the output path. An input sample reaches Receive under the
 * receive lock and then the frame lock. There InitializeOutputSample gets a buffer, copies times
 * from the time-stamp source input and wakes the worker, and Transform absorbs the sample before
 * the buffer is released undelivered. The worker alternates WaitFramePeriod and GenerateOutput,
 * which fills and delivers each frame. End of stream goes downstream once every connected input
 * has had one.
 */
#include "CTransformNFilter.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "media_errors.h"
#include "CTransformNInputPin.h"
#include "CTransformNOutputPin.h"
#include "CTransformNWorker.h"

CTransformNFilter::CTransformNFilter(const char* name, IUnknown* outer, REFCLSID clsid, unsigned inputCount)
    : CTransformFilterBase(name, outer, clsid),
      m_nInputs(inputCount),
      m_pWorker(std::make_unique<CTransformNWorker>(this)) {}

CTransformNFilter::~CTransformNFilter() {
  // The worker is ended first so that its thread cannot use the output pin while the pins are
  // deleted.
  m_pWorker.reset();  // ends the thread
  for (CTransformNInputPin* pin : m_pInputs) delete pin;
  delete m_pOutput;
}

CBasePin* CTransformNFilter::GetPin(int n) {
  // All pins are built together on the first call; if any constructor reports failure, everything
  // built is deleted and null returned, so a later call tries again.
  if (m_pInputs.empty()) {
    HRESULT hr = S_OK;
    std::vector<CTransformNInputPin*> inputs;
    for (unsigned i = 0; i < m_nInputs && SUCCEEDED(hr); ++i) {
      // Index 2 gives "Input 2".
      const std::u16string name = u"Input " + std::u16string(1, static_cast<char16_t>(u'0' + i));
      inputs.push_back(new CTransformNInputPin("Transform(N) input pin", this, &hr, name.c_str(), static_cast<int>(i)));
    }
    CTransformNOutputPin* output = SUCCEEDED(hr) ? new CTransformNOutputPin("Transform(N) output pin", this, &hr, u"Output") : nullptr;
    if (FAILED(hr) || output == nullptr) {
      for (CTransformNInputPin* pin : inputs) delete pin;
      delete output;
      return nullptr;
    }
    m_pInputs = std::move(inputs);
    m_pOutput = output;
  }
  // With 3 inputs, GetPin(0..2) are inputs, GetPin(3) is the output and GetPin(4) is null.
  if (n >= 0 && n < static_cast<int>(m_nInputs)) return m_pInputs[static_cast<std::size_t>(n)];
  if (n == static_cast<int>(m_nInputs)) return m_pOutput;
  return nullptr;
}

CTransformNInputPin* CTransformNFilter::InputPin(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= m_pInputs.size()) return nullptr;
  return m_pInputs[static_cast<std::size_t>(index)];
}

bool CTransformNFilter::AnyInputConnected() const {
  return std::any_of(m_pInputs.begin(), m_pInputs.end(), [](CTransformNInputPin* p) { return p->IsConnected(); });
}

void CTransformNFilter::StartWorker() {
  m_pWorker->Create();
  m_pWorker->CallWorker(CTransformNWorker::CmdInit);
  m_pWorker->CallWorker(CTransformNWorker::CmdPause);
}

void CTransformNFilter::StopWorker() {
  m_pWorker->CallWorker(CTransformNWorker::CmdStop);
  m_pWorker->CallWorker(CTransformNWorker::CmdExit);
  m_pWorker->Close();
}

HRESULT CTransformNFilter::Stop() {
  // The worker is ended before any lock is taken, because a worker blocked on the frame or
  // settings lock would otherwise hold Stop up.
  StopWorker();
  CAutoLock state(&m_csFilter);
  if (m_State == State_Stopped) return S_OK;
  // Without a connected input and a connected output there is no streaming to tear down, so the
  // state changes without Inactive or StopStreaming.
  if (!AnyInputConnected() || m_pOutput == nullptr || !m_pOutput->IsConnected()) {
    m_State = State_Stopped;
    m_bEOSDelivered = false;
    return S_OK;
  }
  // Decommit the inputs before taking the receive lock, so that a blocked
  // upstream thread is released.
  for (CTransformNInputPin* pin : m_pInputs) pin->Inactive();
  CAutoLock receive(&m_csReceive);
  m_pOutput->Inactive();
  const HRESULT hr = StopStreaming();
  // When StopStreaming fails the filter keeps its previous state and the error is returned.
  if (SUCCEEDED(hr)) {
    m_State = State_Stopped;
    m_bEOSDelivered = false;
  }
  return hr;
}

CBaseOutputPin* CTransformNFilter::TransformOutput() { return m_pOutput; }

HRESULT CTransformNFilter::setFrameRate(int rate) {
  std::lock_guard lock(m_csSettings);
  // The rate is clamped and the period truncated: 30 gives 33 ms, 60 gives 16 ms, 0 gives 1000 ms.
  m_framePeriod = 1000 / std::clamp(rate, 1, 60);
  return S_OK;
}

int CTransformNFilter::getFrameRate() {
  std::lock_guard lock(m_csSettings);
  // Derived from the truncated period: 30 reads back as 1000 / 33 = 30, but 60 reads back as 1000
  // / 16 = 62.
  return 1000 / m_framePeriod;
}

void CTransformNFilter::setTimestampZero(bool zero) {
  std::lock_guard lock(m_csSettings);
  m_timestampZero = zero;
}

bool CTransformNFilter::getTimestampZero() {
  std::lock_guard lock(m_csSettings);
  return m_timestampZero;
}

void CTransformNFilter::setTimestampOffset(int offset) {
  std::lock_guard lock(m_csSettings);
  m_timestampOffset = offset;
}

int CTransformNFilter::getTimestampOffset() {
  std::lock_guard lock(m_csSettings);
  return m_timestampOffset;
}

void CTransformNFilter::setTimestampSourceIndex(int index) {
  std::lock_guard lock(m_csSettings);
  m_timestampSource = index;
}

int CTransformNFilter::getTimestampSourceIndex() {
  std::lock_guard lock(m_csSettings);
  return m_timestampSource;
}

void CTransformNFilter::WaitFramePeriod() {
  int source = 0, period = 0;
  {
    std::lock_guard lock(m_csSettings);
    // Copied under the settings lock so that the wait itself holds only m_sourceWait.
    source = m_timestampSource;
    period = m_framePeriod;
  }
  // Wait in slices, so that a stop is not kept waiting for a long period; a
  // new source sample ends the wait as it arrives.
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + std::chrono::milliseconds(period);
  std::unique_lock wait(m_sourceWait);
  for (auto now = Clock::now(); now < until; now = Clock::now()) {
    // A pending command always ends the wait; with a source input, a source sample seen since the
    // last frame ends it too. A 33 ms period takes up to seven 5 ms slices.
    if (m_pWorker->CommandPending() || (source != -1 && m_sourceSampleSeen)) return;
    m_sourceArrived.wait_until(wait, std::min<Clock::time_point>(until, now + std::chrono::milliseconds(5)));
  }
}

HRESULT CTransformNFilter::InitializeOutputSample(int index, IMediaSample* in, IMediaSample** out) {
  *out = nullptr;
  IMediaSample* sample = nullptr;
  HRESULT hr = m_pOutput->GetDeliveryBuffer(&sample, nullptr, nullptr, m_bSampleSkipped ? AM_GBF_PREVFRAMESKIPPED : 0);
  if (FAILED(hr)) return hr;
  std::lock_guard lock(m_csSettings);
  // Only the time-stamp source input's samples get times and marks copied; other inputs and the
  // worker (index -1) get the buffer with nothing set here.
  if (index >= 0 && index == m_timestampSource && in != nullptr) {
    REFERENCE_TIME start = 0, stop = 0;
    hr = in->GetTime(&start, &stop);
    if (SUCCEEDED(hr)) {
      {
        // Setting the flag under m_sourceWait before notifying means the worker's check-then-wait
        // cannot miss it.
        std::lock_guard wake(m_sourceWait);
        m_sourceSampleSeen = true;
      }
      m_sourceArrived.notify_one();
      // With no stop time the output gets a one-unit duration: start 1000 gives stop 1001.
      if (hr == VFW_S_NO_STOP_TIME) stop = start + 1;
      sample->SetTime(&start, &stop);
    } else {
      sample->SetTime(nullptr, nullptr);
    }
    LONGLONG mediaStart = 0, mediaStop = 0;
    if (in->GetMediaTime(&mediaStart, &mediaStop) == S_OK)
      sample->SetMediaTime(&mediaStart, &mediaStop);
    else
      sample->SetMediaTime(nullptr, nullptr);
    sample->SetSyncPoint(in->IsSyncPoint() == S_OK);
    sample->SetPreroll(in->IsPreroll() == S_OK);
    const bool discontinuity = in->IsDiscontinuity() == S_OK;
    sample->SetDiscontinuity(discontinuity);
    // A discontinuity clears the skipped flag, so the next buffer request no longer asks for
    // AM_GBF_PREVFRAMESKIPPED.
    if (discontinuity) m_bSampleSkipped = false;
  }
  *out = sample;
  return S_OK;
}

HRESULT CTransformNFilter::Receive(int index, IMediaSample* sample) {
  // The caller holds the receive lock; the frame lock keeps Transform and the worker's FillOutput
  // apart.
  CAutoLock frame(&m_pWorker->m_WorkerLock);
  IMediaSample* out = nullptr;
  const HRESULT hr = InitializeOutputSample(index, sample, &out);
  if (FAILED(hr)) return hr;
  // Transform's result is ignored; the output buffer only serves as its argument and is released
  // without delivery.
  Transform(index, sample, out);
  out->Release();
  return S_OK;
}

HRESULT CTransformNFilter::GenerateOutput() {
  IMediaSample* out = nullptr;
  {
    // The frame lock covers composing only and is released before Deliver, so a downstream block
    // in Deliver does not hold off Transform.
    CAutoLock frame(&m_pWorker->m_WorkerLock);
    const HRESULT hr = InitializeOutputSample(-1, nullptr, &out);
    if (FAILED(hr)) return hr;
    FillOutput(out);
    // Cleared so that the next WaitFramePeriod ends early only for a newer source sample.
    m_sourceSampleSeen = false;
    // The settings lock taken here comes after the frame lock, as the lock order requires; with
    // own generation, every time and mark is cleared.
    if (getTimestampSourceIndex() == -1) {
      out->SetTime(nullptr, nullptr);
      out->SetMediaTime(nullptr, nullptr);
      out->SetSyncPoint(FALSE);
      out->SetPreroll(FALSE);
      out->SetDiscontinuity(FALSE);
    }
  }
  const HRESULT hr = m_pOutput->Deliver(out);
  // Cleared whatever Deliver returned.
  m_bSampleSkipped = false;
  out->Release();
  return hr;
}

HRESULT CTransformNFilter::EndOfStream(int index) {
  for (CTransformNInputPin* pin : m_pInputs) {
    // With inputs 0 and 1 connected, an end of stream on 0 finds 1 unfinished and returns S_OK;
    // the one on 1 then finds 0 finished and delivers.
    if (pin->Index() == index || !pin->IsConnected()) continue;
    if (!pin->EndOfStreamSeen()) return S_OK;
  }
  return m_pOutput->DeliverEndOfStream();
}

HRESULT CTransformNFilter::BeginFlush() { return m_pOutput != nullptr ? m_pOutput->DeliverBeginFlush() : S_OK; }

HRESULT CTransformNFilter::EndFlush() { return m_pOutput != nullptr ? m_pOutput->DeliverEndFlush() : S_OK; }

HRESULT CTransformNFilter::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate, int index) {
  std::lock_guard lock(m_csSettings);
  // Segments from other inputs are dropped; with source -1 no input index matches.
  if (m_pOutput != nullptr && index == m_timestampSource) return m_pOutput->DeliverNewSegment(start, stop, rate);
  return S_OK;
}
