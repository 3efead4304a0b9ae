/*
 * Implements a test source with one output pin whose stream writes a running number into each
 * sample. Options fixed at construction choose the type, the frame count, timestamps, buffer
 * count, read-only delivery and periodic empty fills. The Stream reads them through its owner, and
 * its counters are reset each time the worker starts. makeRgb24Type builds the default
 * uncompressed RGB24 type whose image size becomes the sample size.
 */
#include "counting_source.h"

#include <algorithm>
#include <cstring>

namespace platform::mediabase::testing {

// For 64x48: each row is 64*3 = 192 bytes, already a multiple of 4, so DIBSIZE gives 192*48 =
// 9216, and that is also the sample size.
CMediaType makeRgb24Type(LONG width, LONG height, REFERENCE_TIME frameTime) {
  CMediaType mt(&MEDIATYPE_Video);
  mt.SetSubtype(&MEDIASUBTYPE_RGB24);
  mt.SetFormatType(&FORMAT_VideoInfo);
  auto* info = reinterpret_cast<VIDEOINFOHEADER*>(mt.AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
  info->AvgTimePerFrame = frameTime;
  info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info->bmiHeader.biWidth = width;
  info->bmiHeader.biHeight = height;
  info->bmiHeader.biPlanes = 1;
  info->bmiHeader.biBitCount = 24;
  info->bmiHeader.biCompression = BI_RGB;
  info->bmiHeader.biSizeImage = DIBSIZE(info->bmiHeader);
  mt.SetSampleSize(info->bmiHeader.biSizeImage);
  mt.SetTemporalCompression(FALSE);
  return mt;
}

class CCountingSource::Stream : public CSourceStream {
 public:
  Stream(HRESULT* phr, CCountingSource* filter) : CSourceStream("counting stream", phr, filter, u"Out"), _owner(filter) {}
  ~Stream() override {
    // The worker calls this object's hooks: end it before they go.
    if (ThreadExists()) {
      StopWorker();
      Exit();
    }
    Close();
  }

  HRESULT GetMediaType(CMediaType* mt) override { return mt->Set(_owner->_options.type); }
  using CSourceStream::GetMediaType;

  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override {
    ALLOCATOR_PROPERTIES wanted = *request;
    wanted.cBuffers = std::max<LONG>(wanted.cBuffers, _owner->_options.buffers);
    // At least 8 bytes, so that the number always fits, even when the type's sample size is 0.
    wanted.cbBuffer = std::max<LONG>(wanted.cbBuffer, static_cast<LONG>(std::max<ULONG>(m_mt.GetSampleSize(), 8)));
    ALLOCATOR_PROPERTIES actual{};
    const HRESULT hr = allocator->SetProperties(&wanted, &actual);
    if (FAILED(hr)) return hr;
    // Only the buffer size is checked; fewer buffers than asked are accepted.
    return actual.cbBuffer < wanted.cbBuffer ? E_FAIL : S_OK;
  }

  HRESULT DecideAllocator(IMemInputPin* pin, IMemAllocator** allocator) override {
    const HRESULT hr = CSourceStream::DecideAllocator(pin, allocator);
    if (FAILED(hr) || !_owner->_options.readOnly) return hr;
    // With readOnly set, the allocator is passed to the input pin again, this time with the
    // read-only flag TRUE.
    return pin->NotifyAllocator(*allocator, TRUE);
  }

 protected:
  HRESULT OnThreadCreate() override {
    // Runs each time the worker starts, so every pause from stopped begins again at sample 0.
    _next = 0;
    _fills = 0;
    return S_OK;
  }

  // The end of the frames always ends the stream.
  bool EndsStream(HRESULT) override { return _owner->_options.emptyEndsStream || ended(); }

  HRESULT FillBuffer(IMediaSample* sample) override {
    const CountingSourceOptions& o = _owner->_options;
    if (ended()) return S_FALSE;
    // With emptyEvery 3, fills 3, 6, 9 and so on answer S_FALSE; _next is left alone, so no number
    // is skipped.
    if (o.emptyEvery > 0 && ++_fills % o.emptyEvery == 0) return S_FALSE;
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    const LONG length = std::max<LONG>(static_cast<LONG>(m_mt.GetSampleSize()), 8);
    const std::int64_t n = _next;
    for (int i = 0; i < 8; ++i) data[i] = static_cast<BYTE>(n >> (8 * i));
    // The written length is capped at the buffer's size.
    sample->SetActualDataLength(std::min(length, sample->GetSize()));
    if (o.frameTime > 0) {
      // frameTime 400000 and n 2 give 800000 to 1200000.
      REFERENCE_TIME start = n * o.frameTime, stop = (n + 1) * o.frameTime;
      sample->SetTime(&start, &stop);
    }
    LONGLONG mediaStart = n, mediaStop = n + 1;
    sample->SetMediaTime(&mediaStart, &mediaStop);
    sample->SetSyncPoint(n % 2 == 0);
    sample->SetDiscontinuity(n == 0);
    ++_next;
    // Atomic, since delivered() is read from other threads.
    ++_owner->_delivered;
    return S_OK;
  }

 private:
  // frames -1 never ends; frames 0 ends before the first sample.
  bool ended() const { return _owner->_options.frames >= 0 && _next >= _owner->_options.frames; }

  CCountingSource* _owner;
  std::int64_t _next = 0;  // streaming thread
  long _fills = 0;         // streaming thread
};

CCountingSource::CCountingSource(HRESULT* phr, CountingSourceOptions options)
    : CSource("counting source", nullptr, CLSID_CountingSource, phr), _options(std::move(options)) {
  // The Stream adds itself to the filter in CSourceStream's constructor; if new returns null,
  // nothing is added, which the next line detects.
  new (std::nothrow) Stream(phr, this);  // adds itself; the filter deletes it
  if (m_paStreams.empty() && phr != nullptr) *phr = E_OUTOFMEMORY;
}

// The filter's only pin, the Stream.
IPin* CCountingSource::OutputPin() { return GetPin(0); }

}  // namespace platform::mediabase::testing
