// A filter with one input and one output pin that makes one output sample
// from each input sample, into a buffer of the output's allocator.
//
// Pins: input "XForm In" (id "In"), output "XForm Out" (id "Out"), made on
// the first GetPin. The output proposes types only while the input is
// connected.
//
// Hooks (the filter overrides):
// - CheckInputType(in): required; S_OK accepts an input type.
// - CheckTransform(in, out): required; S_OK when `in` can become `out`.
// - GetMediaType(position, type): required; the output types, from 0,
//   VFW_S_NO_MORE_ITEMS past the last.
// - DecideBufferSize(allocator, request): required; the output buffers.
// - Transform(in, out): required unless Receive is overridden. S_OK
//   delivers `out`; S_FALSE skips the frame (quality); an error is returned
//   and nothing is delivered. Default E_UNEXPECTED.
// - StartStreaming / StopStreaming: optional, S_OK; on Pause from stopped
//   and on Stop, under the receive lock (CTransformFilterBase).
// - SetMediaType(direction, type), CheckConnect(direction, pin),
//   BreakConnect(direction), CompleteConnect(direction, pin): optional, S_OK;
//   called by the pins beside their own handling.
// - Receive(sample): optional; default: InitializeOutputSample, Transform,
//   deliver.
// - EndOfStream, BeginFlush, EndFlush, NewSegment: optional; default pass
//   them downstream.
// - AlterQuality(q): optional; S_FALSE passes quality messages upstream.
//
// Threading: state, connection and flushing on the graph's thread under
// m_csFilter; Receive and EndOfStream on the upstream streaming thread
// under m_csReceive. Lock order: m_csFilter, then m_csReceive.
// Stop deactivates the input (decommit) and the output (decommit, which
// wakes a Receive blocked for an output buffer) before it takes the
// receive lock.
#pragma once

#include <atomic>
#include <memory>

#include "base_input_pin.h"
#include "base_output_pin.h"

class CTransformFilter;
class CPosPassThru;

// What the transform filters of one input (CTransformFilter) and of several
// share: the filter-state and receive locks, the state's flags and Pause.
//
// Pause from stopped or running: with no input connected, nothing will
// come, so end of stream goes downstream at once (once until Stop); with
// the output unconnected only the state changes; else StartStreaming (from
// stopped, under the receive lock) and the pins are activated.
//
// Hooks (the filter overrides):
// - InputConnected(): required; whether any input is connected.
// - TransformOutput(): required; the output pin, null before it is made.
// - StartStreaming / StopStreaming: optional, S_OK; on Pause from stopped
//   and on Stop, under the receive lock.
class CTransformFilterBase : public CBaseFilter {
 public:
  HRESULT Pause() override;

  virtual HRESULT StartStreaming() { return S_OK; }
  virtual HRESULT StopStreaming() { return S_OK; }

 protected:
  CTransformFilterBase(const char* name, IUnknown* outer, REFCLSID clsid);

  virtual bool InputConnected() = 0;
  virtual CBaseOutputPin* TransformOutput() = 0;

  bool m_bEOSDelivered = false;               // guarded by m_csFilter
  std::atomic<bool> m_bSampleSkipped{false};  // streaming threads
  bool m_bQualityChanged = false;
  CCritSec m_csFilter;   // the filter-state lock
  CCritSec m_csReceive;  // serialises the streaming calls
};

class CTransformInputPin : public CBaseInputPin {
 public:
  CTransformInputPin(const char* objectName, CTransformFilter* filter, HRESULT* phr, LPCWSTR pinName);

  HRESULT CheckConnect(IPin* pin) override;
  HRESULT BreakConnect() override;
  HRESULT CompleteConnect(IPin* receivePin) override;
  HRESULT CheckMediaType(const CMediaType* mt) override;
  HRESULT SetMediaType(const CMediaType* mt) override;
  HRESULT CheckStreaming() override;

  HRESULT Receive(IMediaSample* sample) override;
  HRESULT EndOfStream() override;
  HRESULT BeginFlush() override;
  HRESULT EndFlush() override;
  HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;
  std::u16string Id() const override { return u"In"; }

 protected:
  CTransformFilter* m_pTransformFilter;
};

class CTransformOutputPin : public CBaseOutputPin {
 public:
  CTransformOutputPin(const char* objectName, CTransformFilter* filter, HRESULT* phr, LPCWSTR pinName);
  ~CTransformOutputPin() override;

  DECLARE_IUNKNOWN
  // IMediaPosition and IMediaSeeking through a pass-through to the input.
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  HRESULT CheckConnect(IPin* pin) override;
  HRESULT BreakConnect() override;
  HRESULT CompleteConnect(IPin* receivePin) override;
  HRESULT CheckMediaType(const CMediaType* mt) override;
  HRESULT SetMediaType(const CMediaType* mt) override;
  HRESULT GetMediaType(int position, CMediaType* mt) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
  HRESULT Notify(IBaseFilter* self, Quality q) override;
  std::u16string Id() const override { return u"Out"; }

 protected:
  CTransformFilter* m_pTransformFilter;
  std::unique_ptr<CPosPassThru> m_pPosition;  // made on first request; guarded by the filter lock
};

class CTransformFilter : public CTransformFilterBase {
 public:
  CTransformFilter(const char* name, IUnknown* outer, REFCLSID clsid);
  ~CTransformFilter() override;

  int GetPinCount() override { return 2; }
  CBasePin* GetPin(int n) override;
  // "In" and "Out" (made on demand), else any further pin of a filter that
  // adds pins, by its QueryId; a filter with other ids need not override.
  HRESULT FindPin(LPCWSTR id, IPin** pin) override;
  HRESULT Stop() override;

  // Hooks.
  virtual HRESULT Transform(IMediaSample* in, IMediaSample* out);
  virtual HRESULT CheckInputType(const CMediaType* in) = 0;
  virtual HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) = 0;
  virtual HRESULT GetMediaType(int position, CMediaType* mt) = 0;
  virtual HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) = 0;
  virtual HRESULT AlterQuality(Quality) { return S_FALSE; }
  virtual HRESULT SetMediaType(PIN_DIRECTION, const CMediaType*) { return S_OK; }
  virtual HRESULT CheckConnect(PIN_DIRECTION, IPin*) { return S_OK; }
  virtual HRESULT BreakConnect(PIN_DIRECTION) { return S_OK; }
  virtual HRESULT CompleteConnect(PIN_DIRECTION, IPin*) { return S_OK; }
  virtual HRESULT Receive(IMediaSample* sample);
  virtual HRESULT EndOfStream();
  virtual HRESULT BeginFlush();
  virtual HRESULT EndFlush();
  virtual HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate);

  CTransformInputPin* InputPin() { return m_pInput; }
  CTransformOutputPin* OutputPin() { return m_pOutput; }

 protected:
  friend class CTransformInputPin;
  friend class CTransformOutputPin;

  // An output buffer with the input sample's times, flags and media times
  // (discontinuity also after a skipped frame). One reference for the caller.
  virtual HRESULT InitializeOutputSample(IMediaSample* in, IMediaSample** out);
  // Delivers `out` after a Transform answered `transformed` (S_OK), or
  // notes a skipped frame (S_FALSE); errors are returned as they are.
  HRESULT DeliverTransformed(IMediaSample* out, HRESULT transformed);
  // Makes the two pins (on the first GetPin).
  virtual HRESULT CreatePins();
  bool InputConnected() override { return m_pInput != nullptr && m_pInput->IsConnected(); }
  CBaseOutputPin* TransformOutput() override { return m_pOutput; }

  CTransformInputPin* m_pInput = nullptr;    // owned
  CTransformOutputPin* m_pOutput = nullptr;  // owned
};
