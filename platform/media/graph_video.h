// The graph's IVideoWindow and IBasicVideo: each call goes to the first
// filter of the graph that answers the interface (the video renderer);
// VFW_E_NOT_CONNECTED while there is none.
#pragma once

#include <utility>

#include "com_ptr.h"
#include "graph_interfaces.h"
#include "tear_off.h"

namespace platform::media {

// Only a reference is held, so a forward declaration is enough here.
class FilterGraph;

class GraphVideo final : public TearOff<IVideoWindow, IBasicVideo> {
 public:
  // The graph is held by reference and must outlive this object.
  GraphVideo(IUnknown* owner, FilterGraph& graph) : TearOff(owner), _graph(graph) {}

  // Every property call looks up its target again, so a video renderer added or removed between
  // calls is picked up. Two calls may also reach different filters.
  HRESULT put_WindowStyle(LONG style) override { return window(&IVideoWindow::put_WindowStyle, style); }
  HRESULT get_WindowStyle(LONG* style) override { return window(&IVideoWindow::get_WindowStyle, style); }
  HRESULT put_AutoShow(LONG autoShow) override { return window(&IVideoWindow::put_AutoShow, autoShow); }
  HRESULT get_AutoShow(LONG* autoShow) override { return window(&IVideoWindow::get_AutoShow, autoShow); }
  HRESULT put_Visible(LONG visible) override { return window(&IVideoWindow::put_Visible, visible); }
  HRESULT get_Visible(LONG* visible) override { return window(&IVideoWindow::get_Visible, visible); }
  HRESULT put_Left(LONG left) override { return window(&IVideoWindow::put_Left, left); }
  HRESULT get_Left(LONG* left) override { return window(&IVideoWindow::get_Left, left); }
  HRESULT put_Width(LONG width) override { return window(&IVideoWindow::put_Width, width); }
  HRESULT get_Width(LONG* width) override { return window(&IVideoWindow::get_Width, width); }
  HRESULT put_Top(LONG top) override { return window(&IVideoWindow::put_Top, top); }
  HRESULT get_Top(LONG* top) override { return window(&IVideoWindow::get_Top, top); }
  HRESULT put_Height(LONG height) override { return window(&IVideoWindow::put_Height, height); }
  HRESULT get_Height(LONG* height) override { return window(&IVideoWindow::get_Height, height); }
  HRESULT put_Owner(OAHWND owner) override { return window(&IVideoWindow::put_Owner, owner); }
  HRESULT get_Owner(OAHWND* owner) override { return window(&IVideoWindow::get_Owner, owner); }

  HRESULT GetVideoSize(LONG* width, LONG* height) override { return video(&IBasicVideo::GetVideoSize, width, height); }
  // Both pointers pass through unchanged, so the null-image size query and the buffer-size check
  // are left to the target.
  HRESULT GetCurrentImage(LONG* size, LONG* image) override {
    return video(&IBasicVideo::GetCurrentImage, size, image);
  }

 private:
  // The first filter of the graph answering I (renderers first).
  template <class I>
  com::ComPtr<I> find();

  // P is deduced from the member pointer and A from the call. The arguments are forwarded
  // unchanged, and with no target the out parameters are left untouched.
  template <class... P, class... A>
  HRESULT window(HRESULT (IVideoWindow::*method)(P...), A&&... args) {
    const auto target = find<IVideoWindow>();
    return target ? (target.get()->*method)(std::forward<A>(args)...) : VFW_E_NOT_CONNECTED;
  }
  // Same pattern as window, for IBasicVideo.
  template <class... P, class... A>
  HRESULT video(HRESULT (IBasicVideo::*method)(P...), A&&... args) {
    const auto target = find<IBasicVideo>();
    return target ? (target.get()->*method)(std::forward<A>(args)...) : VFW_E_NOT_CONNECTED;
  }

  FilterGraph& _graph;
};

}  // namespace platform::media
