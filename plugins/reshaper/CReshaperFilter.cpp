/*
 * Rescales uncompressed RGB8, RGB555, RGB565 or RGB24 frames to a chosen size while keeping their
 * colour format. CheckInputType accepts input only as the size and colour settings allow.
 * GetMediaType offers the input's type at an output size taken, in order, from an explicit frame
 * size, the output resolution code, or the input's own size. DecideBufferSize asks for one buffer
 * of that size, and Transform scales each sample under _lock. Setters store values under _lock and
 * mark the filter dirty, then reconnect the affected pins once the lock is released. Only the
 * three codes are saved, not the explicit size.
 */
#include "CReshaperFilter.h"

#include <algorithm>
#include <cstring>

#include "media_errors.h"
#include "reshaper_scale.h"
#include "runtime.h"
#include "video_filter_support.h"
#include "video_frame_format.h"

using reshaper::FrameSize;

CReshaperFilter::CReshaperFilter() : CTransformFilter("Reshaper", nullptr, CLSID_Reshaper) {}

HRESULT CReshaperFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IvzReshaper) return GetInterface(static_cast<IvzReshaper*>(this), ppv);
  if (riid == IID_IvzReshaperFrameSize) return GetInterface(static_cast<IvzReshaperFrameSize*>(this), ppv);
  if (riid == IID_IPersistStream) return GetInterface(static_cast<IPersistStream*>(this), ppv);
  if (riid == IID_ISpecifyPropertyPages) return GetInterface(static_cast<ISpecifyPropertyPages*>(this), ppv);
  return CTransformFilter::NonDelegatingQueryInterface(riid, ppv);
}

// ---- types

HRESULT CReshaperFilter::CheckInputType(const CMediaType* in) {
  // Only the four formats with their own bit depth: any other would leave
  // the output buffers unwritten.
  VideoFrameFormat f;
  if (in == nullptr || !readVideoFrameFormat(*in, f)) return E_INVALIDARG;
  const int colour = reshaper::colourOfSubtype(in->subtype);
  // The subtype must name a concrete colour format whose bit depth equals the header's bit count,
  // so an RGB565 subtype that claims 24 bits is refused.
  if (colour == reshaper::kAnyColour || f.bitCount != reshaper::bitsOfColour(colour)) return E_INVALIDARG;
  std::lock_guard lock(_lock);
  // A colour setting outside 0 to kAnyColour - 1, kAnyColour included, accepts any of the four
  // formats.
  if (_inputColour >= 0 && _inputColour < reshaper::kAnyColour && colour != _inputColour) return E_INVALIDARG;
  // A resolution setting outside 0 to kAnySize refuses every input.
  if (_inputResolution < 0 || _inputResolution > reshaper::kAnySize) return E_INVALIDARG;
  if (_inputResolution == reshaper::kAnySize) return S_OK;
  FrameSize size;
  reshaper::sizeOfCode(_inputResolution, &size);
  // Any other code requires the frame to match that code's size exactly.
  return size.width == f.width && size.height == f.height ? S_OK : E_INVALIDARG;
}

// The output must carry a full VIDEOINFOHEADER with the input's subtype, and its source rectangle
// must span the whole bitmap. A cropped rcSource is refused.
HRESULT CReshaperFilter::CheckTransform(const CMediaType*, const CMediaType* out) {
  if (out == nullptr || !(out->formattype == FORMAT_VideoInfo) || out->pbFormat == nullptr ||
      out->cbFormat < sizeof(VIDEOINFOHEADER))
    return E_INVALIDARG;
  if (m_pInput != nullptr && m_pInput->IsConnected() && !(out->subtype == m_pInput->CurrentMediaType().subtype))
    return E_INVALIDARG;
  VIDEOINFOHEADER vih;
  std::memcpy(&vih, out->pbFormat, sizeof vih);
  if (vih.rcSource.right != vih.bmiHeader.biWidth || vih.rcSource.bottom != vih.bmiHeader.biHeight)
    return E_INVALIDARG;
  return S_OK;
}

// Only position 0 is offered, and it can only be built from a connected input.
HRESULT CReshaperFilter::GetMediaType(int position, CMediaType* mt) {
  std::lock_guard lock(_lock);
  if (position < 0) return E_INVALIDARG;
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  if (m_pInput == nullptr || !m_pInput->IsConnected()) return E_UNEXPECTED;
  const CMediaType& in = m_pInput->CurrentMediaType();
  if (FAILED(mt->Set(in))) return E_OUTOFMEMORY;
  auto* vi = reinterpret_cast<VIDEOINFO*>(mt->AllocFormatBuffer(sizeof(VIDEOINFO)));
  if (vi == nullptr) return E_OUTOFMEMORY;
  InitVideoInfoFromInput(in, vi);
  BITMAPINFOHEADER& h = vi->bmiHeader;
  // Zeroed so that "any size" gives 0 x 0 when the input has no readable header.
  BITMAPINFOHEADER inHeader{};  // the input size, for "any size"
  if (in.pbFormat != nullptr && in.cbFormat >= sizeof(VIDEOINFOHEADER))
    std::memcpy(&inHeader, in.pbFormat + offsetof(VIDEOINFOHEADER, bmiHeader), sizeof inHeader);
  FrameSize size;
  if (_outputSize.width > 0)
    size = _outputSize;
  else if (_outputResolution == reshaper::kAnySize)
    size = {inHeader.biWidth, inHeader.biHeight};
  else
    reshaper::sizeOfCode(_outputResolution, &size);
  h.biWidth = size.width;
  h.biHeight = size.height;
  h.biPlanes = 1;
  // The image size is computed only after width and height are final, so the sample size matches
  // the new dimensions.
  h.biSizeImage = DIBSIZE(h);
  vi->rcSource = RECT{0, 0, size.width, size.height};
  mt->SetType(&MEDIATYPE_Video);
  mt->SetFormatType(&FORMAT_VideoInfo);
  mt->SetSampleSize(h.biSizeImage);
  mt->SetTemporalCompression(FALSE);
  return S_OK;
}

// One buffer of exactly one output frame is requested. If the allocator grants fewer buffers or
// smaller ones, the connection fails instead of streaming into short buffers.
HRESULT CReshaperFilter::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  if (m_pInput == nullptr || !m_pInput->IsConnected()) return E_UNEXPECTED;
  const CMediaType& out = m_pOutput->CurrentMediaType();
  if (out.pbFormat == nullptr || out.cbFormat < sizeof(VIDEOINFOHEADER)) return E_UNEXPECTED;
  VIDEOINFOHEADER vih;
  std::memcpy(&vih, out.pbFormat, sizeof vih);
  const DWORD size = DIBSIZE(vih.bmiHeader);
  request->cBuffers = 1;
  request->cbBuffer = static_cast<LONG>(size);
  ALLOCATOR_PROPERTIES actual{};
  const HRESULT hr = allocator->SetProperties(request, &actual);
  if (FAILED(hr)) return hr;
  if (actual.cBuffers < 1 || actual.cbBuffer < static_cast<LONG>(size)) return E_FAIL;
  return S_OK;
}

// When a new input type arrives while the output is connected with a type that differs from it,
// the output is handed back to the graph to be reconnected.
HRESULT CReshaperFilter::SetMediaType(PIN_DIRECTION direction, const CMediaType* mt) {
  if (direction == PINDIR_INPUT && m_pInput->IsConnected() && m_pOutput != nullptr && m_pOutput->IsConnected() &&
      !(m_pOutput->CurrentMediaType() == *mt))
    ReconnectPin(m_pOutput, nullptr);
  return S_OK;
}

// ---- frames

HRESULT CReshaperFilter::Transform(IMediaSample* in, IMediaSample* out) {
  BYTE* src = nullptr;
  BYTE* dst = nullptr;
  if (FAILED(in->GetPointer(&src)) || FAILED(out->GetPointer(&dst)) || src == nullptr || dst == nullptr)
    return E_UNEXPECTED;
  {
    std::lock_guard lock(_lock);
    VideoFrameFormat inFormat, outFormat;
    std::size_t written = 0;
    if (readVideoFrameFormat(m_pInput->CurrentMediaType(), inFormat) &&
        readVideoFrameFormat(m_pOutput->CurrentMediaType(), outFormat)) {
      // The actual length is clamped to 0 through the buffer size, so a bad length can never claim
      // more source bytes than the sample holds.
      const auto inLength = static_cast<std::size_t>(std::clamp<LONG>(in->GetActualDataLength(), 0, in->GetSize()));
      const auto outLength = static_cast<std::size_t>(std::max<LONG>(out->GetSize(), 0));
      // Bytes per pixel come from the bit count: 1 for RGB8, 2 for RGB555 and RGB565, 3 for RGB24.
      // The value returned becomes the output's length.
      written = reshaper::scaleFrame({src, inLength, inFormat.width, inFormat.height, inFormat.stride()},
                                     {dst, outLength, outFormat.width, outFormat.height, outFormat.stride()},
                                     inFormat.bitCount / 8);
    }
    // If either format can't be read, written stays 0 and an empty sample goes downstream instead
    // of an error.
    out->SetActualDataLength(static_cast<LONG>(written));
  }
  return S_OK;  // times and flags: the base's InitializeOutputSample copied them
}

// ---- IvzReshaper

bool CReshaperFilter::store(int& field, int value) {
  std::lock_guard lock(_lock);
  if (!video_filter::change(field, value)) return false;
  SetDirty(true);
  return true;
}

// Unconnected pins are skipped. A connected pin goes back to the graph with no preferred type, and
// the graph then renegotiates it through GetMediaType.
void CReshaperFilter::reconnect(CBasePin* pin) {
  if (pin != nullptr && pin->IsConnected()) ReconnectPin(pin, nullptr);
}

HRESULT CReshaperFilter::getInputVideoResolution(int* code) {
  std::lock_guard lock(_lock);
  *code = _inputResolution;
  return S_OK;
}

HRESULT CReshaperFilter::setInputVideoResolution(int code) {
  if (store(_inputResolution, code)) reconnect(GetPin(0));
  return S_OK;
}

HRESULT CReshaperFilter::resetInputVideoResolution() { return setInputVideoResolution(reshaper::kAnySize); }

HRESULT CReshaperFilter::getInputVideoColor(int* code) {
  std::lock_guard lock(_lock);
  *code = _inputColour;
  return S_OK;
}

// The colour decides what input is accepted, and CheckTransform requires the output subtype to
// equal the input's, so both pins reconnect.
HRESULT CReshaperFilter::setInputVideoColor(int code) {
  if (store(_inputColour, code)) {
    reconnect(GetPin(0));
    reconnect(GetPin(1));
  }
  return S_OK;
}

HRESULT CReshaperFilter::resetInputVideoColor() { return setInputVideoColor(reshaper::kAnyColour); }

HRESULT CReshaperFilter::getOutputVideoResolution(int* code) {
  std::lock_guard lock(_lock);
  *code = _outputResolution;
  return S_OK;
}

HRESULT CReshaperFilter::setOutputVideoResolution(int code) {
  if (store(_outputResolution, code)) reconnect(GetPin(1));
  return S_OK;
}

HRESULT CReshaperFilter::resetOutputVideoResolution() { return setOutputVideoResolution(0); }

// Callers hold _lock. Without an input, or with an unreadable format, the answer is kAnySize;
// otherwise it is the code of the input's size.
int CReshaperFilter::actualInputResolution() {
  VideoFrameFormat f;
  if (m_pInput == nullptr || !readVideoFrameFormat(m_pInput->CurrentMediaType(), f)) return reshaper::kAnySize;
  return reshaper::codeOfSize(f.width, f.height);
}

HRESULT CReshaperFilter::getActualInputVideoResolution(int* code) {
  std::lock_guard lock(_lock);
  *code = actualInputResolution();
  return S_OK;
}

HRESULT CReshaperFilter::getActualInputVideoColor(int* code) {
  std::lock_guard lock(_lock);
  // Only a VideoInfo input yields a colour code; anything else reports kAnyColour.
  const bool video = m_pInput != nullptr && m_pInput->CurrentMediaType().formattype == FORMAT_VideoInfo;
  *code = video ? reshaper::colourOfSubtype(m_pInput->CurrentMediaType().subtype) : reshaper::kAnyColour;
  return S_OK;
}

HRESULT CReshaperFilter::getActualOutputVideoResolution(int* code) {
  std::lock_guard lock(_lock);
  if (_outputSize.width > 0)
    *code = reshaper::codeOfSize(_outputSize.width, _outputSize.height);
  else
    *code = _outputResolution == reshaper::kAnySize ? actualInputResolution() : _outputResolution;
  return S_OK;
}

// A width or height outside 1 to kMaxVideoFrameExtent clears the size to 0 x 0, which brings back
// the code; for example (0, 480) gives 0 x 0. An unchanged size returns early with no reconnect,
// and the lock is released before the output is reconnected.
HRESULT CReshaperFilter::setOutputVideoSize(int width, int height) {
  const bool valid = width >= 1 && width <= kMaxVideoFrameExtent && height >= 1 && height <= kMaxVideoFrameExtent;
  const FrameSize size = valid ? FrameSize{width, height} : FrameSize{};
  {
    std::lock_guard lock(_lock);
    if (size.width == _outputSize.width && size.height == _outputSize.height) return S_OK;
    _outputSize = size;
  }
  reconnect(GetPin(1));
  return S_OK;
}

HRESULT CReshaperFilter::getOutputVideoSize(int* width, int* height) {
  std::lock_guard lock(_lock);
  *width = _outputSize.width;
  *height = _outputSize.height;
  return S_OK;
}

// Follows the same priority as GetMediaType, so the size reported here matches the one the output
// is offered.
FrameSize CReshaperFilter::outputSize() {
  if (_outputSize.width > 0) return _outputSize;
  FrameSize size;
  if (_outputResolution != reshaper::kAnySize) {
    reshaper::sizeOfCode(_outputResolution, &size);
    return size;
  }
  VideoFrameFormat f;
  if (m_pInput != nullptr && readVideoFrameFormat(m_pInput->CurrentMediaType(), f)) size = {f.width, f.height};
  return size;
}

HRESULT CReshaperFilter::getActualOutputVideoSize(int* width, int* height) {
  std::lock_guard lock(_lock);
  const FrameSize size = outputSize();
  *width = size.width;
  *height = size.height;
  return S_OK;
}

HRESULT CReshaperFilter::GetClassID(CLSID* clsid) { return CTransformFilter::GetClassID(clsid); }

HRESULT CReshaperFilter::GetPages(CAUUID* pages) { return platform::com::pageList(pages, {CLSID_ReshaperProp}); }

// ---- saved settings

HRESULT CReshaperFilter::WriteToStream(IStream* stream) {
  // Writes input resolution, output resolution and input colour, each as a 32-bit field;
  // ReadFromStream must read them in the same order. _outputSize is not saved.
  std::lock_guard lock(_lock);
  return platform::com::FieldStream(stream)
      .put<std::int32_t>(_inputResolution)
      .put<std::int32_t>(_outputResolution)
      .put<std::int32_t>(_inputColour)
      .result();
}

HRESULT CReshaperFilter::ReadFromStream(IStream* stream) {
  std::int32_t input = 0, output = 0, colour = 0;
  // All three fields are read into locals first, so a short or failed read leaves the settings as
  // they were. Loading does not reconnect any pin.
  const HRESULT hr = platform::com::FieldStream(stream).get(&input).get(&output).get(&colour).result();
  if (FAILED(hr)) return hr;
  std::lock_guard lock(_lock);
  _inputResolution = input;
  _outputResolution = output;
  _inputColour = colour;
  return S_OK;
}
