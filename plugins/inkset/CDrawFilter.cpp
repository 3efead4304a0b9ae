/*
 * Holds the work both draw filters share: the input type check, handing each sample to the
 * subclass's draw(), the property page list and the on switch. Transform reads the frame's size
 * from the input pin's current media type on every sample. It then calls draw() under _lock, the
 * same lock the on switch's getter and setter take.
 */
#include "CDrawFilter.h"

#include <algorithm>

#include "media_errors.h"
#include "video_filter_support.h"
#include "video_frame_format.h"

CDrawFilter::CDrawFilter(const char* name, REFCLSID clsid, REFCLSID page)
    : CTransInPlaceFilter(name, nullptr, clsid, nullptr, true), _page(page) {}

HRESULT CDrawFilter::CheckInputType(const CMediaType* mt) {
  VideoFrameFormat f;
  if (mt == nullptr || !(mt->majortype == MEDIATYPE_Video) || !(mt->subtype == MEDIASUBTYPE_RGB24) ||
      !readVideoFrameFormat(*mt, f))
    return VFW_E_TYPE_NOT_ACCEPTED;
  return S_OK;
}

HRESULT CDrawFilter::Transform(IMediaSample* sample) {
  BYTE* data = nullptr;
  // A sample without a buffer passes through unchanged and the stream keeps running.
  if (FAILED(sample->GetPointer(&data)) || data == nullptr) return S_OK;
  VideoFrameFormat f;
  if (m_pInput == nullptr || !readVideoFrameFormat(m_pInput->CurrentMediaType(), f)) return S_OK;
  // Clamps the valid length to 0..GetSize(), so draw() never gets a negative or oversized length.
  // For example, an actual length of -1 becomes 0.
  const auto length = static_cast<std::size_t>(std::clamp<LONG>(sample->GetActualDataLength(), 0, sample->GetSize()));
  std::lock_guard lock(_lock);
  if (_on) draw(data, length, f.width, f.height, f.stride());
  return S_OK;
}

HRESULT CDrawFilter::GetClassID(CLSID* clsid) { return CTransInPlaceFilter::GetClassID(clsid); }

HRESULT CDrawFilter::GetPages(CAUUID* pages) { return platform::com::pageList(pages, {_page}); }

HRESULT CDrawFilter::getOn(bool* on) {
  std::lock_guard lock(_lock);
  *on = _on;
  return S_OK;
}

HRESULT CDrawFilter::setOn(bool on) {
  std::lock_guard lock(_lock);
  _on = on;
  return S_OK;
}
