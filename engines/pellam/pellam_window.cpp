// The three operations that tie the graph to the host's window: the video
// window placed in its owner, the pointer positions mapped onto the
// picture, and the caption the sender sends drawn at a size fitting the
// video. None of them draws or maps anything itself; the filters do.
#include "Pellam.h"
#include "PellamIfSettings.h"
#include "pellam_filters.h"
#include "video_window_placement.h"
#include "vzGraphManager.h"
#include "window_geometry.h"

using namespace pellam;

void Pellam::computeVideoWindow() {
  auto guard = _lock.hold();
  if (_owner == 0 || !_graphManager || !awaitGraph()) return;
  platform::devices::WindowSize owner = platform::devices::windowSize(_owner);
  unsigned videoWidth = 0, videoHeight = 0;
  _graphManager->getVideoWindowResolution(videoWidth, videoHeight);
  if (_videoWindowPolicy == 1 && _fitWindowToVideo && videoWidth != 0 && videoHeight != 0) {
    // The host fits its window to the video (on its own thread, later or now).
    _callback.raise(engines::kResizeForm, engines::resizeFormDatum(videoWidth, videoHeight));
    owner = platform::devices::windowSize(_owner);
  }
  const engines::VideoWindowPlacement place =
      engines::placeVideoWindow(_videoWindowPolicy, _keepVideoAspect, static_cast<unsigned>(owner.width),
                                static_cast<unsigned>(owner.height), videoWidth, videoHeight);
  _graphManager->setVideoWindowSize(place.width, place.height);
  _graphManager->setVideoWindowPosition(place.x, place.y);
}

// The video window's place is taken on the desktop (the owner's place added
// to the window's own), since the pointer positions are desktop positions.
// The host asks every tick: nothing while the graph changes state.
void Pellam::computePointerRegion() {
  auto guard = _lock.hold();
  if (!_graphManager || _lock.busy()) return;
  unsigned videoWidth = 0, videoHeight = 0;
  _graphManager->getVideoWindowResolution(videoWidth, videoHeight);
  int x = 0, y = 0;
  unsigned width = 1, height = 1;
  platform::devices::WindowSize desktop;
  if (_pointerCoordinate == 1) {
    _graphManager->getVideoWindowPosition(x, y);
    _graphManager->getVideoWindowSize(width, height);
    if (_owner != 0) {
      const platform::devices::WindowPoint origin = platform::devices::windowOrigin(_owner);
      x += origin.x;
      y += origin.y;
    }
    desktop = platform::devices::desktopSize();
  }
  const PointerRegion r = pointerRegion(_pointerCoordinate, x, y, width, height, videoWidth, videoHeight,
                                        static_cast<unsigned>(desktop.width), static_cast<unsigned>(desktop.height));
  _pointerMixer->setWindowPosition(r.mixerX, r.mixerY);
  _pointerMixer->setWindowSize(r.mixerWidth, r.mixerHeight);
  _cursorpin->setNormalizedOrigin(r.originX, r.originY);
  _cursorpin->setNormalizedSize(r.sizeWidth, r.sizeHeight);
}

// The caption rides as user data of the main video: read only up to the
// length received and the field's size; the host asks every tick, so
// nothing while the graph changes state.
void Pellam::updateCaption() {
  auto guard = _lock.hold();
  if (_lock.busy()) return;
  unsigned char data[engines::kCaptionUserDataSize] = {};
  unsigned length = 0;
  _videoReceiverMain->getUserData(data, length);
  if (length == 0) return;
  unsigned videoWidth = 0, videoHeight = 0;
  _graphManager->getVideoWindowResolution(videoWidth, videoHeight);
  _drawCaption->setFontSize(captionFontSize(videoWidth));
  _drawCaption->setCaption(captionText(data, length));
}

void Pellam::setPointerCoordinate(int value) {
  auto guard = _lock.hold();
  if (engine_settings::pellam::kPointerCoordinate.takes(value)) _pointerCoordinate = value;
}

int Pellam::getPointerCoordinate() const {
  auto guard = _lock.hold();
  return _pointerCoordinate;
}

void Pellam::setVideoWindowPolicy(int value) {
  auto guard = _lock.hold();
  if (engine_settings::pellam::kVideoWindowPolicy.takes(value)) _videoWindowPolicy = value;
}

int Pellam::getVideoWindowPolicy() const {
  auto guard = _lock.hold();
  return _videoWindowPolicy;
}

void Pellam::setKeepVideoAspect(bool value) {
  auto guard = _lock.hold();
  _keepVideoAspect = value;
}

bool Pellam::getKeepVideoAspect() const {
  auto guard = _lock.hold();
  return _keepVideoAspect;
}

void Pellam::setFitWindowToVideo(bool value) {
  auto guard = _lock.hold();
  _fitWindowToVideo = value;
}

bool Pellam::getFitWindowToVideo() const {
  auto guard = _lock.hold();
  return _fitWindowToVideo;
}
