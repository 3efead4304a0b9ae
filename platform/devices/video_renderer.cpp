/*
 * Renders RGB frames into an X11VideoWindow while keeping the latest picture for redraws and
 * GetCurrentImage. SetMediaType fixes the layout, DoRenderSample either holds the sample or copies
 * its bytes and points _pixels at them, and redraw, repaint and applyGeometry draw from _pixels.
 * The window values, the layout and the current picture are all read and written under
 * _frameMutex, including from the window's repaint callback; releaseHeldSample keeps _pixels
 * pointing at memory that outlives the held sample.
 */
#include "video_renderer.h"

#include <algorithm>
#include <cstring>

#include "x11_video_window.h"

namespace platform::devices {

CVideoRenderer::CVideoRenderer(HRESULT* phr, OutputEnum output, REFCLSID clsid)
    : CBaseRenderer(clsid, "video renderer", nullptr, phr, u"Input") {
  // Off screen, _window stays null and every drawing path skips it; the 1x1 size is replaced when
  // geometry is next applied.
  if (output == OutputEnum::Auto) _window = X11VideoWindow::open(1, 1, [this] { repaint(); });
}

CVideoRenderer::~CVideoRenderer() {
  std::unique_ptr<X11VideoWindow> window;
  {
    std::lock_guard lock(_frameMutex);
    // Taken out under the lock so that a repaint from the window's thread sees null afterwards,
    // and destroyed once the lock is released so that such a repaint is not left waiting on a lock
    // held during the window's shutdown.
    window.swap(_window);
  }
  window.reset();  // its thread ends; a repaint it was asking for finds no window
}

HRESULT CVideoRenderer::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IVideoWindow) return GetInterface(static_cast<IVideoWindow*>(this), ppv);
  if (riid == IID_IBasicVideo) return GetInterface(static_cast<IBasicVideo*>(this), ppv);
  return CBaseRenderer::NonDelegatingQueryInterface(riid, ppv);
}

OAHWND CVideoRenderer::windowId() const { return _window != nullptr ? _window->id() : 0; }

HRESULT CVideoRenderer::CheckMediaType(const CMediaType* mt) {
  return frameLayoutOf(*mt) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CVideoRenderer::SetMediaType(const CMediaType* mt) {
  const auto layout = frameLayoutOf(*mt);
  if (!layout) return VFW_E_TYPE_NOT_ACCEPTED;
  std::lock_guard lock(_frameMutex);
  _layout = layout;
  // The old picture has the old layout, so there is no current picture until a sample of the new
  // type arrives.
  _pixels = nullptr;
  // The copy is made for the first whole picture, not for what a type announces.
  std::vector<std::uint8_t>().swap(_frame);
  if (!_sizeSet) {
    _width = layout->width;
    _height = layout->height;
    applyGeometry();
  }
  return S_OK;
}

HRESULT CVideoRenderer::DoRenderSample(IMediaSample* sample) {
  BYTE* data = nullptr;
  if (FAILED(sample->GetPointer(&data)) || data == nullptr) return S_OK;
  // A negative data length counts as 0 and is dropped below.
  const auto length = static_cast<std::size_t>(std::max<LONG>(sample->GetActualDataLength(), 0));
  std::lock_guard lock(_frameMutex);
  if (!_layout) return S_OK;
  // A short sample is not a picture: drop it.
  if (length < _layout->imageSize()) return S_OK;
  ++_frames;
  // Holding keeps the sample's buffer alive, so _pixels can point into it without a copy;
  // otherwise the picture is copied into _frame.
  if (_holdSamples) {
    _held = com::ComPtr<IMediaSample>(sample);
    _pixels = data;
  } else {
    _frame.resize(_layout->imageSize());
    std::memcpy(_frame.data(), data, _layout->imageSize());
    _pixels = _frame.data();
  }
  // Only draws the window reports done go into the tally; _frames counts every whole sample.
  if (_window != nullptr && _visible && _window->draw(_pixels, *_layout)) _drawnTally.add();
  return S_OK;
}

HRESULT CVideoRenderer::OnStartStreaming() {
  // Holding the shown sample leaves upstream one buffer less: only when it has two.
  ALLOCATOR_PROPERTIES props{};
  IMemAllocator* allocator = m_pInputPin->PeekAllocator();
  // With a single buffer, holding it would leave upstream nothing to fill, so pictures are copied
  // instead.
  const bool hold = allocator != nullptr && SUCCEEDED(allocator->GetProperties(&props)) && props.cBuffers >= 2;
  std::lock_guard lock(_frameMutex);
  _holdSamples = hold;
  if (_autoShow && !_visible) {
    _visible = true;
    if (_window != nullptr) _window->setVisible(true);
  }
  return S_OK;
}

HRESULT CVideoRenderer::OnStopStreaming() {
  std::lock_guard lock(_frameMutex);
  // The held sample goes back upstream when streaming stops; its picture is copied first so
  // redraws and GetCurrentImage still have it.
  releaseHeldSample();
  return S_OK;
}

HRESULT CVideoRenderer::BreakConnect() {
  std::lock_guard lock(_frameMutex);
  releaseHeldSample();
  _pixels = nullptr;
  _layout.reset();
  return S_OK;
}

void CVideoRenderer::releaseHeldSample() {
  if (!_held) return;
  // The picture stays the current image after the sample goes back upstream.
  if (_layout && _pixels != nullptr) {
    _frame.resize(_layout->imageSize());
    std::memcpy(_frame.data(), _pixels, _layout->imageSize());
    _pixels = _frame.data();
  }
  _held = {};
}

void CVideoRenderer::applyGeometry() {
  if (_window == nullptr) return;
  _window->setGeometry(_left, _top, _width, _height);
  redraw();
}

void CVideoRenderer::redraw() {
  if (_window != nullptr && _visible && _pixels != nullptr && _layout) _window->draw(_pixels, *_layout);
}

void CVideoRenderer::repaint() {
  std::lock_guard lock(_frameMutex);
  redraw();
}

template <class T, class F>
HRESULT CVideoRenderer::answer(T* out, F value) {
  if (out == nullptr) return E_POINTER;
  // The lambda runs under the lock, so the value read agrees with what the setters wrote.
  std::lock_guard lock(_frameMutex);
  *out = value();
  return S_OK;
}

HRESULT CVideoRenderer::place(LONG& member, LONG value, bool isSize) {
  // Only sizes are range-checked; positions take any value. A refused size returns before the lock
  // and changes nothing.
  if (isSize && (value <= 0 || value > platform::media::kMaxPictureSide)) return E_INVALIDARG;
  std::lock_guard lock(_frameMutex);
  member = value;
  // Once any size is set, later connections no longer resize the window to the video.
  _sizeSet = _sizeSet || isSize;
  applyGeometry();
  return S_OK;
}

HRESULT CVideoRenderer::put_WindowStyle(LONG style) {
  std::lock_guard lock(_frameMutex);
  _style = style;
  return S_OK;
}

HRESULT CVideoRenderer::put_AutoShow(LONG autoShow) {
  std::lock_guard lock(_frameMutex);
  _autoShow = autoShow != OAFALSE;
  return S_OK;
}

HRESULT CVideoRenderer::put_Visible(LONG visible) {
  std::lock_guard lock(_frameMutex);
  _visible = visible != OAFALSE;
  if (_window != nullptr) _window->setVisible(_visible);
  redraw();
  return S_OK;
}

HRESULT CVideoRenderer::get_WindowStyle(LONG* style) { return answer(style, [&] { return _style; }); }
HRESULT CVideoRenderer::get_AutoShow(LONG* autoShow) {
  return answer(autoShow, [&] { return _autoShow ? OATRUE : OAFALSE; });
}
HRESULT CVideoRenderer::get_Visible(LONG* visible) {
  return answer(visible, [&] { return _visible ? OATRUE : OAFALSE; });
}
HRESULT CVideoRenderer::put_Left(LONG left) { return place(_left, left, false); }
HRESULT CVideoRenderer::get_Left(LONG* left) { return answer(left, [&] { return _left; }); }
HRESULT CVideoRenderer::put_Top(LONG top) { return place(_top, top, false); }
HRESULT CVideoRenderer::get_Top(LONG* top) { return answer(top, [&] { return _top; }); }
HRESULT CVideoRenderer::put_Width(LONG width) { return place(_width, width, true); }
HRESULT CVideoRenderer::get_Width(LONG* width) { return answer(width, [&] { return _width; }); }
HRESULT CVideoRenderer::put_Height(LONG height) { return place(_height, height, true); }
HRESULT CVideoRenderer::get_Height(LONG* height) { return answer(height, [&] { return _height; }); }
HRESULT CVideoRenderer::get_Owner(OAHWND* owner) { return answer(owner, [&] { return _owner; }); }

HRESULT CVideoRenderer::put_Owner(OAHWND owner) {
  std::lock_guard lock(_frameMutex);
  // If the window refuses the owner, _owner and the geometry stay as they were.
  if (_window != nullptr && !_window->setOwner(owner, _left, _top)) return E_INVALIDARG;
  _owner = owner;
  applyGeometry();
  return S_OK;
}

HRESULT CVideoRenderer::GetVideoSize(LONG* width, LONG* height) {
  if (width == nullptr || height == nullptr) return E_POINTER;
  std::lock_guard lock(_frameMutex);
  if (!_layout) return VFW_E_NOT_CONNECTED;
  *width = _layout->width;
  *height = _layout->height;
  return S_OK;
}

HRESULT CVideoRenderer::GetCurrentImage(LONG* size, LONG* image) {
  if (size == nullptr) return E_POINTER;
  std::lock_guard lock(_frameMutex);
  if (!_layout) return VFW_E_NOT_CONNECTED;
  // Header plus pixels: 640x480 RGB24 has stride 1920 and an image of 921,600 bytes, so 921,640
  // are needed.
  const std::size_t needed = sizeof(BITMAPINFOHEADER) + _layout->imageSize();
  // A null image asks only for the size needed.
  if (image == nullptr) {
    *size = static_cast<LONG>(needed);
    return S_OK;
  }
  if (_pixels == nullptr) return E_UNEXPECTED;
  if (*size < 0 || static_cast<std::size_t>(*size) < needed) return E_OUTOFMEMORY;
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = _layout->width;
  // The row order is given back as the sign of the height, as the type had it.
  header.biHeight = _layout->topDown ? -_layout->height : _layout->height;
  header.biPlanes = 1;
  header.biBitCount = static_cast<WORD>(_layout->bytesPerPixel * 8);
  header.biCompression = BI_RGB;
  header.biSizeImage = static_cast<DWORD>(_layout->imageSize());
  auto* out = reinterpret_cast<std::uint8_t*>(image);
  std::memcpy(out, &header, sizeof header);
  std::memcpy(out + sizeof header, _pixels, _layout->imageSize());
  *size = static_cast<LONG>(needed);
  return S_OK;
}

}  // namespace platform::devices
