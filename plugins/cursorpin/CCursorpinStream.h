// CCursorpinStream: the filter's output pin "Out". Its streaming thread waits
// for the next pointer sample (CursorpinPacer) and delivers it untimed; full
// samples are sync points.
#pragma once

#include "cursorpin_pacer.h"
#include "source_stream.h"

class CCursorpinFilter;

class CCursorpinStream final : public CSourceStream {
 public:
  static constexpr long kBufferSize = 1024;  // every sample fits

  CCursorpinStream(HRESULT* phr, CCursorpinFilter* filter);

  // MEDIATYPE_Stream, MEDIASUBTYPE_PointerRecord, FORMAT_None, variable size.
  using CSourceStream::GetMediaType;
  HRESULT GetMediaType(CMediaType* mt) override;
  HRESULT CheckMediaType(const CMediaType* mt) override;
  // One buffer of 1024 bytes; E_FAIL when the allocator grants less.
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
  // Quality messages are only noted in the diagnostic log.
  HRESULT Notify(IBaseFilter* self, Quality q) override;

 protected:
  HRESULT FillBuffer(IMediaSample* sample) override;
  HRESULT OnThreadCreate() override;

 private:
  CCursorpinFilter* _filter;
  CursorpinPacer _pacer;
};
