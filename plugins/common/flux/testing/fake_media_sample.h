// A media sample with scripted answers, for the message writer's tests.
#pragma once

#include <vector>

#include "filter_interfaces.h"

class FakeMediaSample final : public IMediaSample {
 public:
  // By default the sample reports that neither its time nor its media time is set.
  HRESULT timeResult = VFW_E_SAMPLE_TIME_NOT_SET;
  REFERENCE_TIME start = 0, stop = 0;
  HRESULT mediaTimeResult = VFW_E_MEDIA_TIME_NOT_SET;
  LONGLONG mediaStart = 0, mediaStop = 0;
  bool sync = false, discontinuity = false, preroll = false;
  // Serves as both the buffer and its size. GetPointer hands out data.data(), which stays valid
  // only while the vector is not resized.
  std::vector<BYTE> data;

  HRESULT QueryInterface(REFIID, void** ppv) override {
    if (ppv) *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // Fixed counts: the fake lives on the caller's stack and Release never deletes it.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT GetPointer(BYTE** buffer) override {
    *buffer = data.data();
    return S_OK;
  }
  LONG GetSize() override { return static_cast<LONG>(data.size()); }
  // Fills the outputs even when timeResult is a failure, so the writer must go by the result and
  // not by the values.
  HRESULT GetTime(REFERENCE_TIME* s, REFERENCE_TIME* e) override {
    *s = start;
    *e = stop;
    return timeResult;
  }
  // The setters all answer E_NOTIMPL; the writer under test only reads.
  HRESULT SetTime(REFERENCE_TIME*, REFERENCE_TIME*) override { return E_NOTIMPL; }
  HRESULT IsSyncPoint() override { return sync ? S_OK : S_FALSE; }
  HRESULT SetSyncPoint(BOOL) override { return E_NOTIMPL; }
  HRESULT IsPreroll() override { return preroll ? S_OK : S_FALSE; }
  HRESULT SetPreroll(BOOL) override { return E_NOTIMPL; }
  LONG GetActualDataLength() override { return static_cast<LONG>(data.size()); }
  HRESULT SetActualDataLength(LONG) override { return E_NOTIMPL; }
  // S_FALSE with a null type: no media-type change on this sample.
  HRESULT GetMediaType(AM_MEDIA_TYPE** mt) override {
    *mt = nullptr;
    return S_FALSE;
  }
  HRESULT SetMediaType(AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
  HRESULT IsDiscontinuity() override { return discontinuity ? S_OK : S_FALSE; }
  HRESULT SetDiscontinuity(BOOL) override { return E_NOTIMPL; }
  HRESULT GetMediaTime(LONGLONG* s, LONGLONG* e) override {
    *s = mediaStart;
    *e = mediaStop;
    return mediaTimeResult;
  }
  HRESULT SetMediaTime(LONGLONG*, LONGLONG*) override { return E_NOTIMPL; }
};
