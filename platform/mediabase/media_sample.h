// A media sample handed out by CMemAllocator: a buffer, its valid length,
// times, flags and an attached media type. When its last reference goes it
// returns to its allocator (it is never deleted by Release).
//
// Threading: one thread at a time uses a sample (the one that holds it);
// the reference count is atomic.
#pragma once

#include <atomic>

#include "filter_interfaces.h"

class CMemAllocator;

class CMediaSample : public IMediaSample {
 public:
  CMediaSample(CMemAllocator* allocator, BYTE* buffer, LONG size);
  virtual ~CMediaSample();
  CMediaSample(const CMediaSample&) = delete;
  CMediaSample& operator=(const CMediaSample&) = delete;

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override;
  // At zero the sample goes back to its allocator.
  ULONG Release() override;

  HRESULT GetPointer(BYTE** buffer) override;
  LONG GetSize() override { return _size; }
  HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) override;
  HRESULT SetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) override;
  HRESULT IsSyncPoint() override { return _syncPoint ? S_OK : S_FALSE; }
  HRESULT SetSyncPoint(BOOL syncPoint) override;
  HRESULT IsPreroll() override { return _preroll ? S_OK : S_FALSE; }
  HRESULT SetPreroll(BOOL preroll) override;
  LONG GetActualDataLength() override { return _actual; }
  HRESULT SetActualDataLength(LONG length) override;
  HRESULT GetMediaType(AM_MEDIA_TYPE** mt) override;
  HRESULT SetMediaType(AM_MEDIA_TYPE* mt) override;
  HRESULT IsDiscontinuity() override { return _discontinuity ? S_OK : S_FALSE; }
  HRESULT SetDiscontinuity(BOOL discontinuity) override;
  HRESULT GetMediaTime(LONGLONG* start, LONGLONG* stop) override;
  HRESULT SetMediaTime(LONGLONG* start, LONGLONG* stop) override;

  // Allocator side: clears times, flags and type for the next use.
  void Reset();
  CMemAllocator* Allocator() const { return _allocator; }

 private:
  CMemAllocator* _allocator;  // outlives its samples
  BYTE* _buffer;
  LONG _size;
  std::atomic<ULONG> _refCount{0};
  LONG _actual;
  bool _hasStart = false;
  bool _hasStop = false;
  bool _hasMediaTime = false;
  bool _syncPoint = false;
  bool _preroll = false;
  bool _discontinuity = false;
  REFERENCE_TIME _start = 0;
  REFERENCE_TIME _stop = 0;
  LONGLONG _mediaStart = 0;
  LONGLONG _mediaStop = 0;
  AM_MEDIA_TYPE* _mediaType = nullptr;  // owned; null when unchanged
};
