// Seeking and position requests answered by passing them upstream: to
// IMediaSeeking / IMediaPosition of the pin connected to `pin` (an input
// pin of the owner). It is part of its owner: its references and queries go
// to the owner's IUnknown, and the owner deletes it.
// Without an upstream peer (or interface) the calls answer E_NOTIMPL.
//
// CRendererPosPassThru answers the current position itself from the media
// times of the samples its renderer registers (after EndOfStream: the stop
// position), else like CPosPassThru.
#pragma once

#include <mutex>

#include "graph_interfaces.h"

class CPosPassThru : public IMediaSeeking, public IMediaPosition {
 public:
  CPosPassThru(const char* name, IUnknown* owner, HRESULT* phr, IPin* pin);
  virtual ~CPosPassThru() = default;
  CPosPassThru(const CPosPassThru&) = delete;
  CPosPassThru& operator=(const CPosPassThru&) = delete;

  HRESULT QueryInterface(REFIID riid, void** ppv) override { return _owner->QueryInterface(riid, ppv); }
  ULONG AddRef() override { return _owner->AddRef(); }
  ULONG Release() override { return _owner->Release(); }
  // IMediaSeeking and IMediaPosition, for the owner's query.
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv);

  // IMediaSeeking
  HRESULT GetCapabilities(DWORD* capabilities) override;
  HRESULT GetDuration(LONGLONG* duration) override;
  HRESULT GetStopPosition(LONGLONG* stop) override;
  HRESULT GetCurrentPosition(LONGLONG* current) override;
  HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) override;
  HRESULT GetPositions(LONGLONG* current, LONGLONG* stop) override;
  HRESULT SetRate(double rate) override;
  HRESULT GetRate(double* rate) override;

  // IMediaPosition
  HRESULT get_Duration(REFTIME* length) override;
  HRESULT put_CurrentPosition(REFTIME time) override;
  HRESULT get_CurrentPosition(REFTIME* time) override;
  HRESULT get_StopTime(REFTIME* time) override;
  HRESULT put_StopTime(REFTIME time) override;
  HRESULT put_Rate(double rate) override;
  HRESULT get_Rate(double* rate) override;

 protected:
  // The upstream peer's interface with a reference; null when none.
  IMediaSeeking* upstreamSeeking();
  IMediaPosition* upstreamPosition();

 private:
  IUnknown* _owner;
  IPin* _pin;  // the owner's input pin (no reference)
};

class CRendererPosPassThru : public CPosPassThru {
 public:
  CRendererPosPassThru(const char* name, IUnknown* owner, HRESULT* phr, IPin* pin);

  // The renderer reports each sample it renders (on the streaming thread).
  HRESULT RegisterMediaTime(IMediaSample* sample);
  HRESULT RegisterMediaTime(LONGLONG start, LONGLONG stop);
  // Forgets the position (on stop and flush).
  HRESULT ResetMediaTime();
  // The stream ended: the position is the stop position.
  HRESULT EOS();

  HRESULT GetCurrentPosition(LONGLONG* current) override;
  HRESULT get_CurrentPosition(REFTIME* time) override;

 private:
  std::mutex _mutex;
  bool _haveTime = false;  // guarded by _mutex
  LONGLONG _start = 0;
  LONGLONG _stop = 0;
};
