/*
 * Cuts a region out of each RGB24 input frame into an output frame whose size comes from the
 * resolution code, with the region's corner set from pointer samples arriving on a third pin. The
 * output type is built from the connected input type and the code, and CheckTransform refuses any
 * output of another size, so a new code or a new input size reconnects the output. Transform reads
 * the code and the pointer record under _settingsLock, which the pointer thread, the interface
 * setters and persistence also take. The code is persisted as one 32-bit field.
 */
#include "video_extract_filter.h"

#include <algorithm>
#include <cstring>

#include "extract_region.h"
#include "media_errors.h"
#include "video_filter_support.h"
#include "video_frame_format.h"
#include "video_resolution.h"

CVideoExtractFilter::CVideoExtractFilter(HRESULT*) : CTransformFilter("VideoExtract", nullptr, CLSID_VideoExtract) {}

CVideoExtractFilter::~CVideoExtractFilter() { delete _pointerPin; }

HRESULT CVideoExtractFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IvzVideoExtract) return GetInterface(static_cast<IvzVideoExtract*>(this), ppv);
  if (riid == IID_IPersistStream) return GetInterface(static_cast<IPersistStream*>(this), ppv);
  if (riid == IID_ISpecifyPropertyPages) return GetInterface(static_cast<ISpecifyPropertyPages*>(this), ppv);
  return CTransformFilter::NonDelegatingQueryInterface(riid, ppv);
}

// ---- pins

CBasePin* CVideoExtractFilter::GetPin(int n) {
  // Every pin lookup runs the pointer-pin creation first; when it yields null, not even the two
  // video pins are returned.
  if (video_filter::makePointerPin(_pointerPin, "VideoExtract pointer input", this, this, &m_csFilter,
                                   u"PointerIn") == nullptr)
    return nullptr;
  // Indices 0 and 1 are the base's video input and output, 2 the pointer pin, matching
  // GetPinCount's 3.
  if (n == 0 || n == 1) return CTransformFilter::GetPin(n);
  return n == 2 ? _pointerPin : nullptr;
}

HRESULT CVideoExtractFilter::Stop() {
  const HRESULT hr = CTransformFilter::Stop();
  // The pointer pin is made inactive even when the base's Stop failed, and the base's result is
  // what the caller gets.
  if (_pointerPin != nullptr && _pointerPin->IsConnected()) _pointerPin->Inactive();
  return hr;
}

// ---- types

void CVideoExtractFilter::outputSize(int inWidth, int inHeight, int* width, int* height) const {
  // A code videoResolutionSize knows gives its fixed size; Through takes the input's size (640x480
  // in, 640x480 out); any other code, such as one read from a stream, falls back to
  // kDefaultResolution's size.
  if (videoResolutionSize(_code, width, height)) return;
  if (_code == kVideoResolutionThrough) {
    *width = inWidth;
    *height = inHeight;
    return;
  }
  videoResolutionSize(kDefaultResolution, width, height);
}

HRESULT CVideoExtractFilter::CheckInputType(const CMediaType* in) { return checkRgb24Input(in); }

HRESULT CVideoExtractFilter::CheckTransform(const CMediaType* in, const CMediaType* out) {
  VideoFrameFormat i, o;
  // Only a 24-bit RGB24 output whose size equals outputSize for this input under the current code
  // is accepted.
  if (in == nullptr || out == nullptr || !(out->subtype == MEDIASUBTYPE_RGB24) || !readVideoFrameFormat(*in, i) ||
      !readVideoFrameFormat(*out, o) || o.bitCount != 24)
    return E_INVALIDARG;
  // Taken because interface callers may change _code while the graph checks types.
  std::lock_guard lock(_settingsLock);
  int width = 0, height = 0;
  outputSize(i.width, i.height, &width, &height);
  return o.width == width && o.height == height ? S_OK : E_INVALIDARG;
}

HRESULT CVideoExtractFilter::GetMediaType(int position, CMediaType* mt) {
  if (position < 0) return E_INVALIDARG;
  // Exactly one output type is offered, at position 0.
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  VideoFrameFormat in;
  if (m_pInput == nullptr || !m_pInput->IsConnected() || !readVideoFrameFormat(m_pInput->CurrentMediaType(), in))
    return E_UNEXPECTED;
  VIDEOINFOHEADER inHeader;
  // The input header is copied only to carry its AvgTimePerFrame to the output type.
  std::memcpy(&inHeader, m_pInput->CurrentMediaType().pbFormat, sizeof inHeader);
  int width = 0, height = 0;
  {
    std::lock_guard lock(_settingsLock);
    outputSize(in.width, in.height, &width, &height);
  }
  const HRESULT hr = makeRgb24VideoType(mt, width, height, 0);
  if (FAILED(hr)) return hr;
  auto* vih = reinterpret_cast<VIDEOINFOHEADER*>(mt->pbFormat);
  vih->AvgTimePerFrame = inHeader.AvgTimePerFrame;
  return S_OK;
}

HRESULT CVideoExtractFilter::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  VideoFrameFormat out;
  if (m_pInput == nullptr || !m_pInput->IsConnected() || !readVideoFrameFormat(m_pOutput->CurrentMediaType(), out))
    return E_UNEXPECTED;
  // The buffers are sized by the output format's imageSize.
  return decideFrameBuffers(allocator, request, out.imageSize, 1);
}

HRESULT CVideoExtractFilter::SetMediaType(PIN_DIRECTION direction, const CMediaType* mt) {
  // A new input size changes the output of the pass-through code.
  if (direction == PINDIR_INPUT && m_pOutput != nullptr && m_pOutput->IsConnected() &&
      CheckTransform(mt, &m_pOutput->CurrentMediaType()) != S_OK)
    ReconnectPin(m_pOutput, nullptr);
  // No type is refused here; refusal happens in CheckInputType and CheckTransform.
  return S_OK;
}

// ---- frames

HRESULT CVideoExtractFilter::Transform(IMediaSample* in, IMediaSample* out) {
  BYTE* src = nullptr;
  BYTE* dst = nullptr;
  if (FAILED(in->GetPointer(&src)) || FAILED(out->GetPointer(&dst)) || src == nullptr || dst == nullptr)
    return E_UNEXPECTED;
  VideoFrameFormat i, o;
  if (!readVideoFrameFormat(m_pInput->CurrentMediaType(), i) || !readVideoFrameFormat(m_pOutput->CurrentMediaType(), o))
    return E_UNEXPECTED;
  // A short input frame is not read past its end.
  if (in->GetActualDataLength() < static_cast<LONG>(i.imageSize) || out->GetSize() < static_cast<LONG>(o.imageSize))
    return S_FALSE;
  // The stride is imageSize over the height: 176x144 RGB24 with 76032 bytes gives 528 bytes per
  // row.
  const platform::text::BitmapView inView{src, i.width, i.height, i.imageSize / static_cast<DWORD>(i.height)};
  const platform::text::BitmapView outView{dst, o.width, o.height, o.imageSize / static_cast<DWORD>(o.height)};
  // Without the pointer the region is centred; Through passes the whole frame.
  int left = (i.width - o.width) / 2, top = (i.height - o.height) / 2;
  {
    std::lock_guard lock(_settingsLock);
    // Under Through the output equals the input, so the centred corner is 0,0 and the pointer is
    // ignored; otherwise focusRegionCorner may move the centred corner, which for 640x480 in and
    // 176x144 out is left 232, top 168.
    if (_code != kVideoResolutionThrough)
      video_filter::focusRegionCorner(_pointerPin, false, _pointer, i.width, i.height, o.width, o.height, &left, &top);
  }
  copyRegion(inView, left, top, outView);
  // The output is always marked as one full image.
  out->SetActualDataLength(static_cast<LONG>(o.imageSize));
  return S_OK;
}

HRESULT CVideoExtractFilter::ReceivePointerSample(IMediaSample* sample, CPointerInputPin*) {
  // Runs on the pointer stream's thread and updates _pointer under the same lock Transform reads
  // it with.
  return applyPointerSample(sample, _pointer, _settingsLock);
}

// ---- IvzVideoExtract

HRESULT CVideoExtractFilter::getOutputVideoResolution(int* code) {
  if (code == nullptr) return E_POINTER;
  std::lock_guard lock(_settingsLock);
  *code = _code;
  return S_OK;
}

HRESULT CVideoExtractFilter::setOutputVideoResolution(int code) {
  {
    std::lock_guard lock(_settingsLock);
    // When change reports no change, neither the dirty flag is set nor the output reconnected.
    if (!video_filter::change(_code, code)) return S_OK;
    SetDirty(true);
  }
  // Without the settings lock: the graph calls back into the filter.
  reconnectOutput();
  return S_OK;
}

void CVideoExtractFilter::reconnectOutput() {
  // Reconnecting with a null type makes the output renegotiate through GetMediaType under the new
  // code.
  if (m_pOutput != nullptr && m_pOutput->IsConnected()) ReconnectPin(m_pOutput, nullptr);
}

// ---- persistence and pages

HRESULT CVideoExtractFilter::GetClassID(CLSID* clsid) {
  if (clsid == nullptr) return E_POINTER;
  *clsid = CLSID_VideoExtract;
  return S_OK;
}

HRESULT CVideoExtractFilter::GetPages(CAUUID* pages) { return platform::com::pageList(pages, {CLSID_VideoExtractProp}); }

HRESULT CVideoExtractFilter::WriteToStream(IStream* stream) {
  std::lock_guard lock(_settingsLock);
  // One int32, four bytes, matching kSavedFieldsSize and SizeMax.
  return platform::com::FieldStream(stream).put(std::int32_t{_code}).result();
}

HRESULT CVideoExtractFilter::ReadFromStream(IStream* stream) {
  std::int32_t code = 0;
  const HRESULT hr = platform::com::FieldStream(stream).get(&code).result();
  if (FAILED(hr)) return hr;
  std::lock_guard lock(_settingsLock);
  // The code is stored as read, without a check or a reconnect.
  _code = code;
  return S_OK;
}
