/*
 * Implements the digital clock source: a paced video output stream asks the filter for its format
 * and frames, and each frame copies the settings under _settingsLock and draws them with ClockFace
 * at the current local time. The IvzDigitalClock setters store under the same lock, marking the
 * filter dirty only when video_filter::change reports a new value; a new resolution also
 * reconnects a connected output after the lock is released. The settings persist as three 32-bit
 * integers, six colour bytes and two 512-byte text fields, and a read applies nothing unless every
 * field arrived.
 */
#include "digital_clock_filter.h"

#include <chrono>
#include <cstring>
#include <ctime>

#include "base_pin.h"
#include "stream_io.h"
#include "text_setting.h"
#include "video_filter_support.h"
#include "video_resolution.h"

using platform::text::Colour;

namespace {

Colour toColour(const unsigned char* rgb) { return Colour{rgb[0], rgb[1], rgb[2]}; }
void fromColour(const Colour& c, unsigned char* rgb) {
  rgb[0] = c.red;
  rgb[1] = c.green;
  rgb[2] = c.blue;
}

}  // namespace

CDigitalClockFilter::CDigitalClockFilter(HRESULT* phr) : CSource("Digital Clock", nullptr, CLSID_DigitalClock, phr) {
  _stream = new CPacedVideoStream(phr, this, this, u"Output");
}

HRESULT CDigitalClockFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IvzDigitalClock) return GetInterface(static_cast<IvzDigitalClock*>(this), ppv);
  if (riid == IID_IPersistStream) return GetInterface(static_cast<IPersistStream*>(this), ppv);
  if (riid == IID_ISpecifyPropertyPages) return GetInterface(static_cast<ISpecifyPropertyPages*>(this), ppv);
  return CSource::NonDelegatingQueryInterface(riid, ppv);
}

void CDigitalClockFilter::videoFormat(int* width, int* height, int* frameRate) {
  std::lock_guard lock(_settingsLock);
  // A resolution code with no known size falls back to the size of kDefaultVideoResolution; the
  // frame rate is passed on as stored.
  if (!videoResolutionSize(_resolution, width, height)) videoResolutionSize(kDefaultVideoResolution, width, height);
  *frameRate = _frameRate;
}

void CDigitalClockFilter::drawFrame(const platform::text::BitmapView& frame) {
  ClockFaceSettings face;
  {
    std::lock_guard lock(_settingsLock);
    face = _face;
  }
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  // localtime_r fills the caller's tm, giving wall-clock time in the local zone.
  localtime_r(&now, &local);
  _drawer.draw(frame, face, local);
}

void CDigitalClockFilter::reconnectOutput() {
  // Only a connected output is reconnected; an unconnected one picks up the new format when it
  // connects.
  if (_stream != nullptr && _stream->IsConnected()) ReconnectPin(_stream, nullptr);
}

// ---- IvzDigitalClock

HRESULT CDigitalClockFilter::getOutputVideoResolution(int* code) {
  if (code == nullptr) return E_POINTER;
  std::lock_guard lock(_settingsLock);
  *code = _resolution;
  return S_OK;
}

HRESULT CDigitalClockFilter::setOutputVideoResolution(int code) {
  {
    std::lock_guard lock(_settingsLock);
    // An unchanged code returns before the filter is marked dirty, so nothing is reconnected.
    if (!video_filter::change(_resolution, code)) return S_OK;
    SetDirty(true);
  }
  // Without the settings lock: the graph calls back into the filter.
  reconnectOutput();
  return S_OK;
}

HRESULT CDigitalClockFilter::getFrameRate(int* rate) {
  if (rate == nullptr) return E_POINTER;
  std::lock_guard lock(_settingsLock);
  *rate = _frameRate;
  return S_OK;
}

HRESULT CDigitalClockFilter::setFrameRate(int rate) {
  std::lock_guard lock(_settingsLock);
  if (video_filter::change(_frameRate, rate)) SetDirty(true);
  return S_OK;
}

HRESULT CDigitalClockFilter::getFontSize(int* size) {
  if (size == nullptr) return E_POINTER;
  std::lock_guard lock(_settingsLock);
  *size = _face.fontSize;
  return S_OK;
}

HRESULT CDigitalClockFilter::setFontSize(int size) {
  std::lock_guard lock(_settingsLock);
  if (video_filter::change(_face.fontSize, size)) SetDirty(true);
  return S_OK;
}

HRESULT CDigitalClockFilter::getFontColor(unsigned char* rgb) {
  if (rgb == nullptr) return E_POINTER;
  std::lock_guard lock(_settingsLock);
  fromColour(_face.fontColour, rgb);
  return S_OK;
}

HRESULT CDigitalClockFilter::setFontColor(const unsigned char* rgb) {
  if (rgb == nullptr) return E_POINTER;
  std::lock_guard lock(_settingsLock);
  if (video_filter::change(_face.fontColour, toColour(rgb))) SetDirty(true);
  return S_OK;
}

HRESULT CDigitalClockFilter::getBackgroundColor(unsigned char* rgb) {
  if (rgb == nullptr) return E_POINTER;
  std::lock_guard lock(_settingsLock);
  fromColour(_face.background, rgb);
  return S_OK;
}

HRESULT CDigitalClockFilter::setBackgroundColor(const unsigned char* rgb) {
  if (rgb == nullptr) return E_POINTER;
  std::lock_guard lock(_settingsLock);
  if (video_filter::change(_face.background, toColour(rgb))) SetDirty(true);
  return S_OK;
}

HRESULT CDigitalClockFilter::getHeaderString(char* buffer) {
  if (buffer == nullptr) return E_POINTER;
  std::lock_guard lock(_settingsLock);
  copyText(_face.header, buffer, kTextBufferSize);
  return S_OK;
}

HRESULT CDigitalClockFilter::setHeaderString(const char* text) {
  std::lock_guard lock(_settingsLock);
  // The text is fitted first and compared afterwards, so setting again a long text whose first 511
  // bytes match leaves the filter clean.
  if (video_filter::change(_face.header, fitText(text, kTextBufferSize))) SetDirty(true);
  return S_OK;
}

HRESULT CDigitalClockFilter::getFooterString(char* buffer) {
  if (buffer == nullptr) return E_POINTER;
  std::lock_guard lock(_settingsLock);
  copyText(_face.footer, buffer, kTextBufferSize);
  return S_OK;
}

HRESULT CDigitalClockFilter::setFooterString(const char* text) {
  std::lock_guard lock(_settingsLock);
  if (video_filter::change(_face.footer, fitText(text, kTextBufferSize))) SetDirty(true);
  return S_OK;
}

// ---- persistence and pages

HRESULT CDigitalClockFilter::GetClassID(CLSID* clsid) {
  if (clsid == nullptr) return E_POINTER;
  *clsid = CLSID_DigitalClock;
  return S_OK;
}

HRESULT CDigitalClockFilter::GetPages(CAUUID* pages) { return platform::com::pageList(pages, {CLSID_DigitalClockProp}); }

HRESULT CDigitalClockFilter::WriteToStream(IStream* stream) {
  std::lock_guard lock(_settingsLock);
  // The zero-filled buffers make each text a fixed 512-byte field with zeros after the text, so a
  // stream is 12 + 6 + 512 + 512 = 1042 bytes.
  char header[kTextBufferSize] = {}, footer[kTextBufferSize] = {};
  copyText(_face.header, header, sizeof header);
  copyText(_face.footer, footer, sizeof footer);
  const std::uint8_t colours[6] = {_face.fontColour.red, _face.fontColour.green, _face.fontColour.blue,
                                   _face.background.red, _face.background.green, _face.background.blue};
  HRESULT hr = platform::com::FieldStream(stream)
                   .put(std::int32_t{_resolution})
                   .put(std::int32_t{_frameRate})
                   .put(std::int32_t{_face.fontSize})
                   .result();
  // Each write runs only if everything before it succeeded, and the first failure is returned.
  if (SUCCEEDED(hr)) hr = platform::com::writeBytes(stream, colours, sizeof colours);
  if (SUCCEEDED(hr)) hr = platform::com::writeBytes(stream, header, sizeof header);
  if (SUCCEEDED(hr)) hr = platform::com::writeBytes(stream, footer, sizeof footer);
  return hr;
}

HRESULT CDigitalClockFilter::ReadFromStream(IStream* stream) {
  std::int32_t resolution = 0, rate = 0, size = 0;
  std::uint8_t colours[6] = {};
  char header[kTextBufferSize] = {}, footer[kTextBufferSize] = {};
  // Everything is read into locals first, so a failed read leaves the filter's settings untouched.
  HRESULT hr = platform::com::FieldStream(stream).get(&resolution).get(&rate).get(&size).result();
  if (SUCCEEDED(hr)) hr = platform::com::readBytes(stream, colours, sizeof colours);
  if (SUCCEEDED(hr)) hr = platform::com::readBytes(stream, header, sizeof header);
  if (SUCCEEDED(hr)) hr = platform::com::readBytes(stream, footer, sizeof footer);
  if (FAILED(hr)) return hr;  // nothing of a short stream is applied
  bool resized = false;
  {
    std::lock_guard lock(_settingsLock);
    // Only the resolution's change is tracked, because only it calls for a reconnect; loading does
    // not mark the filter dirty.
    resized = video_filter::change(_resolution, int{resolution});
    _frameRate = rate;
    _face.fontSize = size;
    _face.fontColour = toColour(colours);
    _face.background = toColour(colours + 3);
    // Saved texts are outside input: each ends within its field.
    _face.header = fitText(header, sizeof header);
    _face.footer = fitText(footer, sizeof footer);
  }
  // As in setOutputVideoResolution, the reconnect runs after the lock is released.
  if (resized) reconnectOutput();
  return S_OK;
}
