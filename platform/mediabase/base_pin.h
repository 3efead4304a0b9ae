// The base of every pin: connection (type agreement, CheckConnect,
// CompleteConnect, BreakConnect), its media type, enumeration of the types
// it proposes, the segment, and quality messages. A pin's references are
// its filter's: the filter owns and deletes its pins.
//
// Connecting (the output pin's Connect): the filter must be stopped.
// Without a full type the pin tries the receiving pin's types, then its
// own (GetMediaType from 0), each that fits the partial type given; for
// each: CheckConnect, CheckMediaType, SetMediaType, the peer's
// ReceiveConnection, CompleteConnect. A failure undoes it with BreakConnect.
//
// Hooks (override in the derived pin):
// - CheckMediaType(type): required. S_OK accepts; anything else refuses.
// - GetMediaType(position, type): optional; the types the pin proposes,
//   VFW_S_NO_MORE_ITEMS past the last. Default E_UNEXPECTED (proposes none).
// - SetMediaType(type): optional; default stores the connection type.
// - CheckConnect(pin): optional; default refuses a pin of the same direction.
// - CompleteConnect(pin), BreakConnect(): optional; default S_OK.
// - Active(), Inactive(): optional; called by the filter on Pause from
//   stopped and on Stop. Default S_OK.
// - Run(start): optional; called by the filter's Run. Default S_OK.
// - QueryId: optional; default the pin's name.
//
// Threading: connection calls come on the graph's thread under the
// filter-state lock (m_pLock). The segment values are set on the
// streaming thread.
#pragma once

#include <string>

#include "base_filter.h"
#include "media_type.h"

class CBasePin : public CUnknown, public IPin, public IQualityControl {
 public:
  CBasePin(const char* objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* phr, LPCWSTR pinName,
           PIN_DIRECTION dir);
  ~CBasePin() override;

  DECLARE_IUNKNOWN
  // IPin, IQualityControl, IUnknown.
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  // References go to the filter.
  ULONG NonDelegatingAddRef() override;
  ULONG NonDelegatingRelease() override;

  // IPin
  HRESULT Connect(IPin* receivePin, const AM_MEDIA_TYPE* mt) override;
  HRESULT ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* mt) override;
  HRESULT Disconnect() override;
  HRESULT ConnectedTo(IPin** pin) override;
  HRESULT ConnectionMediaType(AM_MEDIA_TYPE* mt) override;
  HRESULT QueryPinInfo(PIN_INFO* info) override;
  HRESULT QueryDirection(PIN_DIRECTION* dir) override;
  HRESULT QueryId(LPWSTR* id) override;
  HRESULT QueryAccept(const AM_MEDIA_TYPE* mt) override;
  HRESULT EnumMediaTypes(IEnumMediaTypes** types) override;
  // Stream control defaults: S_OK (input pins act on them, output pins refuse).
  HRESULT EndOfStream() override { return S_OK; }
  HRESULT BeginFlush() override { return S_OK; }
  HRESULT EndFlush() override { return S_OK; }
  // Records the segment.
  HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

  // IQualityControl: forwards to the sink set, else E_NOTIMPL.
  HRESULT Notify(IBaseFilter* self, Quality q) override;
  HRESULT SetSink(IQualityControl* sink) override;

  // Hooks.
  virtual HRESULT CheckMediaType(const CMediaType* mt) = 0;
  virtual HRESULT GetMediaType(int position, CMediaType* mt);
  virtual HRESULT SetMediaType(const CMediaType* mt);
  virtual HRESULT CheckConnect(IPin* pin);
  virtual HRESULT CompleteConnect(IPin* receivePin);
  virtual HRESULT BreakConnect();
  virtual HRESULT Active() { return S_OK; }
  virtual HRESULT Inactive() { return S_OK; }
  virtual HRESULT Run(REFERENCE_TIME) { return S_OK; }
  // The pin's id; the base's QueryId and FindPin use it.
  virtual std::u16string Id() const { return m_pName; }

  bool IsConnected() const { return m_Connected != nullptr; }
  // The peer (no reference added); null when not connected.
  IPin* GetConnected() const { return m_Connected; }
  bool IsStopped() const { return m_pFilter->IsStopped(); }
  const CMediaType& CurrentMediaType() const { return m_mt; }
  PIN_DIRECTION Direction() const { return m_dir; }
  const std::u16string& PinName() const { return m_pName; }
  REFERENCE_TIME CurrentStartTime() const { return m_tStart; }
  REFERENCE_TIME CurrentStopTime() const { return m_tStop; }
  double CurrentRate() const { return m_dRate; }

 protected:
  // Tries every candidate type; the last failure when none connects.
  virtual HRESULT AgreeMediaType(IPin* receivePin, const CMediaType* mt);
  // One candidate: checks, stores, asks the peer, completes; undone on failure.
  virtual HRESULT AttemptConnection(IPin* receivePin, const CMediaType* mt);
  // Breaks this end without the state check (S_FALSE when not connected).
  HRESULT DisconnectInternal();

  std::u16string m_pName;
  IPin* m_Connected = nullptr;  // a reference; guarded by m_pLock
  PIN_DIRECTION m_dir;
  CCritSec* m_pLock;            // the filter-state lock
  CBaseFilter* m_pFilter;       // the owner
  IQualityControl* m_pQSink = nullptr;  // no reference
  CMediaType m_mt;              // the connection type; guarded by m_pLock
  REFERENCE_TIME m_tStart = 0;  // the segment
  REFERENCE_TIME m_tStop = 0x7FFFFFFFFFFFFFFF;
  double m_dRate = 1.0;

 private:
  HRESULT TryMediaTypes(IPin* receivePin, const CMediaType* partial, IEnumMediaTypes* types);
};
