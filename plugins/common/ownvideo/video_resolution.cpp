/*
 * Maps resolution codes 0..15 to frame sizes and names through kSizes; code 16 has a name but no
 * size. Builds the RGB24 VideoInfo type the sources offer, checks RGB24 input types, and asks an
 * allocator for frame buffers, failing when it grants less.
 */
#include "video_resolution.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base_filter.h"
#include "base_pin.h"
#include "media_errors.h"

namespace {

// The largest width or height that checkRgb24Input accepts.
constexpr int kMaxFrameExtent = 16384;

struct FrameSize {
  int width, height;
  const char* name;
};

// 14 and 15 are both the wide standard-definition size.
constexpr FrameSize kSizes[kVideoResolutionThrough] = {
    {128, 96, "SQCIF"},        {176, 144, "QCIF"},         {352, 288, "CIF"},          {160, 120, "160x120"},
    {320, 240, "320x240"},     {360, 240, "360x240"},      {640, 480, "640x480"},      {720, 480, "720x480"},
    {800, 600, "800x600"},     {1024, 768, "1024x768"},    {1280, 1024, "1280x1024"},  {1600, 1200, "1600x1200"},
    {1280, 720, "HDTV 720p"},  {1920, 1080, "HDTV 1080i"}, {852, 480, "SDTV 480p"},    {852, 480, "SDTV 480i"}};

}  // namespace

// Both outputs are zeroed on failure, so a caller never keeps stale sizes.
bool videoResolutionSize(int code, int* width, int* height) {
  if (code < 0 || code >= kVideoResolutionThrough) {
    *width = *height = 0;
    return false;
  }
  *width = kSizes[code].width;
  *height = kSizes[code].height;
  return true;
}

// Code 16 has a name but no entry in kSizes; any other out-of-range code gives an empty name.
const char* videoResolutionName(int code) {
  if (code == kVideoResolutionThrough) return "Through";
  return code >= 0 && code < kVideoResolutionThrough ? kSizes[code].name : "";
}

// Keeps the pacing's divisor positive: 0 or less becomes 1, and 120 becomes 60.
int usableFrameRate(int rate) { return std::clamp(rate, 1, 60); }

HRESULT makeRgb24VideoType(CMediaType* mt, int width, int height, int frameRate) {
  mt->InitMediaType();
  auto* vih = reinterpret_cast<VIDEOINFOHEADER*>(mt->AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
  if (vih == nullptr) return E_OUTOFMEMORY;
  BITMAPINFOHEADER& h = vih->bmiHeader;
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = 24;
  h.biCompression = 0;  // BI_RGB
  // DIBSIZE rounds each row up to 4 bytes; at 176 x 144 that is 528 bytes per row times 144 rows.
  h.biSizeImage = DIBSIZE(h);
  vih->rcSource = RECT{0, 0, width, height};
  vih->rcTarget = vih->rcSource;
  // A frame rate of 25 gives 400,000 units of 100 ns per frame; for a rate of 0 or less the field
  // is not set here.
  if (frameRate > 0) vih->AvgTimePerFrame = 10'000'000 / frameRate;
  // Bits per second = 8 * image bytes * rate, capped at the DWORD maximum; 1920 x 1080 at 60 fps
  // gives 2,985,984,000, which fits. A rate below 1 counts as 1.
  vih->dwBitRate = static_cast<DWORD>(std::min<unsigned long long>(
      0xFFFFFFFFull, 8ull * h.biSizeImage * static_cast<unsigned>(std::max(frameRate, 1))));
  mt->SetType(&MEDIATYPE_Video);
  mt->SetSubtype(&MEDIASUBTYPE_RGB24);
  mt->SetFormatType(&FORMAT_VideoInfo);
  mt->SetSampleSize(h.biSizeImage);
  mt->SetTemporalCompression(FALSE);
  return S_OK;
}

// Same checks as the stream's RGB24 test, but with this file's own extent limit.
HRESULT checkRgb24Input(const CMediaType* mt) {
  if (mt == nullptr || !(mt->majortype == MEDIATYPE_Video) || !(mt->subtype == MEDIASUBTYPE_RGB24) ||
      !(mt->formattype == FORMAT_VideoInfo) || mt->pbFormat == nullptr || mt->cbFormat < sizeof(VIDEOINFOHEADER))
    return E_INVALIDARG;
  VIDEOINFOHEADER vih;
  std::memcpy(&vih, mt->pbFormat, sizeof vih);
  const BITMAPINFOHEADER& h = vih.bmiHeader;
  return h.biBitCount == 24 && h.biWidth > 0 && h.biHeight > 0 && h.biWidth <= kMaxFrameExtent &&
                 h.biHeight <= kMaxFrameExtent
             ? S_OK
             : E_INVALIDARG;
}

HRESULT decideFrameBuffers(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request, DWORD imageSize, LONG minBuffers) {
  // Caps the size at the LONG maximum so the cast cannot wrap to a negative number.
  const LONG size = static_cast<LONG>(std::min<DWORD>(imageSize, 0x7FFFFFFF));
  // Only raises what the request already asks for; an alignment of 0 becomes 1.
  request->cBuffers = std::max(request->cBuffers, minBuffers);
  request->cbBuffer = std::max(request->cbBuffer, size);
  request->cbAlign = std::max<LONG>(request->cbAlign, 1);
  ALLOCATOR_PROPERTIES actual{};
  const HRESULT hr = allocator->SetProperties(request, &actual);
  if (FAILED(hr)) return hr;
  // SetProperties may grant something other than the request, so fewer buffers than minBuffers or
  // buffers smaller than a frame count as failure.
  return actual.cBuffers < minBuffers || actual.cbBuffer < size ? E_FAIL : S_OK;
}

