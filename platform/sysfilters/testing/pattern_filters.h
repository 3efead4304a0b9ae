// Filters for the system filters' tests and benchmark: a source of
// pictures (or any bytes) made by a function, and a renderer that keeps the
// last sample's bytes.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "base_renderer.h"
#include "source.h"
#include "source_stream.h"

namespace platform::sysfilters::testing {

// Writes sample `n` into `data` (capacity bytes); answers its length.
using SampleMaker = std::function<long(long n, BYTE* data, long capacity)>;

class CPatternSource : public CSource {
 public:
  CPatternSource(const CMediaType& type, long frames, REFERENCE_TIME frameTime, long bufferSize, SampleMaker maker);
  IPin* OutputPin();

 private:
  class Stream;
};

class CFrameRenderer : public CBaseRenderer {
 public:
  // `keepLast` false: only counts (benchmarks).
  CFrameRenderer(GUID majorType, GUID subtype, std::chrono::milliseconds renderTime = {}, bool keepLast = true);
  HRESULT CheckMediaType(const CMediaType* mt) override;
  HRESULT DoRenderSample(IMediaSample* sample) override;
  // Samples come as soon as they arrive: the tests measure content, not pace.
  HRESULT ShouldDrawSampleNow(IMediaSample*, REFERENCE_TIME*, REFERENCE_TIME*) override { return S_OK; }
  using CBaseRenderer::InputPin;

  long rendered() const;
  long long bytes() const;
  std::vector<BYTE> lastSample() const;
  CMediaType connectedType() const;
  bool waitForRendered(long count, std::chrono::milliseconds timeout) const;

 private:
  GUID _majorType, _subtype;
  std::chrono::milliseconds _renderTime;
  bool _keepLast;
  mutable std::mutex _mutex;
  mutable std::condition_variable _cv;
  long _rendered = 0;       // guarded by _mutex
  long long _bytes = 0;     // guarded by _mutex
  std::vector<BYTE> _last;  // guarded by _mutex
};

}  // namespace platform::sysfilters::testing
