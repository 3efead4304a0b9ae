// An input pin that receives samples through IMemInputPin.
//
// Hooks beyond CBasePin's:
// - Receive(sample): the streaming thread's entry. The base checks the pin
//   may stream (CheckStreaming), records the sample's properties
//   (SampleProps) and checks the type a sample carries; a derived pin calls
//   it first and then does its work. Default answers the checks.
// - CheckStreaming(): optional; VFW_E_WRONG_STATE while the filter is
//   stopped, S_FALSE while flushing, VFW_E_RUNTIME_ERROR after a run-time
//   error, else S_OK.
// - BeginFlush/EndFlush: the base sets and clears the flushing state; a
//   derived pin calls them and passes the flush downstream itself.
// - GetAllocatorRequirements: optional; default E_NOTIMPL (no needs).
// - Inactive: decommits the connection's allocator (waking an upstream
//   thread blocked in GetBuffer).
//
// Threading: Receive, EndOfStream and NewSegment on the upstream streaming
// thread; flushing on the graph's thread. m_bFlushing is atomic.
#pragma once

#include <atomic>

#include "base_pin.h"

// The properties of the last sample a pin received (recorded by Receive).
inline constexpr DWORD AM_SAMPLE_SPLICEPOINT = 0x1;         // a sync point
inline constexpr DWORD AM_SAMPLE_PREROLL = 0x2;
inline constexpr DWORD AM_SAMPLE_DATADISCONTINUITY = 0x4;
inline constexpr DWORD AM_SAMPLE_TIMEVALID = 0x10;          // tStart holds the start
inline constexpr DWORD AM_SAMPLE_STOPVALID = 0x100;         // tStop holds the stop

struct AM_SAMPLE2_PROPERTIES {
  DWORD dwSampleFlags;
  LONG lActual;
  REFERENCE_TIME tStart;
  REFERENCE_TIME tStop;
  BYTE* pbBuffer;
  LONG cbBuffer;
};

class CBaseInputPin : public CBasePin, public IMemInputPin {
 public:
  CBaseInputPin(const char* objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* phr, LPCWSTR pinName);
  ~CBaseInputPin() override;

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // IMemInputPin
  // The pin's own CMemAllocator (made on first request) unless one was notified.
  HRESULT GetAllocator(IMemAllocator** allocator) override;
  HRESULT NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) override;
  HRESULT GetAllocatorRequirements(ALLOCATOR_PROPERTIES* props) override;
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT ReceiveMultiple(IMediaSample** samples, LONG count, LONG* processed) override;
  // S_OK when no output pin of the filter is connected or a connected
  // output's peer may block, else S_FALSE.
  HRESULT ReceiveCanBlock() override;

  HRESULT BeginFlush() override;
  HRESULT EndFlush() override;

  virtual HRESULT CheckStreaming();
  HRESULT Inactive() override;
  HRESULT BreakConnect() override;

  // Passes a quality message upstream (to the sink set, else the peer).
  HRESULT PassNotify(Quality q);

  bool IsFlushing() const { return m_bFlushing; }
  bool IsReadOnly() const { return m_bReadOnly; }
  // The connection's allocator, no reference added; may be null.
  IMemAllocator* PeekAllocator() const { return m_pAllocator; }
  // The last received sample's properties (streaming thread).
  const AM_SAMPLE2_PROPERTIES* SampleProps() const { return &m_SampleProps; }

 protected:
  AM_SAMPLE2_PROPERTIES m_SampleProps{};  // streaming thread
  IMemAllocator* m_pAllocator = nullptr;  // a reference; guarded by m_pLock
  bool m_bReadOnly = false;
  std::atomic<bool> m_bFlushing{false};
  std::atomic<bool> m_bRunTimeError{false};
};
