/*
 * Implements the pointer input pin. It accepts only the pointer stream type and checks streaming
 * state without looking at any output pin. While holding the owner's receive lock, it hands each
 * accepted sample to the owner's ReceivePointerSample. Flush calls take the filter-state lock, and
 * end of stream is absorbed after the state check. pointerSampleBytes gives the owner only the
 * sample's valid bytes.
 */
#include "CPointerInputPin.h"

#include "media_errors.h"
#include "media_types.h"
#include "PointerRecord.h"

CPointerInputPin::CPointerInputPin(const char* objectName, CBaseFilter* filter, PointerPinOwner* owner,
                                   CCritSec* stateLock, HRESULT* phr, LPCWSTR pinName, bool recheckOnSetMediaType)
    : CBaseInputPin(objectName, filter, stateLock, phr, pinName), _owner(owner), _recheck(recheckOnSetMediaType) {}

bool isPointerStreamType(const AM_MEDIA_TYPE& mt) {
  return mt.majortype == MEDIATYPE_Stream && mt.subtype == MEDIASUBTYPE_PointerRecord;
}

HRESULT CPointerInputPin::CheckMediaType(const CMediaType* mt) {
  return mt != nullptr && isPointerStreamType(*mt) ? S_OK : S_FALSE;
}

HRESULT CPointerInputPin::SetMediaType(const CMediaType* mt) {
  const HRESULT hr = CBaseInputPin::SetMediaType(mt);
  // With _recheck false the base's answer stands; otherwise a type the base accepted is tested
  // again, so a non-pointer type yields S_FALSE.
  if (FAILED(hr) || !_recheck) return hr;
  return CheckMediaType(mt);
}

HRESULT CPointerInputPin::CheckStreaming() {
  if (IsFlushing()) return S_FALSE;
  if (IsStopped()) return VFW_E_WRONG_STATE;
  if (m_bRunTimeError) return VFW_E_RUNTIME_ERROR;
  return S_OK;
}

HRESULT CPointerInputPin::Receive(IMediaSample* sample) {
  CAutoLock receive(_owner->PointerReceiveLock());
  // Any answer but S_OK from the base (S_FALSE while flushing, an error when stopped) returns
  // before the owner's record is touched.
  const HRESULT hr = CBaseInputPin::Receive(sample);
  if (hr != S_OK) return hr;
  return _owner->ReceivePointerSample(sample, this);
}

HRESULT CPointerInputPin::EndOfStream() {
  CAutoLock receive(_owner->PointerReceiveLock());
  return CheckStreaming();
}

HRESULT CPointerInputPin::BeginFlush() {
  CAutoLock state(m_pLock);
  const HRESULT hr = CBaseInputPin::BeginFlush();
  // Success codes other than S_OK from the base are reported as S_OK.
  return FAILED(hr) ? hr : S_OK;
}

HRESULT CPointerInputPin::EndFlush() {
  CAutoLock state(m_pLock);
  const HRESULT hr = CBaseInputPin::EndFlush();
  return FAILED(hr) ? hr : S_OK;
}

bool pointerSampleBytes(IMediaSample* sample, const BYTE** data, std::uint32_t* length) {
  BYTE* bytes = nullptr;
  const LONG n = sample->GetActualDataLength();
  // A length of zero or less means an empty sample, and a length over GetSize would read past the
  // buffer; both give false.
  if (FAILED(sample->GetPointer(&bytes)) || bytes == nullptr || n <= 0 || n > sample->GetSize()) return false;
  *data = bytes;
  *length = static_cast<std::uint32_t>(n);
  return true;
}
