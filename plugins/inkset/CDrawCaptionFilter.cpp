/*
 * Draws a caption into the bottom rows of each video frame through a CaptionImage. The image's
 * size and place follow the frame size from SetMediaType and the font size. The caption, font size
 * and on flag are saved as a fixed-length record. Setters, loads and media-type changes all update
 * the image under _lock.
 */
#include "CDrawCaptionFilter.h"

#include <algorithm>
#include <cstring>

#include "video_filter_support.h"
#include "video_frame_format.h"

CDrawCaptionFilter::CDrawCaptionFilter() : CDrawFilter("DrawCaption", CLSID_DrawCaption, CLSID_DrawCaptionProp) {}

HRESULT CDrawCaptionFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IvzDrawCaption) return GetInterface(static_cast<IvzDrawCaption*>(this), ppv);
  if (riid == IID_IPersistStream) return GetInterface(static_cast<IPersistStream*>(this), ppv);
  if (riid == IID_ISpecifyPropertyPages) return GetInterface(static_cast<ISpecifyPropertyPages*>(this), ppv);
  return CDrawFilter::NonDelegatingQueryInterface(riid, ppv);
}

// A null or unreadable type is accepted and leaves the previous frame size. The stride is passed
// so that rows are written at the frame's real pitch.
HRESULT CDrawCaptionFilter::SetMediaType(PIN_DIRECTION, const CMediaType* mt) {
  VideoFrameFormat f;
  if (mt == nullptr || !readVideoFrameFormat(*mt, f)) return S_OK;
  std::lock_guard lock(_lock);
  _image.setFrameSize(f.width, f.height, f.stride());
  placeImage();
  return S_OK;
}

void CDrawCaptionFilter::placeImage() {
  int width = 0, height = 0;
  _image.getFrameSize(&width, &height);
  // Until a media type arrives, the frame size is zero and placement waits for SetMediaType.
  if (width == 0 || height == 0) return;
  // Example: font 16 gives 18 rows, placed at row 270 of a 288-row frame.
  const int rows = static_cast<int>(_fontSize) + 2;
  _image.setSize(width, rows);
  _image.setPosition(0, height - rows);
}

void CDrawCaptionFilter::draw(std::uint8_t* frame, std::size_t length, int, int, std::size_t) {
  _image.draw(frame, length);
}

HRESULT CDrawCaptionFilter::getCaption(char* buffer) {
  if (buffer == nullptr) return S_OK;
  std::lock_guard lock(_lock);
  // Copies through the terminator, so the caller's buffer needs strlen + 1 bytes, at most
  // kCaptionSize.
  std::memcpy(buffer, _caption, std::strlen(_caption) + 1);
  return S_OK;
}

HRESULT CDrawCaptionFilter::setCaption(const char* text) {
  if (text == nullptr) return S_OK;
  std::lock_guard lock(_lock);
  // Longer text is cut to kCaptionSize - 1 characters, and the terminator is set explicitly.
  std::strncpy(_caption, text, kCaptionSize - 1);
  _caption[kCaptionSize - 1] = '\0';
  _image.setText(_caption);
  return S_OK;
}

HRESULT CDrawCaptionFilter::getFontSize(unsigned* size) {
  std::lock_guard lock(_lock);
  *size = _fontSize;
  return S_OK;
}

HRESULT CDrawCaptionFilter::setFontSize(unsigned size) {
  std::lock_guard lock(_lock);
  // Example: 5000 is clamped to 1024.
  _fontSize = std::min(size, kMaxFontSize);
  _image.setFontSize(static_cast<int>(_fontSize));
  placeImage();
  return S_OK;
}

HRESULT CDrawCaptionFilter::WriteToStream(IStream* stream) {
  std::lock_guard lock(_lock);
  platform::com::FieldStream out(stream);
  out.put<std::uint8_t>(_on ? 1 : 0);
  // The whole buffer is written, bytes past the terminator included, so the record is always 1 +
  // 128 + 4 = 133 bytes (kSavedFieldsSize).
  for (char c : _caption) out.put(static_cast<std::uint8_t>(c));
  return out.put<std::uint32_t>(_fontSize).result();
}

HRESULT CDrawCaptionFilter::ReadFromStream(IStream* stream) {
  std::uint8_t on = 0;
  char caption[kCaptionSize] = {};
  std::uint32_t fontSize = 0;
  platform::com::FieldStream in(stream);
  in.get(&on);
  for (char& c : caption) {
    std::uint8_t b = 0;
    in.get(&b);
    c = static_cast<char>(b);
  }
  in.get(&fontSize);
  // Everything is read into locals first, so a failed read changes nothing.
  if (FAILED(in.result())) return in.result();
  // Saved settings are outside input: the caption ends within its buffer.
  caption[kCaptionSize - 1] = '\0';
  std::lock_guard lock(_lock);
  _on = on != 0;
  std::memcpy(_caption, caption, kCaptionSize);
  // Clamped just as in setFontSize.
  _fontSize = std::min<std::uint32_t>(fontSize, kMaxFontSize);
  _image.setText(_caption);
  _image.setFontSize(static_cast<int>(_fontSize));
  return S_OK;
}
