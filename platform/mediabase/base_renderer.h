// A filter at the end of a stream with one input pin: each sample is
// rendered (DoRenderSample) when the clock reaches its start time; samples
// without times, or without a clock, at once. While paused the first
// sample waits (the filter is then ready: GetState answers S_OK); nothing
// renders until Run. End of stream raises EC_COMPLETE through the graph's
// IMediaEventSink once running (at Run when it came while paused).
//
// Hooks:
// - CheckMediaType(type): required; S_OK accepts.
// - DoRenderSample(sample): required; on the streaming thread when the
//   sample's time has come, under m_RendererLock. Its result is Receive's.
// - SetMediaType(type): optional; default S_OK (the pin keeps the type).
// - CompleteConnect(pin), BreakConnect(): optional, S_OK.
// - OnStartStreaming / OnStopStreaming: optional, S_OK; Pause from stopped,
//   Stop.
// - OnReceiveFirstSample(sample): optional; a sample arrived while paused.
// - OnRenderStart / OnRenderEnd(sample), OnWaitStart / OnWaitEnd: optional.
// - ShouldDrawSampleNow(sample, start, stop): optional; S_OK renders at
//   once, S_FALSE by the clock (default), an error drops the sample.
//
// Threading: state changes on the graph's thread under m_InterfaceLock (the
// filter-state lock). Receive runs on the upstream streaming thread and
// waits without holding any lock, so Stop and BeginFlush always wake it (the
// sample is then dropped). Lock order: m_RendererLock, m_InterfaceLock, then
// the wait mutex (internal): DoRenderSample may take the filter-state lock,
// and Stop waits for a render in progress before it takes that lock (so do
// not call Stop while holding it). After Stop returns no DoRenderSample runs.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "base_input_pin.h"

class CBaseRenderer;
class CRendererPosPassThru;

class CRendererInputPin : public CBaseInputPin {
 public:
  CRendererInputPin(CBaseRenderer* renderer, HRESULT* phr, LPCWSTR pinName);

  HRESULT CheckMediaType(const CMediaType* mt) override;
  HRESULT SetMediaType(const CMediaType* mt) override;
  HRESULT CompleteConnect(IPin* receivePin) override;
  HRESULT BreakConnect() override;
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT ReceiveCanBlock() override { return S_OK; }
  HRESULT EndOfStream() override;
  HRESULT BeginFlush() override;
  HRESULT EndFlush() override;
  HRESULT Active() override;
  HRESULT Inactive() override;

 protected:
  CBaseRenderer* m_pRenderer;
};

class CBaseRenderer : public CBaseFilter {
 public:
  CBaseRenderer(REFCLSID clsid, const char* name, IUnknown* outer, HRESULT* phr, LPCWSTR pinName = u"In");
  ~CBaseRenderer() override;

  DECLARE_IUNKNOWN
  // IMediaPosition and IMediaSeeking through a CRendererPosPassThru.
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override;

  HRESULT Stop() override;
  HRESULT Pause() override;
  HRESULT Run(REFERENCE_TIME start) override;
  // Paused without a sample and before the end of stream: waits up to
  // msTimeout, then VFW_S_STATE_INTERMEDIATE.
  HRESULT GetState(DWORD msTimeout, FILTER_STATE* state) override;
  HRESULT SetSyncSource(IReferenceClock* clock) override;

  // Hooks.
  virtual HRESULT CheckMediaType(const CMediaType* mt) = 0;
  virtual HRESULT DoRenderSample(IMediaSample* sample) = 0;
  virtual HRESULT SetMediaType(const CMediaType*) { return S_OK; }
  virtual HRESULT CompleteConnect(IPin*) { return S_OK; }
  virtual HRESULT BreakConnect() { return S_OK; }
  virtual HRESULT OnStartStreaming() { return S_OK; }
  virtual HRESULT OnStopStreaming() { return S_OK; }
  virtual void OnReceiveFirstSample(IMediaSample*) {}
  virtual void OnRenderStart(IMediaSample*) {}
  virtual void OnRenderEnd(IMediaSample*) {}
  virtual void OnWaitStart() {}
  virtual void OnWaitEnd() {}
  virtual HRESULT ShouldDrawSampleNow(IMediaSample*, REFERENCE_TIME*, REFERENCE_TIME*) { return S_FALSE; }

  // The pin's calls.
  virtual HRESULT Receive(IMediaSample* sample);
  virtual HRESULT EndOfStream();
  virtual HRESULT BeginFlush();
  virtual HRESULT EndFlush();

  // Raises EC_COMPLETE once per stream.
  HRESULT SendEndOfStream();
  // The position pass-through (made on first use); null without memory.
  CRendererPosPassThru* GetPosition();
  CRendererInputPin* InputPin() { return m_pInputPin; }

 protected:
  CCritSec m_InterfaceLock;  // the filter-state lock
  CCritSec m_RendererLock;   // held across DoRenderSample
  CRendererInputPin* m_pInputPin = nullptr;  // owned, made in the constructor
  std::unique_ptr<CRendererPosPassThru> m_pPosition;  // guarded by m_InterfaceLock

 private:
  // Waits until the sample's time (true) or until stopped or flushed (false).
  bool waitForRenderTime(IMediaSample* sample);

  std::mutex _waitMutex;
  std::condition_variable _waitCv;
  // Guarded by _waitMutex.
  bool _running = false;
  bool _abort = true;          // stopped or flushing: drop and do not wait
  bool _haveSample = false;    // a sample waits or renders
  bool _eos = false;           // end of stream received
  bool _eosDelivered = false;  // EC_COMPLETE raised
  REFERENCE_TIME _runStart = 0;
  IReferenceClock* _clock = nullptr;  // a reference
  // m_pPosition for the streaming thread once made (atomic).
  std::atomic<CRendererPosPassThru*> _position{nullptr};
};
