/*
 * Copies each RGB24 video frame from the input to the output and draws onto the copy the pointers
 * of the participants whose pointer inputs are connected and have delivered a sample. Pointer
 * samples arrive on their own pins through ReceivePointerSample, which applies each one to the
 * participant's record and lets its locus follow it. Transform then calls drawPointers, which
 * reads those records, loci, shapes and settings under _settingsLock. Pointer inputs are made
 * lazily by GetPin and one more by PointerInputConnected, so a spare input stays open. Persistence
 * covers the window, shape size and phrase font size, not the shape list.
 */
#include "pointer_mixer_filter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "media_errors.h"
#include "picture_file.h"
#include "pointer_canvas.h"
#include "pointer_pixels.h"
#include "text_setting.h"
#include "video_filter_support.h"
#include "video_frame_format.h"
#include "video_resolution.h"

using platform::text::BitmapView;
using platform::text::Colour;

namespace {

// Indexed by shape number. The constructor copies these names into _shapes, so those indexes
// select drawn shapes, and drawPointers passes the same number to pointer_canvas::drawShape.
constexpr const char* kDrawnShapeNames[IvzPointerMixer::kDrawnShapes] = {"Standard",  "Arrow",     "Circle",
                                                                         "Square",    "Crosshair", "Star"};

// A pointer input that tells the mixer when it is connected.
class CMixerPointerPin final : public CPointerInputPin {
 public:
  CMixerPointerPin(CPointerMixerFilter* mixer, CCritSec* stateLock, HRESULT* phr, const std::u16string& name)
      : CPointerInputPin("PointerMixer pointer input", mixer, mixer, stateLock, phr, name.c_str()), _mixer(mixer) {}
  // The mixer is told only after the base connection succeeded, so a failed connect never adds a
  // spare input.
  HRESULT CompleteConnect(IPin* receivePin) override {
    const HRESULT hr = CPointerInputPin::CompleteConnect(receivePin);
    if (SUCCEEDED(hr)) _mixer->PointerInputConnected();
    return hr;
  }

 private:
  // A plain pointer: the filter deletes this pin in its destructor, so the pin does not outlive
  // the mixer.
  CPointerMixerFilter* _mixer;  // owns the pin
};

}  // namespace

// Seeds the drawn shapes with origin (0, 0) and an empty bitmap; the empty bitmap is what makes
// drawPointers use drawShape for them.
CPointerMixerFilter::CPointerMixerFilter(HRESULT*) : CTransformFilter("PointerMixer", nullptr, CLSID_PointerMixer) {
  for (const char* name : kDrawnShapeNames) _shapes.push_back(Shape{name, 0, 0, {}});
}

// Each Participant holds its pin as a raw owned pointer, so the pins are deleted here; the
// unique_ptr releases the rest.
CPointerMixerFilter::~CPointerMixerFilter() {
  for (auto& p : _participants) delete p->pin;
}

HRESULT CPointerMixerFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IvzPointerMixer) return GetInterface(static_cast<IvzPointerMixer*>(this), ppv);
  if (riid == IID_IPersistStream) return GetInterface(static_cast<IPersistStream*>(this), ppv);
  if (riid == IID_ISpecifyPropertyPages) return GetInterface(static_cast<ISpecifyPropertyPages*>(this), ppv);
  return CTransformFilter::NonDelegatingQueryInterface(riid, ppv);
}

// ---- pins

bool CPointerMixerFilter::addPointerInput() {
  // Refuses beyond kMaxPointerInputs, which also stops PointerInputConnected from growing the
  // list.
  if (_participants.size() >= kMaxPointerInputs) return false;
  HRESULT hr = S_OK;
  // Numbered from 1 after the existing inputs: with two participants the new pin is "PointerIn3".
  // The digits are ASCII, so widening them one by one to char16_t is exact.
  const std::u16string name = u"PointerIn" + [&] {
    const std::string digits = std::to_string(_participants.size() + 1);
    return std::u16string(digits.begin(), digits.end());
  }();
  auto participant = std::make_unique<Participant>();
  // nothrow allocation, so running out of memory returns false instead of throwing.
  participant->pin = new (std::nothrow) CMixerPointerPin(this, &m_csFilter, &hr, name);
  if (participant->pin == nullptr) return false;
  // The pin's constructor reports failure through hr; such a pin is deleted and never listed.
  if (FAILED(hr)) {
    delete participant->pin;
    return false;
  }
  // Taken after m_csFilter, which the caller holds, so that drawPointers and ReceivePointerSample
  // never walk the list while it grows.
  std::lock_guard lock(_settingsLock);
  _participants.push_back(std::move(participant));
  return true;
}

int CPointerMixerFilter::GetPinCount() {
  CAutoLock lock(&m_csFilter);
  // Two video pins plus the pointer inputs, counted as at least one because GetPin makes the first
  // on demand. With no participants yet this gives 3.
  return 2 + static_cast<int>(std::max<std::size_t>(_participants.size(), 1));
}

CBasePin* CPointerMixerFilter::GetPin(int n) {
  CAutoLock lock(&m_csFilter);
  // The first pointer input is created on the first GetPin call. When that fails, no pin is
  // returned at all, not even 0 or 1.
  if (_participants.empty() && !addPointerInput()) return nullptr;
  if (n == 0 || n == 1) return CTransformFilter::GetPin(n);
  // Pin 2 maps to participant 0, pin 3 to participant 1, and so on.
  if (n < 2 || static_cast<std::size_t>(n - 2) >= _participants.size()) return nullptr;
  return _participants[static_cast<std::size_t>(n - 2)]->pin;
}

void CPointerMixerFilter::PointerInputConnected() {
  CAutoLock lock(&m_csFilter);
  // Only the last input connecting adds one, so reconnecting an earlier input adds none and a
  // single trailing free input is kept, up to the cap.
  if (!_participants.empty() && _participants.back()->pin->IsConnected()) addPointerInput();
}

// The base stops the video pins; the pointer pins are deactivated here, under m_csFilter, after it
// returns.
HRESULT CPointerMixerFilter::Stop() {
  const HRESULT hr = CTransformFilter::Stop();
  CAutoLock lock(&m_csFilter);
  for (auto& p : _participants)
    if (p->pin->IsConnected()) p->pin->Inactive();
  return hr;
}

// ---- types: the output is the input's type

HRESULT CPointerMixerFilter::CheckInputType(const CMediaType* in) { return checkRgb24Input(in); }

// The output must be RGB24 at 24 bits with the input's width and height; nothing else is compared.
HRESULT CPointerMixerFilter::CheckTransform(const CMediaType* in, const CMediaType* out) {
  VideoFrameFormat i, o;
  if (in == nullptr || out == nullptr || !(out->subtype == MEDIASUBTYPE_RGB24) || !readVideoFrameFormat(*in, i) ||
      !readVideoFrameFormat(*out, o) || o.bitCount != 24 || o.width != i.width || o.height != i.height)
    return E_INVALIDARG;
  return S_OK;
}

// Offers exactly one type, the input's current one, and none until the input is connected.
HRESULT CPointerMixerFilter::GetMediaType(int position, CMediaType* mt) {
  if (position < 0) return E_INVALIDARG;
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  if (m_pInput == nullptr || !m_pInput->IsConnected()) return E_UNEXPECTED;
  return mt->Set(m_pInput->CurrentMediaType());
}

// Buffers are sized from one frame of the output's format, which CheckTransform keeps equal in
// size to the input.
HRESULT CPointerMixerFilter::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  VideoFrameFormat out;
  if (m_pInput == nullptr || !m_pInput->IsConnected() || !readVideoFrameFormat(m_pOutput->CurrentMediaType(), out))
    return E_UNEXPECTED;
  return decideFrameBuffers(allocator, request, out.imageSize, 1);
}

// ---- frames

HRESULT CPointerMixerFilter::Transform(IMediaSample* in, IMediaSample* out) {
  BYTE* src = nullptr;
  BYTE* dst = nullptr;
  if (FAILED(in->GetPointer(&src)) || FAILED(out->GetPointer(&dst)) || src == nullptr || dst == nullptr)
    return E_UNEXPECTED;
  VideoFrameFormat f;
  if (!readVideoFrameFormat(m_pInput->CurrentMediaType(), f)) return E_UNEXPECTED;
  // A short input frame is not read past its end.
  if (in->GetActualDataLength() < static_cast<LONG>(f.imageSize) || out->GetSize() < static_cast<LONG>(f.imageSize))
    return S_FALSE;
  // The drawing happens on the copy, so the input sample is left untouched.
  std::memcpy(dst, src, f.imageSize);
  out->SetActualDataLength(static_cast<LONG>(f.imageSize));
  // The row stride is derived from imageSize: an imageSize of 921600 at height 480 gives 1920
  // bytes per row.
  drawPointers(BitmapView{dst, f.width, f.height, f.imageSize / static_cast<DWORD>(f.height)});
  return S_OK;
}

// Without a window the positions are fractions of the frame; with one they
// are in the window's units, and the window spans the frame.
void CPointerMixerFilter::toFrame(float nx, float ny, int frameWidth, int frameHeight, int* x, int* y) const {
  // The window only counts when both of its sides are positive; a zero or negative size falls back
  // to fractions of the frame.
  const bool window = _windowWidth > 0 && _windowHeight > 0;
  if (!window) {
    *x = static_cast<int>(pointerPixels(nx, frameWidth));
    *y = static_cast<int>(pointerPixels(ny, frameHeight));
    return;
  }
  // Maps (position − origin) · frame / extent. With a window origin of 100, an extent of 200 and a
  // frame of 640, position 150 gives 50 · 640 / 200 = 160. A non-finite origin counts as 0, a NaN
  // result becomes 0, and anything else is clamped to ±kPointerPixelLimit before the int cast.
  const auto place = [](float position, float origin, float extent, int frame) {
    const double at = (static_cast<double>(position) - (std::isfinite(origin) ? origin : 0.0)) * frame / extent;
    return static_cast<int>(std::isnan(at) ? 0.0 : std::clamp(at, -kPointerPixelLimit, kPointerPixelLimit));
  };
  *x = place(nx, _windowX, _windowWidth, frameWidth);
  *y = place(ny, _windowY, _windowHeight, frameHeight);
}

void CPointerMixerFilter::drawPhrase(const BitmapView& frame, const char* text, int x, int y, Colour colour,
                                     int fontSize) {
  // Any requested size is forced into 6..128 before the font is looked up.
  fontSize = std::clamp(fontSize, 6, 128);
  // The font is kept while its cell height matches and recreated when the size changes.
  if (!_phraseFont || _phraseFont->cellHeight() != fontSize) {
    // Once creation has failed the flag is never reset, so no later phrase is drawn, whatever its
    // size.
    if (_phraseFontFailed) return;
    _phraseFont = platform::text::Font::create("", fontSize);
    if (!_phraseFont) {
      _phraseFontFailed = true;
      return;
    }
  }
  const platform::text::TextFormat line{platform::text::Alignment::Left, false};
  const platform::text::TextSize size = _phraseFont->measure(text, 0, line);
  // A plate behind the text that the colour stands out on.
  const bool bright = 77 * colour.red + 150 * colour.green + 29 * colour.blue > 128 * 256;
  // The weights sum to 256, so this is luma above 128. Pure red gives 77·255 = 19635, below 32768,
  // and gets a white plate; pure green gives 38250 and gets a black one.
  const Colour plate = bright ? Colour{0, 0, 0} : Colour{255, 255, 255};
  // The plate reaches 2 pixels beyond the text on each side and 1 above and below.
  pointer_canvas::fillRect(frame, x - 2, y - 1, x + size.width + 2, y + size.height + 1, plate);
  _phraseFont->draw(frame, text, platform::text::Rect{x, y, x + size.width, y + size.height}, line, colour);
}

void CPointerMixerFilter::drawPointers(const BitmapView& frame) {
  // Held across the whole draw, so pointer samples and setters wait for the frame to finish.
  std::lock_guard lock(_settingsLock);
  // The stored size is not range-checked by its setter; it is clamped only here, to 4..128.
  const int shapeSize = std::clamp(_shapeSize, 4, 128);
  // Loci first, under every pointer.
  for (const auto& p : _participants) {
    // Participants that never sent a sample or are disconnected are skipped, though their locus is
    // kept.
    if (!p->seen || !p->pin->IsConnected()) continue;
    for (const PointerLocus::Stroke& stroke : p->locus.strokes()) {
      // The dash phase restarts per stroke and is carried across segments, so dashes run on across
      // each joint.
      int phase = 0;
      int lastX = 0, lastY = 0;
      // Starting from the first point makes the first segment zero-length, so a one-point stroke
      // still draws a dot.
      toFrame(stroke.points.front().x, stroke.points.front().y, frame.width, frame.height, &lastX, &lastY);
      for (const PointerLocus::Point& point : stroke.points) {
        int x = 0, y = 0;
        toFrame(point.x, point.y, frame.width, frame.height, &x, &y);
        pointer_canvas::drawLine(frame, lastX, lastY, x, y, stroke.style, stroke.colour, phase);
        lastX = x;
        lastY = y;
      }
    }
  }
  // A second pass, so every pointer lies over every participant's locus.
  for (const auto& p : _participants) {
    if (!p->seen || !p->pin->IsConnected()) continue;
    float nx = 0, ny = 0;
    p->record.getNormalizedPosition(&nx, &ny);
    int x = 0, y = 0;
    toFrame(nx, ny, frame.width, frame.height, &x, &y);
    std::uint8_t rgb[3];
    p->record.getPointerColor(rgb);
    const Colour colour{rgb[0], rgb[1], rgb[2]};
    // PointerShapeNone draws nothing, an index within _shapes uses that entry, and any other value
    // falls back to the standard shape with no origin offset.
    const int shape = p->record.getPointerShape();
    if (shape == PointerShapeNone) {
      // No shape to draw.
    } else if (shape >= 0 && static_cast<std::size_t>(shape) < _shapes.size()) {
      const Shape& s = _shapes[static_cast<std::size_t>(shape)];
      // Either way, the origin is subtracted so that the shape's origin lands on the pointer
      // position.
      if (s.bitmap.empty())
        pointer_canvas::drawShape(frame, shape, x - s.originX, y - s.originY, shapeSize, colour);
      else
        pointer_canvas::drawBitmap(frame, s.bitmap, x - s.originX, y - s.originY);
    } else {
      pointer_canvas::drawShape(frame, PointerShapeStandard, x, y, shapeSize, colour);
    }
    // The phrase is drawn below and to the right by one shape size, only while the status bit is
    // on and the text is non-empty.
    if ((p->record.getStatus() & PointerStatusPhraseOn) != 0 && p->record.getText()[0] != '\0')
      drawPhrase(frame, p->record.getText(), x + shapeSize, y + shapeSize, colour, _phraseFontSize);
  }
}

// An unknown pin returns S_OK and its sample is dropped.
HRESULT CPointerMixerFilter::ReceivePointerSample(IMediaSample* sample, CPointerInputPin* pin) {
  Participant* participant = nullptr;
  {
    std::lock_guard lock(_settingsLock);
    for (auto& p : _participants)
      if (p->pin == pin) participant = p.get();
  }
  if (participant == nullptr) return S_OK;
  // The record is updated with _settingsLock handed over, and the lock is not held by this method
  // meanwhile. The locus then follows the updated record, as PointerLocus::follow expects.
  const HRESULT hr = applyPointerSample(sample, participant->record, _settingsLock);
  std::lock_guard lock(_settingsLock);
  participant->seen = true;
  participant->locus.follow(participant->record);
  return hr;
}

// ---- IvzPointerMixer

HRESULT CPointerMixerFilter::getWindowPosition(float* x, float* y) {
  if (x == nullptr || y == nullptr) return E_POINTER;
  std::lock_guard lock(_settingsLock);
  *x = _windowX;
  *y = _windowY;
  return S_OK;
}

HRESULT CPointerMixerFilter::setWindowPosition(float x, float y) {
  std::lock_guard lock(_settingsLock);
  // An unchanged value returns early and does not mark the filter dirty.
  if (x == _windowX && y == _windowY) return S_OK;
  _windowX = x;
  _windowY = y;
  SetDirty(true);
  return S_OK;
}

HRESULT CPointerMixerFilter::getWindowSize(float* width, float* height) {
  if (width == nullptr || height == nullptr) return E_POINTER;
  std::lock_guard lock(_settingsLock);
  *width = _windowWidth;
  *height = _windowHeight;
  return S_OK;
}

HRESULT CPointerMixerFilter::setWindowSize(float width, float height) {
  std::lock_guard lock(_settingsLock);
  if (width == _windowWidth && height == _windowHeight) return S_OK;
  _windowWidth = width;
  _windowHeight = height;
  SetDirty(true);
  return S_OK;
}

HRESULT CPointerMixerFilter::getShapeSize(int* size) {
  if (size == nullptr) return E_POINTER;
  std::lock_guard lock(_settingsLock);
  *size = _shapeSize;
  return S_OK;
}

HRESULT CPointerMixerFilter::setShapeSize(int size) {
  std::lock_guard lock(_settingsLock);
  // Any value is stored; drawPointers clamps it.
  if (video_filter::change(_shapeSize, size)) SetDirty(true);
  return S_OK;
}

HRESULT CPointerMixerFilter::getPhraseFontSize(int* size) {
  if (size == nullptr) return E_POINTER;
  std::lock_guard lock(_settingsLock);
  *size = _phraseFontSize;
  return S_OK;
}

HRESULT CPointerMixerFilter::setPhraseFontSize(int size) {
  std::lock_guard lock(_settingsLock);
  if (video_filter::change(_phraseFontSize, size)) SetDirty(true);
  return S_OK;
}

HRESULT CPointerMixerFilter::getNumPointerInput(unsigned* count) {
  if (count == nullptr) return E_POINTER;
  CAutoLock lock(&m_csFilter);
  *count = static_cast<unsigned>(std::max<std::size_t>(_participants.size(), 1));
  return S_OK;
}

HRESULT CPointerMixerFilter::getNumPointerShape(unsigned* count) {
  if (count == nullptr) return E_POINTER;
  std::lock_guard lock(_settingsLock);
  *count = static_cast<unsigned>(_shapes.size());
  return S_OK;
}

HRESULT CPointerMixerFilter::addPointerShape(const char* fileName) {
  const std::string name = fitText(fileName, kNameBufferSize);
  if (name.empty()) return E_INVALIDARG;
  {
    std::lock_guard lock(_settingsLock);
    if (_shapes.size() >= kDrawnShapes + kMaxAddedShapes) return E_OUTOFMEMORY;
  }
  std::string error;
  auto bitmap = readPictureFile(name, &error);
  // Rejects unreadable files and pictures wider or taller than kMaxShapeExtent.
  if (!bitmap || bitmap->width() > kMaxShapeExtent || bitmap->height() > kMaxShapeExtent) return E_FAIL;
  std::lock_guard lock(_settingsLock);
  // Rechecked because the lock was released while the file was read, and another caller may have
  // filled the list meanwhile.
  if (_shapes.size() >= kDrawnShapes + kMaxAddedShapes) return E_OUTOFMEMORY;
  // The shape keeps its file name as its name and starts at origin (0, 0). Adding it does not mark
  // the filter dirty, as shapes are not saved.
  _shapes.push_back(Shape{name, 0, 0, std::move(*bitmap)});
  return S_OK;
}

HRESULT CPointerMixerFilter::removePointerShape(unsigned index) {
  std::lock_guard lock(_settingsLock);
  // Only added shapes can be removed; drawn indexes and out-of-range indexes are ignored, yet S_OK
  // is returned. Later shapes shift down, so a record naming one now selects the next shape or
  // falls back to the standard one.
  if (index >= kDrawnShapes && index < _shapes.size()) _shapes.erase(_shapes.begin() + index);
  return S_OK;
}

HRESULT CPointerMixerFilter::getPointerShapeName(unsigned index, char* buffer) {
  if (buffer == nullptr) return E_POINTER;
  std::lock_guard lock(_settingsLock);
  // An out-of-range index yields an empty name instead of an error.
  copyText(index < _shapes.size() ? _shapes[index].name : std::string(), buffer, kNameBufferSize);
  return S_OK;
}

HRESULT CPointerMixerFilter::setPointerShapeName(unsigned index, const char* name) {
  std::lock_guard lock(_settingsLock);
  // Drawn shapes can be renamed too; an out-of-range index is ignored.
  if (index < _shapes.size()) _shapes[index].name = fitText(name, kNameBufferSize);
  return S_OK;
}

HRESULT CPointerMixerFilter::getPointerShapeOrigin(unsigned index, int* x, int* y) {
  if (x == nullptr || y == nullptr) return E_POINTER;
  std::lock_guard lock(_settingsLock);
  // An out-of-range index leaves *x and *y as the caller set them.
  if (index < _shapes.size()) {
    *x = _shapes[index].originX;
    *y = _shapes[index].originY;
  }
  return S_OK;
}

HRESULT CPointerMixerFilter::setPointerShapeOrigin(unsigned index, int x, int y) {
  std::lock_guard lock(_settingsLock);
  if (index < _shapes.size()) {
    _shapes[index].originX = x;
    _shapes[index].originY = y;
  }
  return S_OK;
}

// ---- persistence and pages

HRESULT CPointerMixerFilter::GetClassID(CLSID* clsid) {
  if (clsid == nullptr) return E_POINTER;
  *clsid = CLSID_PointerMixer;
  return S_OK;
}

HRESULT CPointerMixerFilter::GetPages(CAUUID* pages) { return platform::com::pageList(pages, {CLSID_PointerMixerProp}); }

HRESULT CPointerMixerFilter::WriteToStream(IStream* stream) {
  std::lock_guard lock(_settingsLock);
  // Six fields in this order, 4·4 + 2·4 = 24 bytes, which is kSavedFieldsSize; ReadFromStream must
  // read them in the same order.
  return platform::com::FieldStream(stream)
      .put(_windowX)
      .put(_windowY)
      .put(_windowWidth)
      .put(_windowHeight)
      .put(std::int32_t{_shapeSize})
      .put(std::int32_t{_phraseFontSize})
      .result();
}

HRESULT CPointerMixerFilter::ReadFromStream(IStream* stream) {
  float x = 0, y = 0, width = 0, height = 0;
  std::int32_t shapeSize = 0, fontSize = 0;
  // Read into locals first, so a short or failed stream leaves the current settings as they were.
  // The values read are not range-checked.
  const HRESULT hr = platform::com::FieldStream(stream)
                         .get(&x)
                         .get(&y)
                         .get(&width)
                         .get(&height)
                         .get(&shapeSize)
                         .get(&fontSize)
                         .result();
  if (FAILED(hr)) return hr;
  std::lock_guard lock(_settingsLock);
  _windowX = x;
  _windowY = y;
  _windowWidth = width;
  _windowHeight = height;
  _shapeSize = shapeSize;
  _phraseFontSize = fontSize;
  return S_OK;
}
