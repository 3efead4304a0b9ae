/*
 * Converts uncompressed video of the layouts in kLayouts into RGB24 of the same size. ReadInput is
 * the one gate for input types: it checks the layout, size limits and evenness, and type checks,
 * output type, buffer sizing and Transform all go through it. Transform hands each sample to
 * RawConverter. RawConverter maps the sample's planes into an AVFrame view without copying and
 * passes it to RgbConverter. When the sample's buffer has too little room after the picture for
 * the scaler, it converts from a padded copy instead.
 */
#include "colour_converter.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
}

#include <algorithm>
#include <cstring>

#include "mem_allocator.h"
#include "sysfilters_ids.h"

namespace platform::sysfilters {
namespace {

using media::fourCCGuid;
using media::makeFourCC;

// RGB rows are stored bottom-up. IYUV and I420 share one pixel format, and YV12 uses it too, with
// the chroma planes swapped.
const RawLayout kLayouts[] = {
    {MEDIASUBTYPE_RGB32, AV_PIX_FMT_BGRA, 32, true, false},
    {MEDIASUBTYPE_RGB565, AV_PIX_FMT_RGB565LE, 16, true, false},
    {MEDIASUBTYPE_RGB555, AV_PIX_FMT_RGB555LE, 16, true, false},
    {fourCCGuid(makeFourCC('Y', 'U', 'Y', '2')), AV_PIX_FMT_YUYV422, 16, false, false},
    {fourCCGuid(makeFourCC('U', 'Y', 'V', 'Y')), AV_PIX_FMT_UYVY422, 16, false, false},
    {fourCCGuid(makeFourCC('I', '4', '2', '0')), AV_PIX_FMT_YUV420P, 12, false, false},
    {fourCCGuid(makeFourCC('I', 'Y', 'U', 'V')), AV_PIX_FMT_YUV420P, 12, false, false},
    {fourCCGuid(makeFourCC('Y', 'V', '1', '2')), AV_PIX_FMT_YUV420P, 12, false, true},
    {fourCCGuid(makeFourCC('N', 'V', '1', '2')), AV_PIX_FMT_NV12, 12, false, false},
};

}  // namespace

std::span<const RawLayout> rawLayouts() { return kLayouts; }

CColourConverter::CColourConverter(HRESULT*)
    : CTransformFilter("Colour Space Converter", nullptr, CLSID_VzColourConverter) {}

const RawLayout* CColourConverter::ReadInput(const AM_MEDIA_TYPE& mt, int& width, int& height) {
  if (mt.majortype != MEDIATYPE_Video || mt.formattype != FORMAT_VideoInfo || !mt.pbFormat ||
      mt.cbFormat < sizeof(VIDEOINFOHEADER))
    return nullptr;
  VIDEOINFOHEADER vih;
  // The header is copied out, so it is read without relying on pbFormat's alignment.
  std::memcpy(&vih, mt.pbFormat, sizeof vih);
  for (const RawLayout& layout : kLayouts) {
    if (layout.subtype != mt.subtype) continue;
    const LONG w = vih.bmiHeader.biWidth, h = vih.bmiHeader.biHeight;
    // The width must be positive. The height may have either sign but not zero, and a negative
    // height means top-down rows. Both sides are bounded by kMaxPictureSide.
    if (w <= 0 || w > kMaxPictureSide || h == 0 || h > kMaxPictureSide || h < -kMaxPictureSide) return nullptr;
    // Only the 4:2:0 YUV layouts need even sides. For example, 641x480 is refused as I420 but
    // accepted as YUY2 or RGB32.
    if (layout.pixelFormat != AV_PIX_FMT_YUYV422 && layout.pixelFormat != AV_PIX_FMT_UYVY422 && !layout.bottomUp &&
        ((w | h) & 1))
      return nullptr;  // 4:2:0 needs even sizes
    // The out parameters are written only when a layout is found.
    width = w;
    height = h;
    return &layout;
  }
  return nullptr;
}

HRESULT CColourConverter::CheckInputType(const CMediaType* in) {
  int w = 0, h = 0;
  return in && ReadInput(*in, w, h) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CColourConverter::GetMediaType(int position, CMediaType* mt) {
  if (position < 0) return E_INVALIDARG;
  // Exactly one output type is offered.
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  int w = 0, h = 0;
  if (!m_pInput->IsConnected() || !ReadInput(m_pInput->CurrentMediaType(), w, h)) return E_UNEXPECTED;
  VIDEOINFOHEADER vih;
  // Safe only because ReadInput has already checked cbFormat. The output type uses the absolute
  // height and keeps the input's frame duration.
  std::memcpy(&vih, m_pInput->CurrentMediaType().pbFormat, sizeof vih);
  *mt = makeRgb24Type(w, h < 0 ? -h : h, vih.AvgTimePerFrame);
  return S_OK;
}

HRESULT CColourConverter::CheckTransform(const CMediaType* in, const CMediaType* out) {
  int w = 0, h = 0;
  VideoFormat to;
  if (!in || !out || !ReadInput(*in, w, h) || !readVideoType(*out, to) || to.codec) return VFW_E_TYPE_NOT_ACCEPTED;
  // to.codec being set means a compressed output, which is refused. The output height is compared
  // with the absolute input height, so a 320x-240 input matches a 320x240 output.
  return to.width == w && to.height == (h < 0 ? -h : h) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CColourConverter::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  VideoFormat out;
  if (!readVideoType(m_pOutput->CurrentMediaType(), out)) return E_UNEXPECTED;
  const long size = static_cast<long>(RgbConverter::dibSize(out.width, out.height));
  // Asks for at least two buffers, each large enough for one whole DIB.
  request->cBuffers = std::max<LONG>(request->cBuffers, 2);
  request->cbBuffer = std::max<LONG>(request->cbBuffer, static_cast<LONG>(size));
  ALLOCATOR_PROPERTIES actual{};
  const HRESULT hr = allocator->SetProperties(request, &actual);
  if (FAILED(hr)) return hr;
  return actual.cbBuffer < size ? E_FAIL : S_OK;
}

HRESULT CColourConverter::Transform(IMediaSample* in, IMediaSample* out) {
  int w = 0, h = 0;
  const RawLayout* layout = ReadInput(m_pInput->CurrentMediaType(), w, h);
  if (!layout) return E_UNEXPECTED;
  BYTE* src = nullptr;
  BYTE* dst = nullptr;
  in->GetPointer(&src);
  out->GetPointer(&dst);
  const auto size = static_cast<std::size_t>(std::max<LONG>(in->GetActualDataLength(), 0));
  // Counts the room CMemAllocator leaves after each buffer, which can let the converter read the
  // sample in place.
  const std::size_t readable = static_cast<std::size_t>(std::max<LONG>(in->GetSize(), 0)) + CMemAllocator::kRoomAfterBuffer;
  // A short sample is skipped.
  if (!src || !dst ||
      !_converter.toDib(*layout, src, size, w, h, dst, static_cast<std::size_t>(out->GetSize()), readable))
    return S_FALSE;
  // The length is always the full DIB of the absolute height, whatever the input length was.
  out->SetActualDataLength(static_cast<LONG>(RgbConverter::dibSize(w, h < 0 ? -h : h)));
  return S_OK;
}

bool RawConverter::toDib(const RawLayout& layout, const std::uint8_t* src, std::size_t size, int width, int height,
                         std::uint8_t* dst, std::size_t dstSize, std::size_t readable) {
  if (width <= 0 || height == 0) return false;
  const int rows = height < 0 ? -height : height;
  const auto format = static_cast<AVPixelFormat>(layout.pixelFormat);
  // RGB rows are padded to 4 bytes; YUV planes are packed.
  const int align = layout.bottomUp ? 4 : 1;
  // For example, I420 at 320x240 with an alignment of 1 needs 115200 bytes, and RGB32 at 320x240
  // with an alignment of 4 needs 307200 bytes.
  const int needed = av_image_get_buffer_size(format, width, rows, align);
  // A sample shorter than the picture is refused, so the scaler never reads beyond what was
  // delivered.
  if (needed < 0 || size < static_cast<std::size_t>(needed)) return false;
  // The view frame is allocated once and reused. It only points into src and owns no buffers.
  if (!_view) _view.reset(av_frame_alloc());
  if (!_view) return false;
  AVFrame& view = *_view;
  // Points the view's planes and strides into src without copying.
  if (av_image_fill_arrays(view.data, view.linesize, src, format, width, rows, align) < 0) return false;
  // Swapping the plane pointers lets YV12 be read as YUV420P.
  if (layout.swapChroma) std::swap(view.data[1], view.data[2]);
  // Only bottom-up RGB with a positive height is flipped. A negative height is already top-down.
  if (layout.bottomUp && height > 0) {
    // Start at the last stored row and step backwards.
    view.data[0] += static_cast<std::ptrdiff_t>(view.linesize[0]) * (rows - 1);
    view.linesize[0] = -view.linesize[0];
  }
  view.format = format;
  view.width = width;
  view.height = rows;
  // The scaler reads past the picture's end: in place only where the buffer
  // has room there, else from a padded copy.
  const AVFrame* from = &view;
  // readable defaults to 0, so the sample's own size is used. For example, with needed = 115200,
  // the sample is read in place only if at least 115200 + kReadRoom bytes are readable.
  _readInPlace = std::max(size, readable) >= static_cast<std::size_t>(needed) + RgbConverter::kReadRoom;
  if (!_readInPlace) {
    // _frame is prepared for this format and size, then the planes are copied into it, so the
    // scaler reads padded memory.
    if (!preparePicture(_frame, format, width, rows)) return false;
    av_image_copy(_frame->data, _frame->linesize, const_cast<const std::uint8_t**>(view.data), view.linesize, format,
                  width, rows);
    from = _frame.get();
  }
  // Both paths end in the same RgbConverter call with the caller's DIB buffer.
  return _converter.toDib(*from, dst, dstSize, width, rows);
}

}  // namespace platform::sysfilters
