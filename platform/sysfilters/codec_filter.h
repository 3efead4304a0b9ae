// Base of the codec filters: a transform whose input samples give any
// number of output samples (codecs hold pictures back and cut audio into
// their own frames). A filter overrides:
// - Process(in): required; turn one input sample into outputs with
//   DeliverOutput. Errors are returned (the stream stops).
// - Drain(): optional; deliver what the codec still holds at the end of
//   the stream (before end of stream goes downstream). Default nothing.
// - Reset(): optional; drop what the codec holds (flush). Default nothing.
// plus the CTransformFilter type hooks (CheckInputType, CheckTransform,
// GetMediaType, DecideBufferSize) and StartStreaming/StopStreaming to open
// and close the codec.
//
// Threading: Process, Drain and DeliverOutput on the upstream streaming
// thread under m_csReceive; Reset from EndFlush on the graph's thread.
#pragma once

#include <functional>

#include "transform_filter.h"

namespace platform::sysfilters {

class CCodecFilter : public CTransformFilter {
 public:
  CCodecFilter(const char* name, REFCLSID clsid) : CTransformFilter(name, nullptr, clsid) {}

  HRESULT Receive(IMediaSample* sample) override;
  HRESULT EndOfStream() override;
  HRESULT EndFlush() override;
  HRESULT StartStreaming() override;

 protected:
  virtual HRESULT Process(IMediaSample* in) = 0;
  virtual HRESULT Drain() { return S_OK; }
  virtual void Reset() {}

  // Fills one output buffer (`fill` writes at most `capacity` bytes and
  // answers how many, or a negative number to give up) and delivers it
  // with the given times. Errors of the allocator or of delivery are
  // returned; a refused fill skips the sample (S_FALSE).
  HRESULT DeliverOutput(REFERENCE_TIME start, REFERENCE_TIME stop, bool syncPoint,
                        const std::function<long(BYTE* data, long capacity)>& fill);
  // Sets DecideBufferSize's answer: `count` buffers of `size` bytes at least.
  static HRESULT SetBuffers(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request, long count, long size);
  // The input sample's start time, or `fallback` when it has none.
  static REFERENCE_TIME StartTime(IMediaSample* in, REFERENCE_TIME fallback);

 private:
  bool _discontinuity = true;  // streaming thread: the next output starts a new run
};

}  // namespace platform::sysfilters
