/*
 * Implements a test renderer. It accepts types matching an optional major type and subtype, and
 * for each rendered sample it records its leading number, times, flags, length and the stream
 * time. Under one mutex it counts rendered samples and samples held while paused, and it wakes
 * waiters through a condition variable so a test thread can block until a count is reached or a
 * time-out passes.
 */
#include "counting_renderer.h"

namespace platform::mediabase::testing {

CCountingRenderer::CCountingRenderer(HRESULT* phr, GUID majorType, GUID subtype, std::size_t keep)
    : CBaseRenderer(CLSID_CountingRenderer, "counting renderer", nullptr, phr),
      _majorType(majorType),
      _subtype(subtype),
      _keep(keep) {}

HRESULT CCountingRenderer::CheckMediaType(const CMediaType* mt) {
  // GUID_NULL as the filter's major type or subtype matches any.
  if (!(_majorType == GUID_NULL) && !(*mt->Type() == _majorType)) return VFW_E_TYPE_NOT_ACCEPTED;
  if (!(_subtype == GUID_NULL) && !(*mt->Subtype() == _subtype)) return VFW_E_TYPE_NOT_ACCEPTED;
  return S_OK;
}

HRESULT CCountingRenderer::DoRenderSample(IMediaSample* sample) {
  RenderedSample r;
  BYTE* data = nullptr;
  sample->GetPointer(&data);
  r.length = sample->GetActualDataLength();
  if (r.length >= 8) {
    std::uint64_t n = 0;
    // Little-endian: bytes 05 01 00 00 00 00 00 00 give 5 + 1*256 = 261.
    for (int i = 0; i < 8; ++i) n |= std::uint64_t{data[i]} << (8 * i);
    r.number = static_cast<std::int64_t>(n);
  }
  if (r.length > 0) r.firstByte = data[0];
  r.timeResult = sample->GetTime(&r.start, &r.stop);
  r.mediaTimeResult = sample->GetMediaTime(&r.mediaStart, &r.mediaStop);
  r.syncPoint = sample->IsSyncPoint() == S_OK;
  r.discontinuity = sample->IsDiscontinuity() == S_OK;
  r.preroll = sample->IsPreroll() == S_OK;
  REFERENCE_TIME now = 0;
  // streamTime stays -1 when StreamTime fails, as it does with no clock.
  if (SUCCEEDED(StreamTime(&now))) r.streamTime = now;
  // The sample is read without the lock; only the shared counters and records are taken under it.
  std::lock_guard lock(_mutex);
  ++_rendered;
  // Records stop growing after `_keep` entries; later samples are counted only.
  if (_records.size() < _keep) _records.push_back(r);
  _cv.notify_all();
  return S_OK;
}

void CCountingRenderer::OnReceiveFirstSample(IMediaSample*) {
  std::lock_guard lock(_mutex);
  ++_pausedSamples;
  _cv.notify_all();
}

long CCountingRenderer::rendered() const {
  std::lock_guard lock(_mutex);
  return _rendered;
}

long CCountingRenderer::firstSamplesWhilePaused() const {
  std::lock_guard lock(_mutex);
  return _pausedSamples;
}

std::vector<RenderedSample> CCountingRenderer::records() const {
  std::lock_guard lock(_mutex);
  return _records;
}

bool CCountingRenderer::waitForRendered(long count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(_mutex);
  // The predicate is checked under the lock before waiting, so a count already reached returns
  // true at once.
  return _cv.wait_for(lock, timeout, [&] { return _rendered >= count; });
}

bool CCountingRenderer::waitForPausedSample(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(_mutex);
  return _cv.wait_for(lock, timeout, [&] { return _pausedSamples > 0; });
}

}  // namespace platform::mediabase::testing
