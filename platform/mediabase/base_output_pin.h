// An output pin that delivers samples to a peer's IMemInputPin over an
// allocator chosen when the connection completes.
//
// Allocator choice (DecideAllocator, at CompleteConnect): the peer's
// requirements, then the peer's allocator sized by DecideBufferSize and
// notified to the peer; when any step fails, the pin's own CMemAllocator
// the same way.
//
// Hooks beyond CBasePin's:
// - DecideBufferSize(allocator, request): required; calls SetProperties on
//   the allocator and checks what was granted. `request` holds the peer's
//   requirements (cbAlign at least 1).
// - DecideAllocator, InitAllocator: optional.
// - Active/Inactive: commit / decommit the allocator.
//
// Threading: Deliver* on the filter's streaming thread; connection on the
// graph's thread under m_pLock.
#pragma once

#include "base_pin.h"

class CBaseOutputPin : public CBasePin {
 public:
  CBaseOutputPin(const char* objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* phr, LPCWSTR pinName);
  ~CBaseOutputPin() override;

  HRESULT CheckConnect(IPin* pin) override;
  HRESULT CompleteConnect(IPin* receivePin) override;
  HRESULT BreakConnect() override;
  HRESULT Active() override;
  HRESULT Inactive() override;

  // Input-side calls on an output pin.
  HRESULT EndOfStream() override { return E_UNEXPECTED; }
  HRESULT BeginFlush() override { return E_UNEXPECTED; }
  HRESULT EndFlush() override { return E_UNEXPECTED; }

  virtual HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) = 0;
  virtual HRESULT DecideAllocator(IMemInputPin* pin, IMemAllocator** allocator);
  // A new CMemAllocator with one reference.
  virtual HRESULT InitAllocator(IMemAllocator** allocator);

  // A free sample of the allocator (waits); VFW_E_NOT_COMMITTED once decommitted.
  virtual HRESULT GetDeliveryBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop, DWORD flags);
  // Hands a sample to the peer; VFW_E_NOT_CONNECTED without one.
  virtual HRESULT Deliver(IMediaSample* sample);
  virtual HRESULT DeliverEndOfStream();
  virtual HRESULT DeliverBeginFlush();
  virtual HRESULT DeliverEndFlush();
  virtual HRESULT DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate);

  // The connection's allocator, no reference added; may be null.
  IMemAllocator* PeekAllocator() const { return m_pAllocator; }

 protected:
  IMemAllocator* m_pAllocator = nullptr;  // a reference; guarded by m_pLock
  IMemInputPin* m_pInputPin = nullptr;    // the peer's, a reference
};
