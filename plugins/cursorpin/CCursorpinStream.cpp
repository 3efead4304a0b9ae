/*
 * Serves the pointer capture filter's output pin. It offers one fixed type and accepts only that
 * type, and it asks for a single 1024-byte buffer. Each sample is filled by the pacer, which
 * blocks until the next record is due and says whether it is full. The pacer is restarted when the
 * streaming thread is created, so the 2000 ms full-sample clock begins with the stream.
 */
#include "CCursorpinStream.h"

#include "CCursorpinFilter.h"
#include "log.h"
#include "media_type.h"
#include "media_types.h"
#include "PointerRecord.h"

namespace {

// The same type is built for offering and for checking, so CheckMediaType accepts only an exact
// match.
CMediaType pointerStreamType() {
  CMediaType mt(&MEDIATYPE_Stream);
  mt.SetSubtype(&MEDIASUBTYPE_PointerRecord);
  mt.SetFormatType(&FORMAT_None);
  mt.SetVariableSize();
  mt.SetTemporalCompression(FALSE);
  return mt;
}

}  // namespace

CCursorpinStream::CCursorpinStream(HRESULT* phr, CCursorpinFilter* filter)
    : CSourceStream("Cursorpin output", phr, filter, u"Out"), _filter(filter), _pacer(*filter) {}

HRESULT CCursorpinStream::GetMediaType(CMediaType* mt) {
  if (mt == nullptr) return E_POINTER;
  *mt = pointerStreamType();
  return S_OK;
}

HRESULT CCursorpinStream::CheckMediaType(const CMediaType* mt) {
  if (mt == nullptr) return E_POINTER;
  const std::lock_guard lock(_filter->filterLock());
  // Any other type gets S_FALSE rather than an error code.
  return *mt == pointerStreamType() ? S_OK : S_FALSE;
}

HRESULT CCursorpinStream::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  if (allocator == nullptr || request == nullptr) return E_POINTER;
  const std::lock_guard lock(_filter->filterLock());
  request->cBuffers = 1;
  request->cbBuffer = kBufferSize;
  ALLOCATOR_PROPERTIES actual{};
  const HRESULT hr = allocator->SetProperties(request, &actual);
  if (FAILED(hr)) return hr;
  // The allocator may grant a smaller buffer than asked; anything under kBufferSize refuses the
  // connection.
  return actual.cbBuffer < kBufferSize ? E_FAIL : S_OK;
}

HRESULT CCursorpinStream::Notify(IBaseFilter*, Quality) {
  platform::log::write(platform::log::Info, "Notify() called.");
  return S_OK;
}

HRESULT CCursorpinStream::OnThreadCreate() {
  _pacer.start();
  return S_OK;
}

HRESULT CCursorpinStream::FillBuffer(IMediaSample* sample) {
  BYTE* data = nullptr;
  HRESULT hr = sample->GetPointer(&data);
  if (FAILED(hr)) return hr;
  // The size is checked before the pacer is asked, so next() can write even the largest full
  // record.
  if (sample->GetSize() < static_cast<LONG>(PointerRecord::kFullSampleMaxSize)) return E_FAIL;
  // Samples carry no time stamps.
  sample->SetTime(nullptr, nullptr);
  std::uint32_t length = 0;
  const bool full = _pacer.next(data, &length);
  // Only full samples are sync points; a delta depends on the samples before it.
  sample->SetSyncPoint(full ? TRUE : FALSE);
  return sample->SetActualDataLength(static_cast<LONG>(length));
}
