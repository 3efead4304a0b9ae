// The interfaces of the filter graph: building it, running it, its events,
// seeking, and the video window the graph's video renderer answers.
// Slot order is declaration order.
#pragma once

#include "filter_interfaces.h"

inline constexpr IID IID_IFilterGraph = platform::com::guid("{962EFD8C-2FE6-40BA-AB37-B42E46095D2E}");
inline constexpr IID IID_IGraphBuilder = platform::com::guid("{BBCA70E3-F9E0-46E1-BA25-FBE0D01A17A1}");
inline constexpr IID IID_IMediaControl = platform::com::guid("{4E240BB0-674C-417E-8327-B6F21EAF0DA9}");
inline constexpr IID IID_IMediaEvent = platform::com::guid("{DC9BBDE9-42AF-43FE-8C2C-4E7533565E28}");
inline constexpr IID IID_IMediaEventEx = platform::com::guid("{1BE984F3-0FF1-4720-A5A9-5E33765D9400}");
inline constexpr IID IID_IMediaEventSink = platform::com::guid("{4D0E01AC-4284-49AE-8505-A2F60FF83D37}");
inline constexpr IID IID_IMediaSeeking = platform::com::guid("{73BC0934-3325-41C4-A11D-7882F08BB0B2}");
inline constexpr IID IID_IMediaPosition = platform::com::guid("{B3AB1019-ED7A-4585-83B8-A5DA78604C2F}");
inline constexpr IID IID_IVideoWindow = platform::com::guid("{60CA08C5-5A22-4D85-9D60-0CC342D95DF2}");
inline constexpr IID IID_IBasicVideo = platform::com::guid("{7ECCDDCB-CBF3-471A-80C0-89141C655761}");

// Automation-style values of the graph's control interfaces.
using OAFilterState = LONG;  // a FILTER_STATE
using OAHWND = std::uintptr_t;  // an X11 window id; 0 is none
using OAEVENT = std::intptr_t;  // a pollable file descriptor
using REFTIME = double;  // seconds
inline constexpr LONG OATRUE = -1;
inline constexpr LONG OAFALSE = 0;

// Window styles the video window understands (put_WindowStyle).
inline constexpr LONG WS_CHILD = 0x40000000;
inline constexpr LONG WS_CLIPSIBLINGS = 0x04000000;
inline constexpr LONG WS_CLIPCHILDREN = 0x02000000;

class IFilterGraph : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IFilterGraph;

  // Adds a filter under `name` (made unique when taken or empty).
  virtual HRESULT AddFilter(IBaseFilter* filter, LPCWSTR name) = 0;
  // Removes a filter, disconnecting its pins first.
  virtual HRESULT RemoveFilter(IBaseFilter* filter) = 0;
  virtual HRESULT EnumFilters(IEnumFilters** filters) = 0;
  virtual HRESULT FindFilterByName(LPCWSTR name, IBaseFilter** filter) = 0;
  // Connects two pins with no filter between; `mt` may be null.
  virtual HRESULT ConnectDirect(IPin* output, IPin* input, const AM_MEDIA_TYPE* mt) = 0;
  // Breaks and remakes a pin's connection with the same peer.
  virtual HRESULT Reconnect(IPin* pin) = 0;
  // Breaks one end of a connection (the caller breaks the other end too).
  virtual HRESULT Disconnect(IPin* pin) = 0;
  virtual HRESULT SetDefaultSyncSource() = 0;

 protected:
  ~IFilterGraph() = default;
};

class IGraphBuilder : public IFilterGraph {
 public:
  using Base = IFilterGraph;
  static constexpr const IID& iid = IID_IGraphBuilder;

  // Intelligent connect: directly, else through registered filters.
  virtual HRESULT Connect(IPin* output, IPin* input) = 0;
  // Builds the rest of the graph from an output pin to renderers.
  virtual HRESULT Render(IPin* output) = 0;
  virtual HRESULT RenderFile(LPCWSTR file, LPCWSTR playList) = 0;
  virtual HRESULT AddSourceFilter(LPCWSTR file, LPCWSTR filterName, IBaseFilter** filter) = 0;

 protected:
  ~IGraphBuilder() = default;
};

class IMediaControl : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IMediaControl;

  virtual HRESULT Run() = 0;
  virtual HRESULT Pause() = 0;
  virtual HRESULT Stop() = 0;
  // The graph's state; VFW_S_STATE_INTERMEDIATE when not settled within msTimeout.
  virtual HRESULT GetState(LONG msTimeout, OAFilterState* state) = 0;

 protected:
  ~IMediaControl() = default;
};

class IMediaEvent : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IMediaEvent;

  // A file descriptor that polls readable while events wait; owned by the graph.
  virtual HRESULT GetEventHandle(OAEVENT* handle) = 0;
  // The next event, waiting up to msTimeout (0: no wait); E_ABORT on time-out.
  // Pass what it gives to FreeEventParams.
  virtual HRESULT GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG msTimeout) = 0;
  // Waits for the end of every stream (EC_COMPLETE of all renderers).
  virtual HRESULT WaitForCompletion(LONG msTimeout, LONG* code) = 0;
  // The graph stops handling `code` itself and passes it on.
  virtual HRESULT CancelDefaultHandling(LONG code) = 0;
  virtual HRESULT RestoreDefaultHandling(LONG code) = 0;
  virtual HRESULT FreeEventParams(LONG code, LONG_PTR param1, LONG_PTR param2) = 0;

 protected:
  ~IMediaEvent() = default;
};

class IMediaEventEx : public IMediaEvent {
 public:
  using Base = IMediaEvent;
  static constexpr const IID& iid = IID_IMediaEventEx;

 protected:
  ~IMediaEventEx() = default;
};

// What filters call to raise graph events (the graph answers it).
class IMediaEventSink : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IMediaEventSink;

  virtual HRESULT Notify(LONG code, LONG_PTR param1, LONG_PTR param2) = 0;

 protected:
  ~IMediaEventSink() = default;
};

// Seeking capabilities.
inline constexpr DWORD AM_SEEKING_CanSeekAbsolute = 0x1;
inline constexpr DWORD AM_SEEKING_CanSeekForwards = 0x2;
inline constexpr DWORD AM_SEEKING_CanSeekBackwards = 0x4;
inline constexpr DWORD AM_SEEKING_CanGetCurrentPos = 0x8;
inline constexpr DWORD AM_SEEKING_CanGetStopPos = 0x10;
inline constexpr DWORD AM_SEEKING_CanGetDuration = 0x20;

// SetPositions flags.
inline constexpr DWORD AM_SEEKING_NoPositioning = 0x0;
inline constexpr DWORD AM_SEEKING_AbsolutePositioning = 0x1;
inline constexpr DWORD AM_SEEKING_RelativePositioning = 0x2;
inline constexpr DWORD AM_SEEKING_IncrementalPositioning = 0x3;
inline constexpr DWORD AM_SEEKING_PositioningBitsMask = 0x3;

// Seeking in media time (100 ns units) only.
class IMediaSeeking : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IMediaSeeking;

  virtual HRESULT GetCapabilities(DWORD* capabilities) = 0;
  virtual HRESULT GetDuration(LONGLONG* duration) = 0;
  virtual HRESULT GetStopPosition(LONGLONG* stop) = 0;
  virtual HRESULT GetCurrentPosition(LONGLONG* current) = 0;
  virtual HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) = 0;
  virtual HRESULT GetPositions(LONGLONG* current, LONGLONG* stop) = 0;
  virtual HRESULT SetRate(double rate) = 0;
  virtual HRESULT GetRate(double* rate) = 0;

 protected:
  ~IMediaSeeking() = default;
};

// The same in seconds.
class IMediaPosition : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IMediaPosition;

  virtual HRESULT get_Duration(REFTIME* length) = 0;
  virtual HRESULT put_CurrentPosition(REFTIME time) = 0;
  virtual HRESULT get_CurrentPosition(REFTIME* time) = 0;
  virtual HRESULT get_StopTime(REFTIME* time) = 0;
  virtual HRESULT put_StopTime(REFTIME time) = 0;
  virtual HRESULT put_Rate(double rate) = 0;
  virtual HRESULT get_Rate(double* rate) = 0;

 protected:
  ~IMediaPosition() = default;
};

// The video renderer's window. Booleans are OATRUE / OAFALSE; VFW_E_NOT_CONNECTED
// when the graph holds no connected video renderer.
class IVideoWindow : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IVideoWindow;

  virtual HRESULT put_WindowStyle(LONG style) = 0;
  virtual HRESULT get_WindowStyle(LONG* style) = 0;
  virtual HRESULT put_AutoShow(LONG autoShow) = 0;
  virtual HRESULT get_AutoShow(LONG* autoShow) = 0;
  virtual HRESULT put_Visible(LONG visible) = 0;
  virtual HRESULT get_Visible(LONG* visible) = 0;
  virtual HRESULT put_Left(LONG left) = 0;
  virtual HRESULT get_Left(LONG* left) = 0;
  virtual HRESULT put_Width(LONG width) = 0;
  virtual HRESULT get_Width(LONG* width) = 0;
  virtual HRESULT put_Top(LONG top) = 0;
  virtual HRESULT get_Top(LONG* top) = 0;
  virtual HRESULT put_Height(LONG height) = 0;
  virtual HRESULT get_Height(LONG* height) = 0;
  // Adopts the window as a child of `owner` (0: top level again).
  virtual HRESULT put_Owner(OAHWND owner) = 0;
  virtual HRESULT get_Owner(OAHWND* owner) = 0;

 protected:
  ~IVideoWindow() = default;
};

class IBasicVideo : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IBasicVideo;

  // The native size of the video.
  virtual HRESULT GetVideoSize(LONG* width, LONG* height) = 0;
  // The current picture as a packed DIB (bitmap header, then pixels). With
  // a null `image`, *size receives the bytes needed; else *size is the
  // buffer's size (E_OUTOFMEMORY when short).
  virtual HRESULT GetCurrentImage(LONG* size, LONG* image) = 0;

 protected:
  ~IBasicVideo() = default;
};
