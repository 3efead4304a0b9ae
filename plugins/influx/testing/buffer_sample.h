// An output buffer for the delivery step: records what the filter sets.
#pragma once

#include <optional>
#include <vector>

#include "filter_interfaces.h"

// An output buffer whose public fields a test reads back after the delivery step; AddRef and
// Release both return 1 and delete nothing, so the test owns its lifetime.
class BufferSample final : public IMediaSample {
 public:
  explicit BufferSample(size_t capacity) : bytes(capacity) {}
  std::vector<BYTE> bytes;
  LONG length = 0;
  std::optional<REFERENCE_TIME> start, stop;
  std::optional<LONGLONG> mediaStart, mediaStop;
  bool sync = false, discontinuity = false, preroll = false;

  // Answers no interface, so any query made by the code under test fails.
  HRESULT QueryInterface(REFIID, void** ppv) override {
    if (ppv) *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT GetPointer(BYTE** b) override {
    *b = bytes.data();
    return S_OK;
  }
  LONG GetSize() override { return static_cast<LONG>(bytes.size()); }
  HRESULT GetTime(REFERENCE_TIME*, REFERENCE_TIME*) override { return E_NOTIMPL; }
  // Each call clears both times first, and a stop is kept only together with a start, so an empty
  // start shows that the filter passed no time.
  HRESULT SetTime(REFERENCE_TIME* s, REFERENCE_TIME* e) override {
    start.reset();
    stop.reset();
    if (s) start = *s;
    if (s && e) stop = *e;
    return S_OK;
  }
  HRESULT IsSyncPoint() override { return sync ? S_OK : S_FALSE; }
  HRESULT SetSyncPoint(BOOL v) override {
    sync = v;
    return S_OK;
  }
  HRESULT IsPreroll() override { return preroll ? S_OK : S_FALSE; }
  HRESULT SetPreroll(BOOL v) override {
    preroll = v;
    return S_OK;
  }
  LONG GetActualDataLength() override { return length; }
  // A length past the capacity is refused with VFW_E_BUFFER_OVERFLOW, and the recorded length
  // stays as it was.
  HRESULT SetActualDataLength(LONG n) override {
    if (n > GetSize()) return VFW_E_BUFFER_OVERFLOW;
    length = n;
    return S_OK;
  }
  // Reports no type change: S_FALSE with a null type.
  HRESULT GetMediaType(AM_MEDIA_TYPE** mt) override {
    *mt = nullptr;
    return S_FALSE;
  }
  HRESULT SetMediaType(AM_MEDIA_TYPE*) override { return S_OK; }
  HRESULT IsDiscontinuity() override { return discontinuity ? S_OK : S_FALSE; }
  HRESULT SetDiscontinuity(BOOL v) override {
    discontinuity = v;
    return S_OK;
  }
  HRESULT GetMediaTime(LONGLONG*, LONGLONG*) override { return E_NOTIMPL; }
  // Media times follow the same rule as SetTime.
  HRESULT SetMediaTime(LONGLONG* s, LONGLONG* e) override {
    mediaStart.reset();
    mediaStop.reset();
    if (s) mediaStart = *s;
    if (s && e) mediaStop = *e;
    return S_OK;
  }
};
