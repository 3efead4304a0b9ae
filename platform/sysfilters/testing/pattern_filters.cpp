/*
 * Test filters: a source that pushes a fixed number of samples made by a caller's function, timed
 * back to back, and a renderer that counts what it renders and can keep the last sample's bytes.
 * The renderer's counters are updated on the streaming thread and read by tests on another. Every
 * read and every update take _mutex, and waitForRendered blocks on _cv until a count is reached or
 * the timeout passes.
 */
#include "pattern_filters.h"

#include <thread>

namespace platform::sysfilters::testing {

namespace {
constexpr CLSID kPatternSource = com::guid("{9F1C6E01-2B7A-4C1D-9E10-5A7E0C0001F1}");
constexpr CLSID kFrameRenderer = com::guid("{9F1C6E01-2B7A-4C1D-9E10-5A7E0C0001F2}");
}  // namespace

class CPatternSource::Stream : public CSourceStream {
 public:
  Stream(CPatternSource* filter, HRESULT* phr, const CMediaType& type, long frames, REFERENCE_TIME frameTime,
         long bufferSize, SampleMaker maker)
      : CSourceStream("pattern", phr, filter, u"Out"),
        _type(type),
        _frames(frames),
        _frameTime(frameTime),
        _bufferSize(bufferSize),
        _maker(std::move(maker)) {}

  using CSourceStream::GetMediaType;
  HRESULT GetMediaType(CMediaType* mt) override {
    *mt = _type;
    return S_OK;
  }
  // The request is always 3 buffers of _bufferSize. The actual sizes are not checked, so the maker
  // is given each sample's real size to respect.
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override {
    request->cBuffers = 3;
    request->cbBuffer = _bufferSize;
    ALLOCATOR_PROPERTIES actual{};
    return allocator->SetProperties(request, &actual);
  }

 protected:
  // Resets the count so every run of the streaming thread starts again at frame 0.
  HRESULT OnThreadCreate() override {
    _n = 0;
    return S_OK;
  }
  HRESULT FillBuffer(IMediaSample* sample) override {
    // S_FALSE after _frames samples ends the stream. The maker returns the bytes it wrote, or a
    // negative value to fail the run.
    if (_n >= _frames) return S_FALSE;
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    const long length = _maker(_n, data, sample->GetSize());
    if (length < 0) return E_FAIL;
    sample->SetActualDataLength(length);
    // Frame n spans n to n+1 frame times. For example, with a frameTime of 400000 (40 ms in 100 ns
    // units), frame 2 spans 800000 to 1200000.
    REFERENCE_TIME start = _n * _frameTime, stop = start + _frameTime;
    sample->SetTime(&start, &stop);
    sample->SetSyncPoint(TRUE);
    ++_n;
    return S_OK;
  }

 private:
  CMediaType _type;
  long _frames;
  REFERENCE_TIME _frameTime;
  long _bufferSize;
  SampleMaker _maker;
  long _n = 0;
};

CPatternSource::CPatternSource(const CMediaType& type, long frames, REFERENCE_TIME frameTime, long bufferSize,
                               SampleMaker maker)
    : CSource("pattern source", nullptr, kPatternSource) {
  HRESULT hr = S_OK;
  // The stream pin adds itself to the CSource's pin list, and the filter owns and deletes it.
  new Stream(this, &hr, type, frames, frameTime, bufferSize, std::move(maker));
}

IPin* CPatternSource::OutputPin() { return GetPin(0); }

CFrameRenderer::CFrameRenderer(GUID majorType, GUID subtype, std::chrono::milliseconds renderTime, bool keepLast)
    : CBaseRenderer(kFrameRenderer, "frame renderer", nullptr, nullptr),
      _majorType(majorType),
      _subtype(subtype),
      _renderTime(renderTime),
      _keepLast(keepLast) {}

HRESULT CFrameRenderer::CheckMediaType(const CMediaType* mt) {
  // GUID_NULL in either part accepts any value there.
  if (!(_majorType == GUID_NULL) && !(*mt->Type() == _majorType)) return VFW_E_TYPE_NOT_ACCEPTED;
  if (!(_subtype == GUID_NULL) && !(*mt->Subtype() == _subtype)) return VFW_E_TYPE_NOT_ACCEPTED;
  return S_OK;
}

HRESULT CFrameRenderer::DoRenderSample(IMediaSample* sample) {
  // The sleep comes before the lock, so a slow render holds up the streaming thread without
  // blocking the counters' readers.
  if (_renderTime.count() > 0) std::this_thread::sleep_for(_renderTime);
  BYTE* data = nullptr;
  sample->GetPointer(&data);
  const long length = sample->GetActualDataLength();
  std::lock_guard lock(_mutex);
  ++_rendered;
  _bytes += length;
  if (_keepLast) _last.assign(data, data + length);
  _cv.notify_all();
  return S_OK;
}

long CFrameRenderer::rendered() const {
  std::lock_guard lock(_mutex);
  return _rendered;
}

long long CFrameRenderer::bytes() const {
  std::lock_guard lock(_mutex);
  return _bytes;
}

std::vector<BYTE> CFrameRenderer::lastSample() const {
  std::lock_guard lock(_mutex);
  return _last;
}

CMediaType CFrameRenderer::connectedType() const { return m_pInputPin->CurrentMediaType(); }

bool CFrameRenderer::waitForRendered(long count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(_mutex);
  // The predicate is checked first, so the call returns true at once if the count has already been
  // reached.
  return _cv.wait_for(lock, timeout, [&] { return _rendered >= count; });
}

}  // namespace platform::sysfilters::testing
