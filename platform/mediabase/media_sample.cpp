/*
 * Implements the sample's interface with a reference count whose last Release hands the sample to
 * its allocator's ReleaseBuffer instead of deleting it. Each time pair is stored with a presence
 * flag, so an unset time returns an error code instead of a stale value. The attached media type
 * is an owned copy: it is replaced by SetMediaType and freed by Reset and the destructor. Reset
 * restores the defaults before reuse.
 */
#include "media_sample.h"

#include "media_type.h"
#include "mem_allocator.h"

CMediaSample::CMediaSample(CMemAllocator* allocator, BYTE* buffer, LONG size)
    : _allocator(allocator), _buffer(buffer), _size(size), _actual(size) {}

CMediaSample::~CMediaSample() { DeleteMediaType(_mediaType); }

HRESULT CMediaSample::QueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if (!(riid == IID_IUnknown) && !(riid == IID_IMediaSample)) return E_NOINTERFACE;
  *ppv = static_cast<IMediaSample*>(this);
  AddRef();
  return S_OK;
}

ULONG CMediaSample::AddRef() { return _refCount.fetch_add(1, std::memory_order_relaxed) + 1; }

ULONG CMediaSample::Release() {
  // acq_rel ordering makes the last holder's writes visible to the thread that returns the sample.
  const ULONG count = _refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (count == 0) _allocator->ReleaseBuffer(this);
  return count;
}

HRESULT CMediaSample::GetPointer(BYTE** buffer) {
  if (buffer == nullptr) return E_POINTER;
  *buffer = _buffer;
  return S_OK;
}

HRESULT CMediaSample::GetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) {
  if (start == nullptr || stop == nullptr) return E_POINTER;
  if (!_hasStart) return VFW_E_SAMPLE_TIME_NOT_SET;
  *start = _start;
  // A missing stop is reported as start + 1 with VFW_S_NO_STOP_TIME; for example, start 400 gives
  // stop 401.
  if (!_hasStop) {
    *stop = _start + 1;
    return VFW_S_NO_STOP_TIME;
  }
  *stop = _stop;
  return S_OK;
}

HRESULT CMediaSample::SetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) {
  // A null start clears both times; a stop without a start is dropped.
  _hasStart = start != nullptr;
  _hasStop = _hasStart && stop != nullptr;
  if (_hasStart) _start = *start;
  if (_hasStop) _stop = *stop;
  return S_OK;
}

HRESULT CMediaSample::SetSyncPoint(BOOL syncPoint) {
  _syncPoint = syncPoint != FALSE;
  return S_OK;
}

HRESULT CMediaSample::SetPreroll(BOOL preroll) {
  _preroll = preroll != FALSE;
  return S_OK;
}

HRESULT CMediaSample::SetActualDataLength(LONG length) {
  // Valid lengths are 0 through _size; for example, with size 100, 100 is accepted and 101 is
  // refused.
  if (length < 0 || length > _size) return VFW_E_BUFFER_OVERFLOW;
  _actual = length;
  return S_OK;
}

HRESULT CMediaSample::GetMediaType(AM_MEDIA_TYPE** mt) {
  if (mt == nullptr) return E_POINTER;
  *mt = nullptr;
  // No type is attached: S_FALSE with a null out value.
  if (_mediaType == nullptr) return S_FALSE;
  *mt = CreateMediaType(_mediaType);
  return *mt == nullptr ? E_OUTOFMEMORY : S_OK;
}

HRESULT CMediaSample::SetMediaType(AM_MEDIA_TYPE* mt) {
  // The old copy is freed first, so a failed copy leaves no type attached.
  DeleteMediaType(_mediaType);
  _mediaType = nullptr;
  if (mt == nullptr) return S_OK;
  _mediaType = CreateMediaType(mt);
  return _mediaType == nullptr ? E_OUTOFMEMORY : S_OK;
}

HRESULT CMediaSample::SetDiscontinuity(BOOL discontinuity) {
  _discontinuity = discontinuity != FALSE;
  return S_OK;
}

HRESULT CMediaSample::GetMediaTime(LONGLONG* start, LONGLONG* stop) {
  if (start == nullptr || stop == nullptr) return E_POINTER;
  if (!_hasMediaTime) return VFW_E_MEDIA_TIME_NOT_SET;
  *start = _mediaStart;
  *stop = _mediaStop;
  return S_OK;
}

HRESULT CMediaSample::SetMediaTime(LONGLONG* start, LONGLONG* stop) {
  if (start == nullptr) {
    _hasMediaTime = false;
    return S_OK;
  }
  // A start without a stop is refused and the previous media time is kept.
  if (stop == nullptr) return E_POINTER;
  _hasMediaTime = true;
  _mediaStart = *start;
  _mediaStop = *stop;
  return S_OK;
}

void CMediaSample::Reset() {
  _hasStart = _hasStop = _hasMediaTime = false;
  _syncPoint = _preroll = _discontinuity = false;
  // The valid length returns to the whole buffer.
  _actual = _size;
  DeleteMediaType(_mediaType);
  _mediaType = nullptr;
}
