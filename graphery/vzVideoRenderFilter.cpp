/*
 * Wraps a video renderer. The constructor tries the default renderer class and then the plain one,
 * requires a video window interface, optionally takes a basic video interface, and only then hands
 * the filter to vzFilter. The window methods act on the renderer's own window through the video
 * window interface, and getVideoResolution uses the basic video one.
 */
#include "vzVideoRenderFilter.h"

#include "src/com_helpers.h"

namespace {
constexpr CLSID CLSID_VideoRendererDefault = platform::com::guid("{6BC1CFFA-8FC1-4261-AC22-CFB4CC38DB50}");
constexpr CLSID CLSID_VideoRenderer = platform::com::guid("{70E102B0-5556-11CE-97C0-00AA0055595A}");
}  // namespace

vzVideoRenderFilter::vzVideoRenderFilter(const koString& name) : vzFilter(name) {
  IBaseFilter* filter = graphery::createFilter(CLSID_VideoRendererDefault);
  // The plain renderer is tried only when the default one cannot be created.
  if (!filter) filter = graphery::createFilter(CLSID_VideoRenderer);
  if (!filter) return;
  // Without a window interface the filter is released instead of adopted, so the wrapper gets no
  // filter and both interface pointers stay null.
  if (FAILED(filter->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&_videoWindow))) || !_videoWindow) {
    _videoWindow = nullptr;
    filter->Release();
    return;
  }
  // The basic video interface is optional; without it getVideoResolution answers 0, 0.
  if (FAILED(filter->QueryInterface(IID_IBasicVideo, reinterpret_cast<void**>(&_basicVideo)))) _basicVideo = nullptr;
  adoptFilter(filter);
}

vzVideoRenderFilter::~vzVideoRenderFilter() {
  graphery::safeRelease(_basicVideo);
  graphery::safeRelease(_videoWindow);
}

void vzVideoRenderFilter::setVideoWindowPosition(int left, int top) {
  if (!_videoWindow) return;
  _videoWindow->put_Left(left);
  _videoWindow->put_Top(top);
}

void vzVideoRenderFilter::getVideoWindowPosition(int& left, int& top) const {
  if (!_videoWindow) {
    left = top = 1;
    return;
  }
  LONG value = 0;
  // Each coordinate is written only when its own query succeeds, so a failed query leaves the
  // caller's value as it was; value is reused for both.
  if (SUCCEEDED(_videoWindow->get_Left(&value))) left = value;
  if (SUCCEEDED(_videoWindow->get_Top(&value))) top = value;
}

void vzVideoRenderFilter::setVideoWindowSize(unsigned width, unsigned height) {
  if (!_videoWindow) return;
  _videoWindow->put_Width(static_cast<LONG>(width));
  _videoWindow->put_Height(static_cast<LONG>(height));
}

void vzVideoRenderFilter::getVideoWindowSize(unsigned& width, unsigned& height) const {
  if (!_videoWindow) {
    width = height = 1;
    return;
  }
  LONG value = 0;
  // As with the position, width and height are each written only when their query succeeds.
  if (SUCCEEDED(_videoWindow->get_Width(&value))) width = static_cast<unsigned>(value);
  if (SUCCEEDED(_videoWindow->get_Height(&value))) height = static_cast<unsigned>(value);
}

void vzVideoRenderFilter::setVisible(bool visible) {
  if (_videoWindow) _videoWindow->put_Visible(visible ? OATRUE : OAFALSE);
}

bool vzVideoRenderFilter::getVisible() const {
  LONG visible = OAFALSE;
  // True only when the window exists, the query succeeds and the answer is exactly OATRUE (-1);
  // any other value reads as hidden.
  return _videoWindow && SUCCEEDED(_videoWindow->get_Visible(&visible)) && visible == OATRUE;
}

void vzVideoRenderFilter::setWindowOwner(HWND owner) {
  if (_videoWindow) _videoWindow->put_Owner(owner);
}

HWND vzVideoRenderFilter::getWindowOwner() const {
  OAHWND owner = 0;
  // 0 both when there is no window and when the query fails.
  if (!_videoWindow || FAILED(_videoWindow->get_Owner(&owner))) return 0;
  return owner;
}

void vzVideoRenderFilter::setWindowStyle(long style) {
  if (_videoWindow) _videoWindow->put_WindowStyle(static_cast<LONG>(style));
}

long vzVideoRenderFilter::getWindowStyle() const {
  LONG style = 0;
  if (!_videoWindow || FAILED(_videoWindow->get_WindowStyle(&style))) return 0;
  return style;
}

void vzVideoRenderFilter::getVideoResolution(unsigned& width, unsigned& height) const {
  width = height = 0;
  LONG w = 0, h = 0;
  // Both stay 0 when there is no basic video interface or GetVideoSize fails.
  if (!_basicVideo || FAILED(_basicVideo->GetVideoSize(&w, &h))) return;
  width = static_cast<unsigned>(w);
  height = static_cast<unsigned>(h);
}
