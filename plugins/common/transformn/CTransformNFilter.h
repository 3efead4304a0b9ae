// The base of a filter with N video inputs and one video output whose frames
// are made by a worker thread of its own, one per frame period, not by the
// arrival of input samples. Input samples are only absorbed into the derived
// filter's state (Transform); the worker asks it to compose each output
// frame (FillOutput) and delivers it, so the output keeps its pace when an
// input stalls.
//
// Pins (made on the first GetPin): inputs "Input %d" (ids "In%d"), index
// 0..N-1; output "Output" (id "Out"), index N.
//
// Hooks (the derived filter overrides):
// - CheckInputType(index, type), CheckTransform(outputType),
//   GetMediaType(position, type), DecideBufferSize(allocator, request),
//   Transform(index, in, out), FillOutput(out): required.
// - StartStreaming / StopStreaming: optional, S_OK; Pause from stopped, Stop.
//   Pause itself is the transform base's (transform_filter.h): any input
//   connected counts as its input connected.
// - AlterQuality(q): optional, S_FALSE (pass quality upstream).
// - SetMediaType(direction, type, index), CheckConnect(direction, pin,
//   index), BreakConnect(direction, index), CompleteConnect(direction, pin,
//   index): optional, S_OK; the output passes index 0.
// - EndOfStream(index): optional; end of stream goes downstream once every
//   connected input has had one.
// - BeginFlush / EndFlush: optional; pass the flush downstream.
// - NewSegment(start, stop, rate, index): optional; forwarded from the
//   time-stamp source input only.
// - Receive(index, sample): optional; gets an output buffer, Transform,
//   releases the buffer undelivered.
//
// Threading: inputs' streaming threads (Receive, EndOfStream, NewSegment),
// the worker (frames), the graph's thread (state, connection, settings).
// Lock order: filter-state lock, receive lock, frame lock (the worker's),
// settings lock, source-wait lock; the end-of-stream flags are atomic so that an end of stream
// (under the receive lock) never waits for the filter-state lock. Stop
// ends the worker before it takes any lock, so the worker never waits for
// Stop. Transform and FillOutput never run at the same time.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "transform_filter.h"

class CTransformNInputPin;
class CTransformNOutputPin;
class CTransformNWorker;
class CMediaType;
struct ALLOCATOR_PROPERTIES;

class CTransformNFilter : public CTransformFilterBase {
 public:
  CTransformNFilter(const char* name, IUnknown* outer, REFCLSID clsid, unsigned inputCount);
  ~CTransformNFilter() override;

  int GetPinCount() override { return static_cast<int>(m_nInputs) + 1; }
  // Inputs 0..N-1, then the output; null when the pins cannot be made.
  CBasePin* GetPin(int n) override;
  HRESULT Stop() override;

  // Required hooks.
  virtual HRESULT CheckInputType(int index, const CMediaType* mt) = 0;
  virtual HRESULT CheckTransform(const CMediaType* mt) = 0;
  virtual HRESULT GetMediaType(int position, CMediaType* mt) = 0;
  virtual HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) = 0;
  virtual HRESULT Transform(int index, IMediaSample* in, IMediaSample* out) = 0;
  virtual HRESULT FillOutput(IMediaSample* out) = 0;

  // Optional hooks (and StartStreaming, StopStreaming of the base).
  virtual HRESULT AlterQuality(Quality) { return S_FALSE; }
  virtual HRESULT SetMediaType(PIN_DIRECTION, const CMediaType*, int) { return S_OK; }
  virtual HRESULT CheckConnect(PIN_DIRECTION, IPin*, int) { return S_OK; }
  virtual HRESULT BreakConnect(PIN_DIRECTION, int) { return S_OK; }
  virtual HRESULT CompleteConnect(PIN_DIRECTION, IPin*, int) { return S_OK; }
  virtual HRESULT EndOfStream(int index);
  virtual HRESULT BeginFlush();
  virtual HRESULT EndFlush();
  virtual HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate, int index);
  virtual HRESULT Receive(int index, IMediaSample* sample);

  // Frame rate 1..60 (0 and below count as 1): period = 1000 / rate ms.
  HRESULT setFrameRate(int rate);
  // 1000 / period.
  int getFrameRate();
  void setTimestampZero(bool zero);
  bool getTimestampZero();
  void setTimestampOffset(int offset);
  int getTimestampOffset();
  // The input that gives the output segment and pace, -1: own generation.
  void setTimestampSourceIndex(int index);
  int getTimestampSourceIndex();

  // Pins, null before the first GetPin.
  CTransformNInputPin* InputPin(int index) const;
  CTransformNOutputPin* OutputPin() const { return m_pOutput; }
  bool AnyInputConnected() const;

 protected:
  friend class CTransformNInputPin;
  friend class CTransformNOutputPin;
  friend class CTransformNWorker;

  // Worker side: wait one frame period (or less when a command comes, or
  // none after a new time-stamped source sample), then make one frame.
  void WaitFramePeriod();
  HRESULT GenerateOutput();
  // An output buffer; index -1 (the worker) gives one without times or marks.
  HRESULT InitializeOutputSample(int index, IMediaSample* in, IMediaSample** out);
  void StartWorker();
  void StopWorker();
  bool InputConnected() override { return AnyInputConnected(); }
  CBaseOutputPin* TransformOutput() override;

  // The base's m_csFilter is the pins' lock too; its m_csReceive takes one
  // input sample at a time and guards Stop's teardown.
  std::mutex m_csSettings;  // frame period, time-stamp settings and source
  std::vector<CTransformNInputPin*> m_pInputs;  // owned; empty before the first GetPin
  CTransformNOutputPin* m_pOutput = nullptr;    // owned
  const unsigned m_nInputs;
  int m_timestampSource = 0;  // guarded by m_csSettings
  int m_framePeriod = 33;     // ms; guarded by m_csSettings
  bool m_timestampZero = false;   // guarded by m_csSettings
  int m_timestampOffset = 1;      // guarded by m_csSettings
  std::atomic<bool> m_sourceSampleSeen{false};  // set under m_sourceWait, which the worker waits on
  std::mutex m_sourceWait;
  std::condition_variable m_sourceArrived;
  std::unique_ptr<CTransformNWorker> m_pWorker;
};
