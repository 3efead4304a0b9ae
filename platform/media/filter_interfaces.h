// The interfaces between filters, pins, samples and allocators. Slot order
// is declaration order; each interface declares only what our filters and
// the graph call.
//
// Threading, as every filter here keeps it:
// - state changes (Stop/Pause/Run), connection and graph membership come on
//   the application's (graph's) thread;
// - Receive, EndOfStream and NewSegment come on the upstream streaming thread;
// - BeginFlush/EndFlush come on the application thread while streaming may
//   be blocked in Receive; BeginFlush must unblock it.
#pragma once

#include <cstdint>

#include "media_errors.h"
#include "media_types.h"
#include "stream.h"
#include "unknown.h"

using LONG_PTR = std::intptr_t;
using DWORD_PTR = std::uintptr_t;

class IPin;
class IBaseFilter;
class IFilterGraph;
class IReferenceClock;
class IEnumPins;
class IEnumMediaTypes;
class IMemAllocator;

namespace platform::media {
class ClockEvent;
}

inline constexpr IID IID_IPin = platform::com::guid("{F818A198-5946-46ED-965A-59130AC1595A}");
inline constexpr IID IID_IEnumPins = platform::com::guid("{5C6116DC-3FF2-4EB6-A856-C3F4E4010CB8}");
inline constexpr IID IID_IEnumMediaTypes = platform::com::guid("{5742CA7B-584C-48E4-A221-8D2AAE587518}");
inline constexpr IID IID_IEnumFilters = platform::com::guid("{FBD5CBFD-044A-4DE5-986C-0256CFCD0F22}");
inline constexpr IID IID_IMediaFilter = platform::com::guid("{867CB75A-227D-45D7-AACE-B3FB6E558FFC}");
inline constexpr IID IID_IBaseFilter = platform::com::guid("{26D1E300-4A88-4B72-ABA8-C034B5E967D9}");
inline constexpr IID IID_IMediaSample = platform::com::guid("{6CBF5BC3-9D76-4905-9142-8DE2EC4AF922}");
inline constexpr IID IID_IMemAllocator = platform::com::guid("{6A153C3D-0940-42E7-8DE0-B2582E6375C4}");
inline constexpr IID IID_IMemInputPin = platform::com::guid("{7A4A1CA1-2FA6-4C66-8D02-F9822832E419}");
inline constexpr IID IID_IQualityControl = platform::com::guid("{E258F9D1-F3CA-42E4-8F54-FBB65C569C20}");
inline constexpr IID IID_IReferenceClock = platform::com::guid("{F94D98AF-E05C-4E1D-B532-1E414EFF2F2B}");

enum PIN_DIRECTION { PINDIR_INPUT = 0, PINDIR_OUTPUT = 1 };

// Filter states; transitions Stopped <-> Paused <-> Running (the graph
// passes through Paused between Stopped and Running).
enum FILTER_STATE { State_Stopped = 0, State_Paused = 1, State_Running = 2 };

inline constexpr unsigned MAX_PIN_NAME = 128;
inline constexpr unsigned MAX_FILTER_NAME = 128;

// What QueryPinInfo gives; pFilter carries a reference the caller releases.
struct PIN_INFO {
  IBaseFilter* pFilter;
  PIN_DIRECTION dir;
  WCHAR achName[MAX_PIN_NAME];
};

// What QueryFilterInfo gives; pGraph (may be null) carries a reference.
struct FILTER_INFO {
  WCHAR achName[MAX_FILTER_NAME];
  IFilterGraph* pGraph;
};

// Buffer needs of a connection: count, size of each, alignment, prefix bytes.
struct ALLOCATOR_PROPERTIES {
  LONG cBuffers;
  LONG cbBuffer;
  LONG cbAlign;
  LONG cbPrefix;
};

// IMemAllocator::GetBuffer flags.
inline constexpr DWORD AM_GBF_PREVFRAMESKIPPED = 1;
inline constexpr DWORD AM_GBF_NOTASYNCPOINT = 2;
inline constexpr DWORD AM_GBF_NOWAIT = 4;

class IPin : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IPin;

  // Output pins: connect to `receivePin`, with type `mt` when given (its
  // null GUIDs act as wildcards), else by the pins' type lists.
  virtual HRESULT Connect(IPin* receivePin, const AM_MEDIA_TYPE* mt) = 0;
  // Input pins: accept (S_OK) or refuse a connection from `connector`.
  virtual HRESULT ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* mt) = 0;
  // Breaks this end only; S_FALSE when not connected.
  virtual HRESULT Disconnect() = 0;
  // The peer with a reference, or VFW_E_NOT_CONNECTED and null.
  virtual HRESULT ConnectedTo(IPin** pin) = 0;
  // A deep copy of the connection type (free with FreeMediaType).
  virtual HRESULT ConnectionMediaType(AM_MEDIA_TYPE* mt) = 0;
  virtual HRESULT QueryPinInfo(PIN_INFO* info) = 0;
  virtual HRESULT QueryDirection(PIN_DIRECTION* dir) = 0;
  // The pin's id (its name), allocated with CoTaskMemAlloc.
  virtual HRESULT QueryId(LPWSTR* id) = 0;
  // S_OK when the pin would accept the type now, else S_FALSE.
  virtual HRESULT QueryAccept(const AM_MEDIA_TYPE* mt) = 0;
  virtual HRESULT EnumMediaTypes(IEnumMediaTypes** types) = 0;
  virtual HRESULT EndOfStream() = 0;
  virtual HRESULT BeginFlush() = 0;
  virtual HRESULT EndFlush() = 0;
  virtual HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) = 0;

 protected:
  ~IPin() = default;
};

// Enumerators: Next gives up to `count` items with a reference each (S_OK
// when all came, else S_FALSE); VFW_E_ENUM_OUT_OF_SYNC is never answered:
// an enumerator works on a snapshot.
class IEnumPins : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IEnumPins;
  virtual HRESULT Next(ULONG count, IPin** pins, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumPins** copy) = 0;

 protected:
  ~IEnumPins() = default;
};

// Each type given is allocated with CreateMediaType; free with DeleteMediaType.
class IEnumMediaTypes : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IEnumMediaTypes;
  virtual HRESULT Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumMediaTypes** copy) = 0;

 protected:
  ~IEnumMediaTypes() = default;
};

class IEnumFilters : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IEnumFilters;
  virtual HRESULT Next(ULONG count, IBaseFilter** filters, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumFilters** copy) = 0;

 protected:
  ~IEnumFilters() = default;
};

class IMediaFilter : public IPersist {
 public:
  using Base = IPersist;
  static constexpr const IID& iid = IID_IMediaFilter;

  virtual HRESULT Stop() = 0;
  virtual HRESULT Pause() = 0;
  // `start`: the clock time that stream time 0 maps to.
  virtual HRESULT Run(REFERENCE_TIME start) = 0;
  // VFW_S_STATE_INTERMEDIATE while a transition is still completing,
  // VFW_S_CANT_CUE for a live source paused without data.
  virtual HRESULT GetState(DWORD msTimeout, FILTER_STATE* state) = 0;
  virtual HRESULT SetSyncSource(IReferenceClock* clock) = 0;
  virtual HRESULT GetSyncSource(IReferenceClock** clock) = 0;

 protected:
  ~IMediaFilter() = default;
};

class IBaseFilter : public IMediaFilter {
 public:
  using Base = IMediaFilter;
  static constexpr const IID& iid = IID_IBaseFilter;

  virtual HRESULT EnumPins(IEnumPins** pins) = 0;
  // The pin whose id is `id`, or VFW_E_NOT_FOUND.
  virtual HRESULT FindPin(LPCWSTR id, IPin** pin) = 0;
  virtual HRESULT QueryFilterInfo(FILTER_INFO* info) = 0;
  // The graph tells the filter it joined (graph, name) or left (null, null).
  // The filter keeps no reference to its graph.
  virtual HRESULT JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) = 0;

 protected:
  ~IBaseFilter() = default;
};

class IMediaSample : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IMediaSample;

  virtual HRESULT GetPointer(BYTE** buffer) = 0;
  virtual LONG GetSize() = 0;
  // S_OK with both; VFW_S_NO_STOP_TIME with the start and stop = start + 1;
  // VFW_E_SAMPLE_TIME_NOT_SET without times.
  virtual HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) = 0;
  // Null start clears both times; null stop sets the start alone.
  virtual HRESULT SetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) = 0;
  virtual HRESULT IsSyncPoint() = 0;  // S_OK or S_FALSE, like the other Is*
  virtual HRESULT SetSyncPoint(BOOL syncPoint) = 0;
  virtual HRESULT IsPreroll() = 0;
  virtual HRESULT SetPreroll(BOOL preroll) = 0;
  virtual LONG GetActualDataLength() = 0;
  // VFW_E_BUFFER_OVERFLOW when longer than the buffer.
  virtual HRESULT SetActualDataLength(LONG length) = 0;
  // S_OK with a copy (free with DeleteMediaType) when the type changed with
  // this sample, else S_FALSE and null.
  virtual HRESULT GetMediaType(AM_MEDIA_TYPE** mt) = 0;
  // Null clears.
  virtual HRESULT SetMediaType(AM_MEDIA_TYPE* mt) = 0;
  virtual HRESULT IsDiscontinuity() = 0;
  virtual HRESULT SetDiscontinuity(BOOL discontinuity) = 0;
  // S_OK, or VFW_E_MEDIA_TIME_NOT_SET without media times.
  virtual HRESULT GetMediaTime(LONGLONG* start, LONGLONG* stop) = 0;
  // Null start clears them.
  virtual HRESULT SetMediaTime(LONGLONG* start, LONGLONG* stop) = 0;

 protected:
  ~IMediaSample() = default;
};

class IMemAllocator : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IMemAllocator;

  // Asks for `request`; `actual` tells what was granted. VFW_E_ALREADY_COMMITTED
  // while committed, VFW_E_BUFFERS_OUTSTANDING while samples are out.
  virtual HRESULT SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) = 0;
  virtual HRESULT GetProperties(ALLOCATOR_PROPERTIES* props) = 0;
  // Allocates the buffers; GetBuffer works only while committed.
  virtual HRESULT Commit() = 0;
  // Wakes every GetBuffer waiter with VFW_E_NOT_COMMITTED; the buffers go
  // once all samples have come back.
  virtual HRESULT Decommit() = 0;
  // Waits for a free sample (unless AM_GBF_NOWAIT: VFW_E_TIMEOUT).
  // VFW_E_NOT_COMMITTED when not or no longer committed.
  virtual HRESULT GetBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop, DWORD flags) = 0;
  // Called by a sample when its last reference goes.
  virtual HRESULT ReleaseBuffer(IMediaSample* sample) = 0;

 protected:
  ~IMemAllocator() = default;
};

class IMemInputPin : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IMemInputPin;

  // The input's own allocator (with a reference), offered to the output.
  virtual HRESULT GetAllocator(IMemAllocator** allocator) = 0;
  // The allocator the output chose for the connection.
  virtual HRESULT NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) = 0;
  // The input's buffer needs; E_NOTIMPL when it has none.
  virtual HRESULT GetAllocatorRequirements(ALLOCATOR_PROPERTIES* props) = 0;
  // One sample on the streaming thread; S_FALSE asks the sender to stop
  // sending (end of stream follows), a failure stops streaming.
  virtual HRESULT Receive(IMediaSample* sample) = 0;
  virtual HRESULT ReceiveMultiple(IMediaSample** samples, LONG count, LONG* processed) = 0;
  // S_OK when Receive may block (a renderer waiting for its time).
  virtual HRESULT ReceiveCanBlock() = 0;

 protected:
  ~IMemInputPin() = default;
};

enum QualityMessageType { Famine = 0, Flood = 1 };

// A quality message: how late (Late, 100 ns) the sample stamped TimeStamp
// was rendered; Proportion is the wanted rate in thousandths.
struct Quality {
  QualityMessageType Type;
  LONG Proportion;
  REFERENCE_TIME Late;
  REFERENCE_TIME TimeStamp;
};

class IQualityControl : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IQualityControl;

  virtual HRESULT Notify(IBaseFilter* self, Quality q) = 0;
  virtual HRESULT SetSink(IQualityControl* sink) = 0;

 protected:
  ~IQualityControl() = default;
};

// The graph's clock: monotonic, 100 ns units. An advise signals a
// ClockEvent (clock_event.h) that the caller owns and keeps alive until it
// has called Unadvise or the one-shot advise has fired.
class IReferenceClock : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IReferenceClock;

  virtual HRESULT GetTime(REFERENCE_TIME* time) = 0;
  // Signals `event` once when the clock reaches base + streamTime.
  virtual HRESULT AdviseTime(REFERENCE_TIME base, REFERENCE_TIME streamTime, platform::media::ClockEvent* event,
                             DWORD_PTR* cookie) = 0;
  // Signals `event` at start, start + period, ... until Unadvise.
  virtual HRESULT AdvisePeriodic(REFERENCE_TIME start, REFERENCE_TIME period, platform::media::ClockEvent* event,
                                 DWORD_PTR* cookie) = 0;
  // S_FALSE when the advise had already ended.
  virtual HRESULT Unadvise(DWORD_PTR cookie) = 0;

 protected:
  ~IReferenceClock() = default;
};
