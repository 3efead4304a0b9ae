// The video renderer: RGB24/RGB32 frames shown in its own X11 window
// (X11VideoWindow) that an owner window may adopt as a child, at the times
// the reference clock gives. Without a display it is an off-screen sink that
// still counts frames and keeps the current image.
//
// IVideoWindow: the values are kept even without a window. Auto-show (on by
// default) shows the window when the filter leaves Stopped. The window takes
// the video's size at connection until a size is set; whatever its size,
// memory for drawing is taken only for what can be seen of it. A side beyond
// the system's picture limit (kMaxPictureSide), like one below 1, and an owner
// handle that is not a window are refused (E_INVALIDARG) and change nothing.
// Types beyond that limit are not taken; memory for a picture is taken when
// a whole one arrives, never for what a type announces.
//
// Threading: IVideoWindow/IBasicVideo on any thread; DoRenderSample on the
// streaming thread. _frameMutex guards the window values and the last frame;
// lock order: m_RendererLock, _frameMutex, then the window's own lock (the
// window's thread asks for a repaint without holding its lock).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "base_renderer.h"
#include "com_ptr.h"
#include "device_classes.h"
#include "frame_tally.h"
#include "graph_interfaces.h"
#include "video_frame.h"

namespace platform::devices {

class X11VideoWindow;

class CVideoRenderer : public CBaseRenderer, public IVideoWindow, public IBasicVideo {
 public:
  enum class OutputEnum { Auto, OffScreen };
  explicit CVideoRenderer(HRESULT* phr, OutputEnum output = OutputEnum::Auto, REFCLSID clsid = CLSID_VideoRenderer);
  ~CVideoRenderer() override;

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  HRESULT CheckMediaType(const CMediaType* mt) override;
  HRESULT SetMediaType(const CMediaType* mt) override;
  HRESULT DoRenderSample(IMediaSample* sample) override;
  HRESULT OnStartStreaming() override;
  HRESULT OnStopStreaming() override;
  HRESULT BreakConnect() override;

  // IVideoWindow
  HRESULT put_WindowStyle(LONG style) override;
  HRESULT get_WindowStyle(LONG* style) override;
  HRESULT put_AutoShow(LONG autoShow) override;
  HRESULT get_AutoShow(LONG* autoShow) override;
  HRESULT put_Visible(LONG visible) override;
  HRESULT get_Visible(LONG* visible) override;
  HRESULT put_Left(LONG left) override;
  HRESULT get_Left(LONG* left) override;
  HRESULT put_Width(LONG width) override;
  HRESULT get_Width(LONG* width) override;
  HRESULT put_Top(LONG top) override;
  HRESULT get_Top(LONG* top) override;
  HRESULT put_Height(LONG height) override;
  HRESULT get_Height(LONG* height) override;
  HRESULT put_Owner(OAHWND owner) override;
  HRESULT get_Owner(OAHWND* owner) override;

  // IBasicVideo
  HRESULT GetVideoSize(LONG* width, LONG* height) override;
  HRESULT GetCurrentImage(LONG* size, LONG* image) override;

  long framesRendered() const { return _frames; }
  bool onScreen() const { return _window != nullptr; }
  // The X window id, 0 off screen.
  OAHWND windowId() const;

 private:
  // Applies the position and size to the window and redraws (under _frameMutex).
  void applyGeometry();
  void redraw();
  // Draws the current picture again where the window asks (its own thread).
  void repaint();
  // Copies the held sample's picture into _frame and lets the sample go.
  void releaseHeldSample();
  // Writes value() to *out under _frameMutex.
  template <class T, class F>
  HRESULT answer(T* out, F value);
  // Sets a position or size member and moves the window.
  HRESULT place(LONG& member, LONG value, bool isSize);

  std::unique_ptr<X11VideoWindow> _window;  // null off screen; fixed from construction to destruction
  mutable std::mutex _frameMutex;
  // Guarded by _frameMutex.
  std::optional<FrameLayout> _layout;
  std::vector<std::uint8_t> _frame;  // a copy of the last frame when not held
  com::ComPtr<IMediaSample> _held;   // the last sample, while streaming with two buffers or more
  const std::uint8_t* _pixels = nullptr;  // the current picture (in _held or _frame); null before the first
  bool _holdSamples = false;
  LONG _style = 0;
  bool _autoShow = true;
  bool _visible = false;
  LONG _left = 0, _top = 0, _width = 0, _height = 0;
  bool _sizeSet = false;  // a size was given: the video's size no longer applies
  OAHWND _owner = 0;
  std::atomic<long> _frames{0};
  // Frames drawn into the window, for a test rig ($VARZEL_DRAWN_FRAMES).
  FrameTally& _drawnTally = FrameTally::drawn();
};

}  // namespace platform::devices
