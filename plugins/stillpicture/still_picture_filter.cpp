/*
 * Runs the still-picture video source: settings, the decoded picture and a cached placed frame,
 * all under _settingsLock. The paced stream asks videoFormat for size and rate, then calls
 * drawFrame for each frame. drawFrame rebuilds _placed only when the mode or frame size changed,
 * or loadPicture reset _placedMode to -1, and then copies it and adds noise. Setters update fields
 * under the lock and mark the filter dirty, and those that can change the frame size reconnect the
 * output after the lock is released. Persistence writes four fields and a fixed-size name field,
 * and applies nothing on a short read.
 */
#include "still_picture_filter.h"

#include <cstring>

#include "base_pin.h"
#include "log.h"
#include "picture_file.h"
#include "picture_frame.h"
#include "stream_io.h"
#include "text_setting.h"
#include "video_filter_support.h"

using platform::text::Bitmap;

// The stream made here is kept in _stream, which the header says CSource owns.
CStillPictureFilter::CStillPictureFilter(HRESULT* phr) : CSource("Still Picture", nullptr, CLSID_StillPicture, phr) {
  _stream = new CPacedVideoStream(phr, this, this, u"Output");
}

HRESULT CStillPictureFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IvzStillPicture) return GetInterface(static_cast<IvzStillPicture*>(this), ppv);
  if (riid == IID_IPersistStream) return GetInterface(static_cast<IPersistStream*>(this), ppv);
  if (riid == IID_ISpecifyPropertyPages) return GetInterface(static_cast<ISpecifyPropertyPages*>(this), ppv);
  return CSource::NonDelegatingQueryInterface(riid, ppv);
}

// Order: a size known for the resolution code wins; then through mode uses the picture's own size
// if one is loaded and both sides are at most 4096; otherwise the default size. A 5000-wide
// picture in through mode therefore gives the default size.
void CStillPictureFilter::frameSize(int* width, int* height) const {
  if (videoResolutionSize(_resolution, width, height)) return;
  if (_resolution == kVideoResolutionThrough && !_picture.empty() && _picture.width() <= kMaxThroughExtent &&
      _picture.height() <= kMaxThroughExtent) {
    *width = _picture.width();
    *height = _picture.height();
    return;
  }
  videoResolutionSize(kDefaultVideoResolution, width, height);
}

void CStillPictureFilter::videoFormat(int* width, int* height, int* frameRate) {
  std::lock_guard lock(_settingsLock);
  frameSize(width, height);
  *frameRate = _frameRate;
}

void CStillPictureFilter::drawFrame(const platform::text::BitmapView& frame) {
  std::lock_guard lock(_settingsLock);
  // The placement is cached because it depends only on picture, mode and size, while noise must
  // change every frame.
  if (_placedMode != _mode || _placed.width() != frame.width || _placed.height() != frame.height) {
    _placed = Bitmap(frame.width, frame.height);
    placePicture(_picture, _placed.view(), _mode);
    _placedMode = _mode;
  }
  // Copied row by row, width*3 bytes each, since the frame is reached only through rowFromTop.
  for (int y = 0; y < frame.height; ++y)
    std::memcpy(frame.rowFromTop(y), _placed.view().rowFromTop(y), std::size_t(frame.width) * 3);
  // Noise goes on the copy, so _placed stays unchanged for the next frame.
  if (_noise) addNoise(frame, kNoiseAmplitude, _noiseSeed);
}

void CStillPictureFilter::reconnectOutput() {
  // An unconnected pin has no format to renegotiate.
  if (_stream != nullptr && _stream->IsConnected()) ReconnectPin(_stream, nullptr);
}

HRESULT CStillPictureFilter::loadPicture(const std::string& name) {
  // The file is read before the lock is taken, as the header requires.
  std::string error;
  std::optional<Bitmap> picture;
  if (!name.empty()) {
    picture = readPictureFile(name, &error);
    if (!picture) platform::log::post(platform::log::Error, "still picture: %.900s", error.c_str());
  }
  bool resized = false;
  {
    std::lock_guard lock(_settingsLock);
    int oldWidth = 0, oldHeight = 0, width = 0, height = 0;
    // The size before and after is compared so that only a real change, possible in through mode,
    // triggers a reconnect.
    frameSize(&oldWidth, &oldHeight);
    _filename = name;
    _picture = picture ? std::move(*picture) : Bitmap();
    // -1 makes the next drawFrame place the new picture, even at an unchanged size and mode.
    _placedMode = -1;
    frameSize(&width, &height);
    resized = width != oldWidth || height != oldHeight;
  }
  // Reconnecting happens after the lock is released, like in setOutputVideoResolution.
  if (resized) reconnectOutput();
  // An empty name answers S_OK with grey frames; a name whose picture failed answers E_FAIL,
  // though it is stored.
  return name.empty() || picture ? S_OK : E_FAIL;
}

// ---- IvzStillPicture

HRESULT CStillPictureFilter::getOutputVideoResolution(int* code) {
  if (code == nullptr) return E_POINTER;
  std::lock_guard lock(_settingsLock);
  *code = _resolution;
  return S_OK;
}

HRESULT CStillPictureFilter::setOutputVideoResolution(int code) {
  {
    std::lock_guard lock(_settingsLock);
    // When video_filter::change returns false, nothing is marked dirty and no reconnect happens.
    if (!video_filter::change(_resolution, code)) return S_OK;
    SetDirty(true);
  }
  // Without the settings lock: the graph calls back into the filter.
  reconnectOutput();
  return S_OK;
}

HRESULT CStillPictureFilter::getOutputMode(int* mode) {
  if (mode == nullptr) return E_POINTER;
  std::lock_guard lock(_settingsLock);
  *mode = _mode;
  return S_OK;
}

HRESULT CStillPictureFilter::setOutputMode(int mode) {
  std::lock_guard lock(_settingsLock);
  if (video_filter::change(_mode, mode)) SetDirty(true);
  return S_OK;
}

HRESULT CStillPictureFilter::getFilename(char* buffer) {
  if (buffer == nullptr) return E_POINTER;
  std::lock_guard lock(_settingsLock);
  copyText(_filename, buffer, kFilenameBufferSize);
  return S_OK;
}

HRESULT CStillPictureFilter::setFilename(const char* name) {
  // fitText bounds the name to the buffer size; dirty is set before loading, since the name is
  // stored even when the read fails.
  const std::string fitted = fitText(name, kFilenameBufferSize);
  SetDirty(true);
  return loadPicture(fitted);
}

HRESULT CStillPictureFilter::getFrameRate(int* rate) {
  if (rate == nullptr) return E_POINTER;
  std::lock_guard lock(_settingsLock);
  *rate = _frameRate;
  return S_OK;
}

HRESULT CStillPictureFilter::setFrameRate(int rate) {
  std::lock_guard lock(_settingsLock);
  if (video_filter::change(_frameRate, rate)) SetDirty(true);
  return S_OK;
}

HRESULT CStillPictureFilter::getNoiseOn(bool* on) {
  if (on == nullptr) return E_POINTER;
  std::lock_guard lock(_settingsLock);
  *on = _noise;
  return S_OK;
}

HRESULT CStillPictureFilter::setNoiseOn(bool on) {
  std::lock_guard lock(_settingsLock);
  if (video_filter::change(_noise, on)) SetDirty(true);
  return S_OK;
}

// ---- persistence and pages

HRESULT CStillPictureFilter::GetClassID(CLSID* clsid) {
  if (clsid == nullptr) return E_POINTER;
  *clsid = CLSID_StillPicture;
  return S_OK;
}

HRESULT CStillPictureFilter::GetPages(CAUUID* pages) { return platform::com::pageList(pages, {CLSID_StillPictureProp}); }

HRESULT CStillPictureFilter::WriteToStream(IStream* stream) {
  std::lock_guard lock(_settingsLock);
  // The zeroed buffer makes the field after the name zero-padded.
  char name[kFilenameBufferSize] = {};
  copyText(_filename, name, sizeof name);
  const HRESULT hr = platform::com::FieldStream(stream)
                         .put(std::int32_t{_resolution})
                         .put(std::int32_t{_mode})
                         .put(std::int32_t{_frameRate})
                         .put(_noise)
                         .result();
  // The name field is written only when the numeric fields succeeded.
  return FAILED(hr) ? hr : platform::com::writeBytes(stream, name, sizeof name);
}

HRESULT CStillPictureFilter::ReadFromStream(IStream* stream) {
  std::int32_t resolution = 0, mode = 0, rate = 0;
  bool noise = false;
  char name[kFilenameBufferSize] = {};
  // Fields are read in the order WriteToStream wrote them.
  HRESULT hr = platform::com::FieldStream(stream).get(&resolution).get(&mode).get(&rate).get(&noise).result();
  if (SUCCEEDED(hr)) hr = platform::com::readBytes(stream, name, sizeof name);
  if (FAILED(hr)) return hr;  // nothing of a short stream is applied
  {
    std::lock_guard lock(_settingsLock);
    // Values are stored as read, without range checks; frameSize and placePicture handle unknown
    // codes and modes.
    _resolution = resolution;
    _mode = mode;
    _frameRate = rate;
    _noise = noise;
  }
  // A saved name is outside input: it ends within its field. A picture that
  // cannot be read leaves grey frames; the settings still load.
  loadPicture(fitText(name, sizeof name));
  // loadPicture's result is ignored, so a missing picture still answers S_OK.
  return S_OK;
}
