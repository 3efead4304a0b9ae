// The input pin for the pointer stream that the video filters add beside
// their video pins. It passes nothing on: each received pointer sample is
// applied to the owning filter's PointerRecord, from whose normalised
// position the filter places its effect.
//
// The owner provides its filter-state lock (the pin lock, also taken for
// flushing), its receive lock (held while a sample or end of stream is
// handled) and ReceivePointerSample, which parses the sample into its record
// under its settings lock (applyPointerSample does that).
//
// Threading: Receive and EndOfStream on the upstream streaming thread under
// the receive lock; flushing on the graph's thread under the filter-state
// lock. Lock order: receive lock, then the owner's settings lock.
#pragma once

#include <cstdint>
#include <mutex>

#include "base_input_pin.h"
#include "PointerRecord.h"

class CPointerInputPin;

// What the pin needs of its filter.
class PointerPinOwner {
 public:
  virtual CCritSec* PointerReceiveLock() = 0;
  // Applies one pointer sample to the filter's record; S_OK.
  virtual HRESULT ReceivePointerSample(IMediaSample* sample, CPointerInputPin* pin) = 0;

 protected:
  ~PointerPinOwner() = default;
};

class CPointerInputPin : public CBaseInputPin {
 public:
  // `recheckOnSetMediaType`: SetMediaType repeats the type test after the
  // base's (the overlay mixer and the zoom do, the frame draw filter not).
  CPointerInputPin(const char* objectName, CBaseFilter* filter, PointerPinOwner* owner, CCritSec* stateLock,
                   HRESULT* phr, LPCWSTR pinName, bool recheckOnSetMediaType = true);

  // S_OK for MEDIATYPE_Stream with MEDIASUBTYPE_PointerRecord, else S_FALSE.
  HRESULT CheckMediaType(const CMediaType* mt) override;
  HRESULT SetMediaType(const CMediaType* mt) override;
  // Flushing, then stopped, then a run-time error; S_OK otherwise. The
  // filter's output need not be connected.
  HRESULT CheckStreaming() override;
  HRESULT Receive(IMediaSample* sample) override;
  // Nothing is forwarded downstream by the pin.
  HRESULT EndOfStream() override;
  HRESULT BeginFlush() override;
  HRESULT EndFlush() override;

 private:
  PointerPinOwner* _owner;  // owns the pin
  bool _recheck;
};

// The sample's valid bytes; false for none (no buffer, an empty sample, or a
// length beyond the buffer, which is not believed).
bool pointerSampleBytes(IMediaSample* sample, const BYTE** data, std::uint32_t* length);

// The body of ReceivePointerSample: parses the sample's valid bytes into
// `record` (a PointerRecord, or anything with its parse) under
// `settingsLock` (any standard lockable). S_OK whatever the parse met.
template <class Record, class Lock>
HRESULT applyPointerSample(IMediaSample* sample, Record& record, Lock& settingsLock) {
  const BYTE* data = nullptr;
  std::uint32_t length = 0;
  if (!pointerSampleBytes(sample, &data, &length)) return S_OK;
  std::lock_guard lock(settingsLock);
  record.parse(data, length);
  return S_OK;
}

// True for the pointer stream's media type.
bool isPointerStreamType(const AM_MEDIA_TYPE& mt);
