/*
 * Transform filter that decodes compressed video to RGB24 through VideoDecoder. Type checks read
 * the input with readVideoType, and a single RGB24 output type is offered at the shown size.
 * StartStreaming opens the decoder. Process feeds each sample, and DeliverFrame timestamps each
 * picture and converts it into an output buffer. The DV subclass accepts only dvsd input and can
 * halve its output size through IIPDVDec.
 */
#include "video_decoder_filter.h"

#include "sysfilters_ids.h"

namespace platform::sysfilters {

CVideoDecoderFilter::CVideoDecoderFilter(HRESULT*)
    : CVideoDecoderFilter("Video Decoder", CLSID_VzVideoDecoder, false) {}

// `dv` picks which side of the split in CheckInputType this instance accepts: true for dvsd only,
// false for everything but dvsd.
CVideoDecoderFilter::CVideoDecoderFilter(const char* name, REFCLSID clsid, bool dv)
    : CCodecFilter(name, clsid), _dv(dv) {}

bool CVideoDecoderFilter::InputFormat(VideoFormat& format) {
  return m_pInput && m_pInput->IsConnected() && readVideoType(m_pInput->CurrentMediaType(), format);
}

HRESULT CVideoDecoderFilter::CheckInputType(const CMediaType* in) {
  VideoFormat f;
  if (!in || !readVideoType(*in, f) || !f.codec) return VFW_E_TYPE_NOT_ACCEPTED;
  const bool dv = f.codec->subtype == MEDIASUBTYPE_dvsd;
  // The generic decoder refuses DV and the DV decoder refuses everything else. Either one also
  // refuses a codec with no decoder.
  if (dv != _dv || !hasDecoder(*f.codec)) return VFW_E_TYPE_NOT_ACCEPTED;
  return S_OK;
}

FrameSize CVideoDecoderFilter::ShownSize(const VideoFormat& format) const {
  FrameSize size = shownSize(format);
  // OutputSize changes the size only when the format gives no picture width. With DV at half
  // resolution, 720×576 becomes 360×288.
  if (format.pictureWidth <= 0) OutputSize(size.width, size.height);
  return size;
}

HRESULT CVideoDecoderFilter::GetMediaType(int position, CMediaType* mt) {
  if (position < 0) return E_INVALIDARG;
  // Only position 0 is offered.
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  VideoFormat f;
  if (!InputFormat(f)) return E_UNEXPECTED;
  const FrameSize size = ShownSize(f);
  *mt = makeRgb24Type(size.width, size.height, f.frameDuration);
  return S_OK;
}

HRESULT CVideoDecoderFilter::CheckTransform(const CMediaType* in, const CMediaType* out) {
  VideoFormat from, to;
  // The output must be uncompressed (no codec) and exactly the shown size of the input.
  if (!in || !out || !readVideoType(*in, from) || !readVideoType(*out, to) || to.codec) return VFW_E_TYPE_NOT_ACCEPTED;
  const FrameSize size = ShownSize(from);
  return to.width == size.width && to.height == size.height ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CVideoDecoderFilter::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  VideoFormat out;
  if (!readVideoType(m_pOutput->CurrentMediaType(), out)) return E_UNEXPECTED;
  // Three output buffers, each large enough for one RGB24 DIB at the output size.
  return SetBuffers(allocator, request, 3, static_cast<long>(RgbConverter::dibSize(out.width, out.height)));
}

HRESULT CVideoDecoderFilter::StartStreaming() {
  VideoFormat in, out;
  if (!InputFormat(in) || !readVideoType(m_pOutput->CurrentMediaType(), out)) return E_UNEXPECTED;
  if (!_decoder.open(in.codec->codecId, in.width, in.height, in.extradata)) return E_FAIL;
  _width = out.width;
  _height = out.height;
  // REFERENCE_TIME is in 100 ns units, so the default 333333 gives about 33.3 ms per picture.
  _duration = in.frameDuration > 0 ? in.frameDuration : 333'333;
  _next = 0;
  return CCodecFilter::StartStreaming();
}

HRESULT CVideoDecoderFilter::StopStreaming() {
  // A fresh VideoDecoder replaces the open one, so isOpen() is false until the next
  // StartStreaming.
  _decoder = VideoDecoder();
  return S_OK;
}

HRESULT CVideoDecoderFilter::DeliverFrame(const AVFrame& frame, std::int64_t time) {
  // A picture without a time starts where the previous one ended. With a duration of 400000 after
  // a picture at 0, it starts at 400000.
  const REFERENCE_TIME start = time == VideoDecoder::kNoTime ? _next : time;
  _next = start + _duration;
  return DeliverOutput(start, start + _duration, true, [&](BYTE* data, long capacity) {
    const std::size_t size = RgbConverter::dibSize(_width, _height);
    if (!_converter.toDib(frame, data, static_cast<std::size_t>(capacity), _width, _height)) return -1L;
    return static_cast<long>(size);
  });
}

HRESULT CVideoDecoderFilter::Process(IMediaSample* in) {
  BYTE* data = nullptr;
  if (FAILED(in->GetPointer(&data)) || !data) return E_POINTER;
  const REFERENCE_TIME time = StartTime(in, VideoDecoder::kNoTime);
  // Cleared for each sample so an earlier delivery failure cannot be reported again.
  _deliverResult = S_OK;
  const bool ok = _decoder.decode(data, static_cast<std::size_t>(in->GetActualDataLength()), time,
                                  [this](const AVFrame& frame, std::int64_t t) {
                                    _deliverResult = DeliverFrame(frame, t);
                                    return SUCCEEDED(_deliverResult);
                                  });
  // A delivery failure is returned as is, ahead of the general E_FAIL.
  if (FAILED(_deliverResult)) return _deliverResult;
  return ok ? S_OK : E_FAIL;
}

HRESULT CVideoDecoderFilter::Drain() {
  _deliverResult = S_OK;
  _decoder.drain([this](const AVFrame& frame, std::int64_t t) {
    _deliverResult = DeliverFrame(frame, t);
    return SUCCEEDED(_deliverResult);
  });
  // Only the delivery result is returned; drain's own result is not used.
  return _deliverResult;
}

void CVideoDecoderFilter::Reset() { _decoder.reset(); }

CDVDecoderFilter::CDVDecoderFilter(HRESULT*) : CVideoDecoderFilter("DV Video Decoder", CLSID_VzDVDecoder, true) {}

HRESULT CDVDecoderFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IIPDVDec) return GetInterface(static_cast<IIPDVDec*>(this), ppv);
  return CVideoDecoderFilter::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CDVDecoderFilter::get_IPDisplay(int* resolution) {
  if (!resolution) return E_POINTER;
  *resolution = _display;
  return S_OK;
}

HRESULT CDVDecoderFilter::put_IPDisplay(int resolution) {
  if (resolution != DVRESOLUTION_FULL && resolution != DVRESOLUTION_HALF) return E_INVALIDARG;
  // exchange stores the new value and returns the old one; if they are equal there is nothing to
  // do.
  if (_display.exchange(resolution) == resolution) return S_OK;
  CAutoLock lock(&m_csFilter);
  // A connected output takes the new size through a reconnection.
  if (m_pOutput && m_pOutput->IsConnected() && IsStopped()) return ReconnectPin(m_pOutput, nullptr);
  return S_OK;
}

void CDVDecoderFilter::OutputSize(int& width, int& height) const {
  // Integer halving, so an odd size rounds down.
  if (_display == DVRESOLUTION_HALF) {
    width /= 2;
    height /= 2;
  }
}

}  // namespace platform::sysfilters
