/*
 * Measures the level of PCM audio passing through an in-place transform that leaves the audio
 * unchanged. SetMediaType hands the connected format to the meter. Transform pushes each sample's
 * bytes, stamped with the clock's current time. getVolume asks the meter for the peak from one
 * evaluation time ago up to now. The clock, the meter and the evaluation time are touched only
 * under _lock, and only the evaluation time is saved and loaded.
 */
#include "CLoudmeterFilter.h"

#include "runtime.h"
#include "stream_io.h"

namespace {
constexpr int64_t kUnitsPerMs = 10000;
}

CLoudmeterFilter::CLoudmeterFilter(HRESULT* phr)
    : CTransInPlaceFilter("Loudmeter", nullptr, CLSID_Loudmeter, phr, true) {}

HRESULT CLoudmeterFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IvzLoudmeter) return GetInterface(static_cast<IvzLoudmeter*>(this), ppv);
  if (riid == IID_IPersistStream) return GetInterface(static_cast<IPersistStream*>(this), ppv);
  if (riid == IID_ISpecifyPropertyPages) return GetInterface(static_cast<ISpecifyPropertyPages*>(this), ppv);
  return CTransInPlaceFilter::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CLoudmeterFilter::CheckInputType(const CMediaType* mt) {
  // A null type is refused along with anything that is not PCM audio.
  if (mt == nullptr || *mt->Type() != MEDIATYPE_Audio || *mt->Subtype() != MEDIASUBTYPE_PCM)
    return VFW_E_TYPE_NOT_ACCEPTED;
  return S_OK;
}

HRESULT CLoudmeterFilter::SetMediaType(PIN_DIRECTION direction, const CMediaType* mt) {
  {
    std::lock_guard lock(_lock);
    // The meter takes the format on every call, for either pin direction, before the base class
    // records the type.
    _meter.setFormat(mt->Format(), mt->FormatLength());
  }
  return CTransInPlaceFilter::SetMediaType(direction, mt);
}

HRESULT CLoudmeterFilter::Transform(IMediaSample* sample) {
  BYTE* data = nullptr;
  // A sample whose data can't be reached, or that is empty, is not measured but still passes on,
  // since S_OK is returned.
  if (FAILED(sample->GetPointer(&data))) return S_OK;
  const LONG length = sample->GetActualDataLength();
  if (length <= 0) return S_OK;
  std::lock_guard lock(_lock);
  _clock.update();
  _meter.push(data, static_cast<uint32_t>(length), _clock.get());
  return S_OK;
}

HRESULT CLoudmeterFilter::getChannels(int16_t* channels) {
  std::lock_guard lock(_lock);
  *channels = static_cast<int16_t>(_meter.getChannels());
  return S_OK;
}

HRESULT CLoudmeterFilter::getBitsPerSample(int16_t* bits) {
  std::lock_guard lock(_lock);
  *bits = static_cast<int16_t>(_meter.getBitsPerSample());
  return S_OK;
}

HRESULT CLoudmeterFilter::getSamplesPerSec(int32_t* rate) {
  std::lock_guard lock(_lock);
  *rate = static_cast<int32_t>(_meter.getSamplesPerSec());
  return S_OK;
}

HRESULT CLoudmeterFilter::getVolume(int16_t levels[2]) {
  std::lock_guard lock(_lock);
  _clock.update();
  const int64_t now = _clock.get();
  // The window is the milliseconds times 10000 units, computed in 64 bits so any u32 time fits: 20
  // ms reaches 200000 units back from now.
  _meter.evaluate(levels, now - static_cast<int64_t>(uint64_t{_evaluationTime} * kUnitsPerMs), now);
  return S_OK;
}

HRESULT CLoudmeterFilter::getEvaluationTime(uint32_t* ms) {
  std::lock_guard lock(_lock);
  *ms = _evaluationTime;
  return S_OK;
}

HRESULT CLoudmeterFilter::setEvaluationTime(uint32_t ms) {
  std::lock_guard lock(_lock);
  _evaluationTime = ms;
  // Marks the settings changed so the new evaluation time is written on the next save.
  SetDirty(true);
  return S_OK;
}

HRESULT CLoudmeterFilter::GetClassID(CLSID* clsid) { return CTransInPlaceFilter::GetClassID(clsid); }

HRESULT CLoudmeterFilter::GetPages(CAUUID* pages) { return platform::com::pageList(pages, {CLSID_LoudmeterProp}); }

HRESULT CLoudmeterFilter::WriteToStream(IStream* stream) {
  std::lock_guard lock(_lock);
  return platform::com::writeLE(stream, _evaluationTime);
}

HRESULT CLoudmeterFilter::ReadFromStream(IStream* stream) {
  uint32_t ms = 0;
  // Read outside the lock; on a short or failing stream the error returns before _evaluationTime
  // is touched.
  const HRESULT hr = platform::com::readLE(stream, &ms);
  if (FAILED(hr)) return hr;
  std::lock_guard lock(_lock);
  _evaluationTime = ms;
  return S_OK;
}
