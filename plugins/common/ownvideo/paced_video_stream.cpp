/*
 * An output pin that makes uncompressed RGB24 frames for a PacedVideoOwner. GetMediaType offers
 * the owner's size at its clamped rate, CheckMediaType accepts only RGB24 of exactly that size,
 * and DecideBufferSize asks for two frame-sized buffers. On the streaming thread,
 * OnThreadStartPlay resets the schedule. Each FillBuffer then waits until its frame is due, has
 * the owner draw into the sample, and stamps it so that each frame begins where the previous one
 * stopped.
 */
#include "paced_video_stream.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "video_resolution.h"

namespace {

// Rejects a block shorter than a whole VIDEOINFOHEADER before copying it, then limits both
// dimensions to 1..kMaxDimension so DIBSIZE is computed only for bounded sizes.
bool isRgb24Frame(const CMediaType& mt, BITMAPINFOHEADER* header) {
  if (!(mt.majortype == MEDIATYPE_Video) || !(mt.subtype == MEDIASUBTYPE_RGB24) ||
      !(mt.formattype == FORMAT_VideoInfo) || mt.pbFormat == nullptr || mt.cbFormat < sizeof(VIDEOINFOHEADER))
    return false;
  VIDEOINFOHEADER vih;
  std::memcpy(&vih, mt.pbFormat, sizeof vih);
  *header = vih.bmiHeader;
  return header->biBitCount == 24 && header->biWidth > 0 && header->biHeight > 0 &&
         header->biWidth <= platform::text::Bitmap::kMaxDimension &&
         header->biHeight <= platform::text::Bitmap::kMaxDimension;
}

}  // namespace

CPacedVideoStream::CPacedVideoStream(HRESULT* phr, CSource* filter, PacedVideoOwner* owner, LPCWSTR pinName)
    : CSourceStream("paced video", phr, filter, pinName), _owner(owner) {}

// The streaming thread is stopped and exited only if it exists, and always before Close.
CPacedVideoStream::~CPacedVideoStream() {
  if (ThreadExists()) {
    StopWorker();
    Exit();
  }
  Close();
}

HRESULT CPacedVideoStream::GetMediaType(CMediaType* mt) {
  int width = 0, height = 0, rate = 0;
  _owner->videoFormat(&width, &height, &rate);
  return makeRgb24VideoType(mt, width, height, usableFrameRate(rate));
}

HRESULT CPacedVideoStream::CheckMediaType(const CMediaType* mt) {
  BITMAPINFOHEADER h{};
  if (mt == nullptr || !isRgb24Frame(*mt, &h)) return E_INVALIDARG;
  int width = 0, height = 0, rate = 0;
  _owner->videoFormat(&width, &height, &rate);
  return h.biWidth == width && h.biHeight == height ? S_OK : E_INVALIDARG;
}

HRESULT CPacedVideoStream::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  BITMAPINFOHEADER h{};
  if (!isRgb24Frame(m_mt, &h)) return E_UNEXPECTED;
  return decideFrameBuffers(allocator, request, DIBSIZE(h), 2);
}

// Makes the next FillBuffer take its due time from the clock and restarts the timestamps at zero.
HRESULT CPacedVideoStream::OnThreadStartPlay() {
  _first = true;
  _streamTime = 0;
  return S_OK;
}

// Sleeps at most 10 ms at a time and checks CheckRequest between sleeps, so a pending command ends
// the wait promptly instead of after a whole frame period.
void CPacedVideoStream::waitUntil(std::chrono::steady_clock::time_point until) {
  using namespace std::chrono_literals;
  for (;;) {
    DWORD command = 0;
    if (CheckRequest(&command)) return;
    const auto now = std::chrono::steady_clock::now();
    if (now >= until) return;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(until - now, 10ms));
  }
}

HRESULT CPacedVideoStream::FillBuffer(IMediaSample* sample) {
  int width = 0, height = 0, rate = 0;
  _owner->videoFormat(&width, &height, &rate);
  // The rate is read again for each frame; at 25 fps the period is 1,000,000 / 25 = 40,000 µs, and
  // usableFrameRate keeps the divisor between 1 and 60.
  const auto period = std::chrono::microseconds(1'000'000 / usableFrameRate(rate));
  const auto now = std::chrono::steady_clock::now();
  if (_first) {
    _first = false;
    _next = now;
  } else if (now > _next + period) {
    _next = now;  // fell behind (a slow consumer): keep the pace from here
  }
  waitUntil(_next);
  _next += period;

  BITMAPINFOHEADER h{};
  BYTE* data = nullptr;
  // Size comes from the connected type m_mt, not from the owner's current size, so a later size
  // change cannot make the owner draw more than the negotiated sample holds.
  if (!isRgb24Frame(m_mt, &h) || FAILED(sample->GetPointer(&data)) || data == nullptr) return E_UNEXPECTED;
  const LONG size = static_cast<LONG>(DIBSIZE(h));
  if (sample->GetSize() < size) return E_UNEXPECTED;
  _owner->drawFrame({data, static_cast<int>(h.biWidth), static_cast<int>(h.biHeight),
                     static_cast<std::size_t>(DIBWIDTHBYTES(h))});
  sample->SetActualDataLength(size);

  REFERENCE_TIME start = _streamTime;
  // Times are in 100 ns units: 40,000 µs becomes 400,000. They advance by whole periods and ignore
  // how late a frame actually went out.
  REFERENCE_TIME stop = start + std::chrono::duration_cast<std::chrono::nanoseconds>(period).count() / 100;
  _streamTime = stop;
  sample->SetTime(&start, &stop);
  sample->SetSyncPoint(TRUE);
  return S_OK;
}
