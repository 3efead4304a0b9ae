// A renderer that records what it renders, for tests.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "base_renderer.h"

namespace platform::mediabase::testing {

inline constexpr CLSID CLSID_CountingRenderer = platform::com::guid("{37456A5A-FC8B-406A-B6E2-C93D847EFA11}");

// What one rendered sample looked like.
struct RenderedSample {
  std::int64_t number = -1;  // the first 8 bytes (little-endian), -1 when shorter
  HRESULT timeResult = S_OK; // GetTime's answer
  REFERENCE_TIME start = 0, stop = 0;
  HRESULT mediaTimeResult = S_OK;
  LONGLONG mediaStart = 0, mediaStop = 0;
  bool syncPoint = false, discontinuity = false, preroll = false;
  LONG length = 0;
  BYTE firstByte = 0;
  REFERENCE_TIME streamTime = -1;  // stream time when rendered; -1 without a clock
};

// Accepts types of `majorType` and `subtype` (GUID_NULL: any). Keeps the
// last `keep` rendered samples' records and counts all.
class CCountingRenderer : public CBaseRenderer {
 public:
  explicit CCountingRenderer(HRESULT* phr, GUID majorType = GUID_NULL, GUID subtype = GUID_NULL, std::size_t keep = 1024);

  HRESULT CheckMediaType(const CMediaType* mt) override;
  HRESULT DoRenderSample(IMediaSample* sample) override;
  void OnReceiveFirstSample(IMediaSample* sample) override;

  long rendered() const;
  long firstSamplesWhilePaused() const;
  std::vector<RenderedSample> records() const;
  // Waits until `count` samples were rendered; false on time-out.
  bool waitForRendered(long count, std::chrono::milliseconds timeout) const;
  // Waits until a sample is held while paused.
  bool waitForPausedSample(std::chrono::milliseconds timeout) const;

 private:
  GUID _majorType;
  GUID _subtype;
  std::size_t _keep;
  mutable std::mutex _mutex;
  mutable std::condition_variable _cv;
  long _rendered = 0;          // guarded by _mutex
  long _pausedSamples = 0;     // guarded by _mutex
  std::vector<RenderedSample> _records;  // guarded by _mutex
};

}  // namespace platform::mediabase::testing
