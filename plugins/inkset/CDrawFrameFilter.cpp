/*
 * Draws a rectangle or oval outline into each video frame and serves the IvzDrawFrame settings,
 * saving and loading them as fixed-size fields. GetPin adds a third, pointer input pin lazily,
 * after the base's video pins exist. Pointer samples are parsed into _pointer under _lock. draw
 * checks that the frame is whole, then lets focusRegionCorner move the configured corner to the
 * pointer when that pin is in use, and draws the outline there. Settings and _pointer are read and
 * written under _lock, so each frame sees one consistent set.
 */
#include "CDrawFrameFilter.h"

#include <algorithm>
#include <limits>
#include <new>
#include <string>

#include "media_errors.h"
#include "video_filter_support.h"

CDrawFrameFilter::CDrawFrameFilter() : CDrawFilter("DrawFrame", CLSID_DrawFrame, CLSID_DrawFrameProp) {}

CDrawFrameFilter::~CDrawFrameFilter() { delete _pointerPin; }

HRESULT CDrawFrameFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  // Answers this filter's own interfaces first; anything else goes to the base.
  if (riid == IID_IvzDrawFrame) return GetInterface(static_cast<IvzDrawFrame*>(this), ppv);
  if (riid == IID_IPersistStream) return GetInterface(static_cast<IPersistStream*>(this), ppv);
  if (riid == IID_ISpecifyPropertyPages) return GetInterface(static_cast<ISpecifyPropertyPages*>(this), ppv);
  return CDrawFilter::NonDelegatingQueryInterface(riid, ppv);
}

// ---- pins

CBasePin* CDrawFrameFilter::GetPin(int n) {
  // The pointer pin is made on the first GetPin call, whatever the index. If construction fails,
  // the pointer stays null and the next call tries again.
  if (_pointerPin == nullptr) {
    HRESULT hr = S_OK;
    // The video pins first: without them there is no pointer pin either.
    if (CDrawFilter::GetPin(0) == nullptr) return nullptr;
    _pointerPin = new (std::nothrow)
        CPointerInputPin("DrawFrame pointer input", this, this, &m_csFilter, &hr, u"PointerIn", false);
    // A pin that was built but reported a failing hr is discarded rather than kept half-made.
    if (_pointerPin != nullptr && FAILED(hr)) {
      delete _pointerPin;
      _pointerPin = nullptr;
    }
    if (_pointerPin == nullptr) return nullptr;
  }
  // Indexes 0 and 1 are the base's video pins and 2 is the pointer pin; anything else gives null,
  // matching GetPinCount's 3.
  if (n == 0 || n == 1) return CDrawFilter::GetPin(n);
  return n == 2 ? _pointerPin : nullptr;
}

HRESULT CDrawFrameFilter::Stop() {
  const HRESULT hr = CDrawFilter::Stop();
  // The pointer pin is made inactive here by hand, after the base's Stop, and only while it is
  // connected.
  if (_pointerPin != nullptr && _pointerPin->IsConnected()) _pointerPin->Inactive();
  return hr;
}

HRESULT CDrawFrameFilter::ReceivePointerSample(IMediaSample* sample, CPointerInputPin*) {
  // Shares _lock with draw, so a pointer update never lands halfway through drawing a frame.
  return applyPointerSample(sample, _pointer, _lock);
}

// ---- frames

void CDrawFrameFilter::draw(std::uint8_t* frame, std::size_t length, int width, int height, std::size_t stride) {
  // The frame must be whole (the last row's padding aside) before anything is written into it.
  const std::size_t row = static_cast<std::size_t>(width) * 3;
  // Example: width 100 gives row 300. With stride 300 and height 10, the frame needs 300 + 9 × 300
  // = 3000 bytes. A length of 2999 gives 2699 / 300 + 1 = 9 rows, fewer than 10, so nothing is
  // drawn.
  if (stride < row || length < row || (length - row) / stride + 1 < static_cast<std::size_t>(height)) return;
  int left = _x, top = _y;
  // _width and _height are unsigned. They are capped at INT_MAX before the int casts, so
  // 4294967295 becomes 2147483647 rather than a negative size.
  constexpr unsigned kMost = std::numeric_limits<int>::max();
  video_filter::focusRegionCorner(_pointerPin, _pointerInDisable, _pointer, width, height,
                                  static_cast<int>(std::min(_width, kMost)), static_cast<int>(std::min(_height, kMost)),
                                  &left, &top);
  const inkset::FrameView view{frame, width, height, stride};
  const inkset::OutlineBox box{left, top, _width, _height};
  // Only type 1 draws an oval; any other value, even one out of range, draws a rectangle.
  if (_frameType == 1)
    inkset::drawOvalOutline(view, box, _thickness, _colour);
  else
    inkset::drawRectangleOutline(view, box, _thickness, _colour);
}

// ---- IvzDrawFrame

HRESULT CDrawFrameFilter::getFrameType(int* type) {
  // Every getter and setter below takes _lock, so a value never changes while a frame is being
  // drawn.
  std::lock_guard lock(_lock);
  *type = _frameType;
  return S_OK;
}

HRESULT CDrawFrameFilter::setFrameType(int type) {
  std::lock_guard lock(_lock);
  _frameType = type;
  return S_OK;
}

HRESULT CDrawFrameFilter::getPointerInDisable(bool* disable) {
  std::lock_guard lock(_lock);
  *disable = _pointerInDisable;
  return S_OK;
}

HRESULT CDrawFrameFilter::setPointerInDisable(bool disable) {
  std::lock_guard lock(_lock);
  _pointerInDisable = disable;
  return S_OK;
}

HRESULT CDrawFrameFilter::getPosition(int* x, int* y) {
  std::lock_guard lock(_lock);
  *x = _x;
  *y = _y;
  return S_OK;
}

HRESULT CDrawFrameFilter::setPosition(int x, int y) {
  std::lock_guard lock(_lock);
  _x = x;
  _y = y;
  return S_OK;
}

HRESULT CDrawFrameFilter::getSize(unsigned* width, unsigned* height) {
  std::lock_guard lock(_lock);
  *width = _width;
  *height = _height;
  return S_OK;
}

HRESULT CDrawFrameFilter::setSize(unsigned width, unsigned height) {
  std::lock_guard lock(_lock);
  _width = width;
  _height = height;
  return S_OK;
}

HRESULT CDrawFrameFilter::getColor(BYTE* red, BYTE* green, BYTE* blue) {
  std::lock_guard lock(_lock);
  *red = _colour.red;
  *green = _colour.green;
  *blue = _colour.blue;
  return S_OK;
}

HRESULT CDrawFrameFilter::setColor(BYTE red, BYTE green, BYTE blue) {
  std::lock_guard lock(_lock);
  _colour = {blue, green, red};
  return S_OK;
}

HRESULT CDrawFrameFilter::getThickness(unsigned* thickness) {
  std::lock_guard lock(_lock);
  *thickness = _thickness;
  return S_OK;
}

HRESULT CDrawFrameFilter::setThickness(unsigned thickness) {
  std::lock_guard lock(_lock);
  // Clamped to kMaxThickness, so 9 is stored as 5.
  _thickness = thickness > kMaxThickness ? kMaxThickness : thickness;
  return S_OK;
}

// ---- saved settings

HRESULT CDrawFrameFilter::WriteToStream(IStream* stream) {
  std::lock_guard lock(_lock);
  // The fields are 1 + 4 + 1 + 4 × 4 + 3 + 4 = 29 bytes, the kSavedFieldsSize that SizeMax
  // reports. ReadFromStream must read them in this same order.
  return platform::com::FieldStream(stream)
      .put<std::uint8_t>(_on ? 1 : 0)
      .put<std::int32_t>(_frameType)
      .put<std::uint8_t>(_pointerInDisable ? 1 : 0)
      .put<std::int32_t>(_x)
      .put<std::int32_t>(_y)
      .put<std::uint32_t>(_width)
      .put<std::uint32_t>(_height)
      .put(_colour.blue)
      .put(_colour.green)
      .put(_colour.red)
      .put<std::uint32_t>(_thickness)
      .result();
}

HRESULT CDrawFrameFilter::ReadFromStream(IStream* stream) {
  std::uint8_t on = 0, disable = 0;
  std::int32_t type = 0, x = 0, y = 0;
  std::uint32_t width = 0, height = 0, thickness = 0;
  inkset::FrameColour colour;
  // Every field is read into a local first. The settings are stored only if result() reports
  // success, so a short or bad stream leaves the filter's settings as they were.
  const HRESULT hr = platform::com::FieldStream(stream)
                         .get(&on)
                         .get(&type)
                         .get(&disable)
                         .get(&x)
                         .get(&y)
                         .get(&width)
                         .get(&height)
                         .get(&colour.blue)
                         .get(&colour.green)
                         .get(&colour.red)
                         .get(&thickness)
                         .result();
  if (FAILED(hr)) return hr;
  // The lock is taken only for the stores, not while the stream is being read.
  std::lock_guard lock(_lock);
  _on = on != 0;
  _frameType = type;
  _pointerInDisable = disable != 0;
  _x = x;
  _y = y;
  _width = width;
  _height = height;
  _colour = colour;
  _thickness = thickness;  // as saved: only the interface keeps it at most 5
  return S_OK;
}
