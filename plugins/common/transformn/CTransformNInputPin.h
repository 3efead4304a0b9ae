// A video input of CTransformNFilter: its type, connection hooks and samples
// go to the filter with the pin's index.
#pragma once

#include <atomic>
#include <string>

#include "base_input_pin.h"

class CTransformNFilter;

class CTransformNInputPin : public CBaseInputPin {
 public:
  CTransformNInputPin(const char* objectName, CTransformNFilter* filter, HRESULT* phr, LPCWSTR pinName, int index);

  HRESULT CheckMediaType(const CMediaType* mt) override;
  HRESULT SetMediaType(const CMediaType* mt) override;
  HRESULT CheckConnect(IPin* pin) override;
  HRESULT BreakConnect() override;
  HRESULT CompleteConnect(IPin* receivePin) override;
  // Clears the end-of-stream flag.
  HRESULT Active() override;
  // VFW_E_NOT_CONNECTED while the filter's output is unconnected, then as
  // the base (flushing, stopped, run-time error).
  HRESULT CheckStreaming() override;
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT EndOfStream() override;
  HRESULT BeginFlush() override;
  HRESULT EndFlush() override;
  HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;
  HRESULT ReceiveCanBlock() override { return S_OK; }
  std::u16string Id() const override;

  int Index() const { return _index; }
  bool EndOfStreamSeen() const { return _endOfStream; }

 private:
  CTransformNFilter* _filter;  // owns the pin
  int _index;
  // Atomic, not under the filter-state lock: an end of stream holds the
  // receive lock, which Stop takes while holding the filter-state lock.
  std::atomic<bool> _endOfStream{false};
};
