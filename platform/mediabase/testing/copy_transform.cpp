/*
 * Implements a pass-through video transform. The input takes only fixed-size FORMAT_VideoInfo
 * video of the chosen subtype, the output offers exactly the type the input is connected with, and
 * each sample's bytes are copied into a fresh output buffer while a count of copies is kept.
 */
#include "copy_transform.h"

#include <algorithm>
#include <cstring>

namespace platform::mediabase::testing {

CCopyTransform::CCopyTransform(HRESULT*, GUID subtype, long buffers)
    : CTransformFilter("copy transform", nullptr, CLSID_CopyTransform), _subtype(subtype), _buffers(buffers) {}

HRESULT CCopyTransform::CheckInputType(const CMediaType* in) {
  if (!(*in->Type() == MEDIATYPE_Video) || !(*in->Subtype() == _subtype) || !(*in->FormatType() == FORMAT_VideoInfo))
    return VFW_E_TYPE_NOT_ACCEPTED;
  // The format block must hold at least a whole VIDEOINFOHEADER, or reading it would run past its
  // end.
  if (in->FormatLength() < sizeof(VIDEOINFOHEADER) || !in->IsFixedSize()) return VFW_E_TYPE_NOT_ACCEPTED;
  return S_OK;
}

HRESULT CCopyTransform::CheckTransform(const CMediaType* in, const CMediaType* out) {
  return *in == *out ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CCopyTransform::GetMediaType(int position, CMediaType* mt) {
  if (position < 0) return E_INVALIDARG;
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  // The input pin must be connected first, since the only output type is its current type.
  return mt->Set(m_pInput->CurrentMediaType());
}

HRESULT CCopyTransform::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  ALLOCATOR_PROPERTIES wanted = *request;
  // Takes the larger of each ask: downstream wants 1 buffer and _buffers is 3, so 3 are asked; the
  // size is at least one sample of the input type.
  wanted.cBuffers = std::max<LONG>(wanted.cBuffers, _buffers);
  wanted.cbBuffer = std::max<LONG>(wanted.cbBuffer, static_cast<LONG>(m_pInput->CurrentMediaType().GetSampleSize()));
  ALLOCATOR_PROPERTIES actual{};
  const HRESULT hr = allocator->SetProperties(&wanted, &actual);
  if (FAILED(hr)) return hr;
  // The allocator may grant less than asked; a shortfall in either count or size fails the
  // connection.
  return actual.cBuffers < wanted.cBuffers || actual.cbBuffer < wanted.cbBuffer ? E_FAIL : S_OK;
}

HRESULT CCopyTransform::Transform(IMediaSample* in, IMediaSample* out) {
  BYTE* from = nullptr;
  BYTE* to = nullptr;
  in->GetPointer(&from);
  out->GetPointer(&to);
  const LONG length = in->GetActualDataLength();
  // A sample larger than the output buffer is refused, and nothing is copied.
  if (length > out->GetSize()) return E_UNEXPECTED;
  std::memcpy(to, from, static_cast<std::size_t>(length));
  out->SetActualDataLength(length);
  ++_transformed;
  return S_OK;
}

}  // namespace platform::mediabase::testing
