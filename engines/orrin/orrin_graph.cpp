// The graph layouts: tear-down, the source chain, one builder per layout,
// the audio paths, the dispatch, the rebuild rule, freezing, the graph's
// state changes without the lock and the two graph-manager callbacks. Every
// function here runs with the engine lock held by its caller.
//
// A build is a fixed sequence of steps; the first that fails records its
// category and text and ends the build, leaving what was added in the graph
// until the next tear-down. "->" joins two pins directly, "->>" lets the
// graph insert filters between them.
#include <chrono>

#include "Orrin.h"
#include "device_interfaces.h"
#include "freed_memory.h"
#include "koNotify.h"
#include "orrin_filters.h"
#include "orrin_rules.h"

using namespace orrin;

namespace {

constexpr long kChildWindowStyle = 0x46000000;  // WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN
constexpr int kDvResolutionFull = 1000;
// How long an entrant waits for another thread's graph state change.
constexpr auto kGraphWait = std::chrono::seconds(2);

bool isCaptureDevice(const vzFilter* filter) {
  return filter && filter->getClassType() == vzCaptureFilter::getStaticClassType();
}

// Entry i of a list, null for an index the list does not hold.
vzFilter* entry(const Orrin::FilterList& list, int i) {
  return i >= 0 && static_cast<unsigned>(i) < list.getSize() ? list[static_cast<unsigned>(i)].get() : nullptr;
}

bool inRange(const Orrin::FilterList& list, int i) { return i >= 0 && static_cast<unsigned>(i) < list.getSize(); }

}  // namespace

bool Orrin::recordFailure(int category, const char* text) {
  ++_errorCount;
  _errorCategory = category;
  _errorMessage = text;
  return false;
}

bool Orrin::refuseVideoEncoder(const char* text) {
  _videoEncoderRefused = true;
  return recordFailure(WrongEncoder, text);
}

// A graph that went or goes meanwhile (the engine stops) is left alone.
bool Orrin::awaitGraph() {
  if (!_lock.awaitIdle(kGraphWait)) return recordFailure(Unexpected, "Graph: busy");
  return _graphManager && !_stopping;
}

// Every other use of the graph manager waits in awaitGraph while this runs,
// and stop until it ended; the caller waited there before.
void Orrin::changeGraphState(bool run) {
  vzGraphManager* graph = _graphManager.get();
  const std::function<void(bool)> hook = _graphStateHook;
  _lock.busyWithout([&] {
    run ? graph->start() : graph->stop();
    if (hook) hook(run);
  });
}

void Orrin::setGraphStateHook(std::function<void(bool run)> hook) {
  auto guard = lock();
  _graphStateHook = std::move(hook);
}

void Orrin::tearDownGraph() {
  _valid = true;
  _graphManager->setVideoWindowVisible(false);
  _graphManager->setVideoWindowOwner(0);
  _graphManager->removeAllFilters();
}

// The selected source and encoder must name entries of their lists; an
// index out of range builds nothing and counts as a failure.
bool Orrin::videoIndexesInRange(bool withEncoder) {
  if (!_playVideoClip && !inRange(_videoSources, _videoSource))
    return recordFailure(WrongCapture, "Video Source: index out of range");
  if (withEncoder && (!inRange(_videoEncodersMain, _videoEncoder) || !inRange(_videoEncodersSub, _videoEncoder)))
    return recordFailure(WrongEncoder, "Video Encoder: index out of range");
  return true;
}

// Steps S1 to S5: the source, the main format transformer and the fresh
// video tee (PartialZoom adds its region cut before the tee is joined).
bool Orrin::buildSourceChain(int focusDisplay) {
  vzFilter* source = nullptr;
  if (_playVideoClip) {
    if (!_asyncReader) return false;
    source = _asyncReader;
  } else {
    source = entry(_videoSources, _videoSource);
  }
  _videoTee = new vzInfPinTeeFilter("Video InfPinTee");
  _smartTee = new vzSmartTeeFilter("Video SmartTee");
  _graphManager->addFilter(source);
  _graphManager->addFilter(_reshaperMain);

  if (isCaptureDevice(source)) {
    if (!connectCaptureDevice(static_cast<vzCaptureFilter*>(source), _reshaperMain, true, WrongMediaType,
                              "Connect: SmartTee->>ReshaperformMain"))
      return false;
  } else if (!_graphManager->connectFilterIndirect(source, 0, _reshaperMain, 0)) {
    return recordFailure(Unexpected, "[Source]->>ReshaperformMain");
  }

  _graphManager->addFilter(_videoTee);
  if (focusDisplay == flat::FocusDisplayPartialZoom) _graphManager->addFilter(_videoExtract1);
  if (!_graphManager->connectFilterDirect(_reshaperMain, 0, _videoTee, 0))
    return recordFailure(Unexpected, focusDisplay == flat::FocusDisplayImageCompound ? "Connect: ReshaperformMain->VideoInfPinTee"
                                                                         : "Connect: Reshaperform->VideoInfPinTee");
  return true;
}

// A capture device to `target`: from its preview pin, else from its capture
// pin through the smart tee (made by the caller); `indirect` lets the graph
// insert filters on the way to the target.
bool Orrin::connectCaptureDevice(vzCaptureFilter* device, const vzFilter* target, bool indirect, int teeCategory,
                                 const char* teeText) {
  auto connect = [&](const vzFilter* up, unsigned pin) {
    return indirect ? _graphManager->connectFilterIndirect(up, pin, target, 0)
                    : _graphManager->connectFilterDirect(up, pin, target, 0);
  };
  const int preview = device->getPreviewPinIndex();
  if (preview != -1) return connect(device, static_cast<unsigned>(preview)) || recordFailure(WrongCapture, "Video");
  _graphManager->addFilter(_smartTee);
  const int capturePin = device->getCapturePinIndex() == -1 ? 0 : device->getCapturePinIndex();
  if (!_graphManager->connectFilterDirect(device, static_cast<unsigned>(capturePin), _smartTee, 0))
    return recordFailure(WrongCapture, "Video");
  return connect(_smartTee, 1) || recordFailure(teeCategory, teeText);
}

// `from`'s output 0 to the main sender, through the selected encoder when
// there is one.
bool Orrin::connectMainEncoder(const vzFilter* from, const char* withoutEncoderText) {
  vzFilter* encoder = entry(_videoEncodersMain, _videoEncoder);
  if (encoder) {
    _graphManager->addFilter(encoder);
    _graphManager->addFilter(_videoSenderMain);
    if (!_graphManager->connectFilterDirect(from, 0, encoder, 0)) return refuseVideoEncoder("Video");
    if (!_graphManager->connectFilterDirect(encoder, 0, _videoSenderMain, 0))
      return recordFailure(Unexpected, "Connect: [VideoEncoder]->VideoSenderMain");
    return true;
  }
  _graphManager->addFilter(_videoSenderMain);
  if (!_graphManager->connectFilterDirect(from, 0, _videoSenderMain, 0))
    return recordFailure(Unexpected, withoutEncoderText);
  return true;
}

// The local view from tee output `teePin`: through the focus frame (fed by
// the second pointer receiver) when it is shown, else straight.
bool Orrin::connectLocalView(const vzDrawFrameFilter* frame, unsigned teePin, const char* frameName) {
  const koString name(frameName);
  if (!_focusFrameVisible) {
    if (!_graphManager->connectFilterIndirect(_videoTee, teePin, _videoRender, 0))
      return recordFailure(WrongMediaType, "Connect: VideoInfPinTee->>VideoRenderer");
    return true;
  }
  _graphManager->addFilter(frame);
  if (!_graphManager->connectFilterDirect(_videoTee, teePin, frame, 0))
    return recordFailure(Unexpected, ("Connect: VideoInfPinTee->" + name).c_str());
  if (!_graphManager->connectFilterIndirect(frame, 0, _videoRender, 0))
    return recordFailure(WrongMediaType, ("Connect: " + name + "->>VideoRenderer").c_str());
  _graphManager->addFilter(_pointerReceiver2);
  if (!_graphManager->connectFilterDirect(_pointerReceiver2, 0, frame, 1))
    return recordFailure(Unexpected, ("Connect: PointerReceiver2->" + name).c_str());
  return true;
}

bool Orrin::connectPointerSender() {
  _graphManager->addFilter(_cursorpin);
  _graphManager->addFilter(_pointerSender);
  if (!_graphManager->connectFilterDirect(_cursorpin, 0, _pointerSender, 0))
    return recordFailure(Unexpected, "Connect: Cursorpin->PointerSender");
  return true;
}

bool Orrin::buildDVInterleavedGraph() {
  if (!_dvSplitter || _playVideoClip) return false;
  if (!videoIndexesInRange(false)) return false;
  vzFilter* source = entry(_videoSources, _videoSource);
  _videoTee = new vzInfPinTeeFilter("Video InfPinTee");
  _graphManager->addFilter(source);
  _graphManager->addFilter(_videoTee);
  if (isCaptureDevice(source)) {
    _smartTee = new vzSmartTeeFilter("SmartTee");
    _graphManager->addFilter(_smartTee);
    if (!_graphManager->connectFilterDirect(source, 1, _smartTee, 0))
      return recordFailure(WrongCapture, "Video Capture");
    if (!_graphManager->connectFilterDirect(_smartTee, 1, _videoTee, 0))
      return recordFailure(Unexpected, "Connect: SmartTee->VideoInfPinTee");
  }
  _graphManager->addFilter(_videoSenderMain);
  _graphManager->addFilter(_dvSplitter);
  _graphManager->addFilter(_videoRender);
  if (!_graphManager->connectFilterDirect(_videoTee, 0, _videoSenderMain, 0))
    return recordFailure(Unexpected, "Connect: VideoInfPinTee->VideoSenderMain");
  if (!_graphManager->connectFilterDirect(_videoTee, 1, _dvSplitter, 0))
    return recordFailure(Unexpected, "Connect: VideoInfPinTee->DVSplitter");
  if (!_graphManager->connectFilterIndirect(_dvSplitter, 0, _videoRender, 0))
    return recordFailure(Unexpected, "Connect: DVSplitter->>VideoRender");
  return true;
}

bool Orrin::buildDirectVideoGraph() {
  if (_playVideoClip) return false;
  if (!videoIndexesInRange(false)) return false;
  vzFilter* source = entry(_videoSources, _videoSource);
  _videoTee = new vzInfPinTeeFilter("Video InfPinTee");
  _graphManager->addFilter(source);
  _graphManager->addFilter(_videoTee);
  if (isCaptureDevice(source)) {
    auto* capture = static_cast<vzCaptureFilter*>(source);
    if (capture->getPreviewPinIndex() == -1) _smartTee = new vzSmartTeeFilter("SmartTee");
    if (!connectCaptureDevice(capture, _videoTee, false, Unexpected, "Connect: SmartTee->VideoInfPinTee"))
      return false;
  } else if (!_graphManager->connectFilterIndirect(source, 0, _videoTee, 0)) {
    return recordFailure(Unexpected, "[Source]->>VideoInfPinTee");
  }
  _graphManager->addFilter(_videoSenderMain);
  _graphManager->addFilter(_videoRender);
  if (!_graphManager->connectFilterDirect(_videoTee, 0, _videoSenderMain, 0))
    return recordFailure(Unexpected, "Connect: VideoInfPinTee->VideoSenderMain");
  if (!_graphManager->connectFilterIndirect(_videoTee, 1, _videoRender, 0))
    return recordFailure(WrongMediaType, "Connect: VideoInfPinTee->>VideoRenderer");
  return true;
}

bool Orrin::buildNoneGraph() {
  if (!videoIndexesInRange(true) || !buildSourceChain(flat::FocusDisplayNone)) return false;
  if (!connectMainEncoder(_videoTee, "Connect: VideoInfPinTee->VideoSenderMain")) return false;
  _graphManager->addFilter(_videoRender);
  if (!_graphManager->connectFilterIndirect(_videoTee, 1, _videoRender, 0))
    return recordFailure(WrongMediaType, "Connect: VideoInfPinTee->>VideoRenderer");
  return true;
}

bool Orrin::buildPartialZoomGraph() {
  if (!videoIndexesInRange(true) || !buildSourceChain(flat::FocusDisplayPartialZoom)) return false;
  if (!_graphManager->connectFilterDirect(_videoTee, 0, _videoExtract1, 0))
    return recordFailure(Unexpected, "Connect: VideoInfPinTee->VideoExtract1");
  if (!connectMainEncoder(_videoExtract1, "Connect: VideoExtract1->VideoSenderMain")) return false;
  _graphManager->addFilter(_videoRender);
  if (!connectLocalView(_drawFrame1, 1, "DrawFrame1")) return false;
  _graphManager->addFilter(_pointerReceiver1);
  if (!_graphManager->connectFilterDirect(_pointerReceiver1, 0, _videoExtract1, 1))
    return recordFailure(Unexpected, "Connect: PointerReceiver1->VideoExtract1");
  return connectPointerSender();
}

bool Orrin::buildBulgelensGraph() {
  if (!videoIndexesInRange(true) || !buildSourceChain(flat::FocusDisplayBulgelens)) return false;
  if (!connectMainEncoder(_videoTee, "Connect: VideoInfPinTee->VideoSenderMain")) return false;
  _graphManager->addFilter(_videoRender);
  if (!connectLocalView(_drawFrame2, 1, "DrawFrame2")) return false;
  return connectPointerSender();
}

bool Orrin::buildImageCompoundGraph() {
  if (!videoIndexesInRange(true) || !buildSourceChain(flat::FocusDisplayImageCompound)) return false;
  vzFilter* main = entry(_videoEncodersMain, _videoEncoder);
  vzFilter* sub = entry(_videoEncodersSub, _videoEncoder);
  _graphManager->addFilter(_reshaperSub);
  if (!_graphManager->connectFilterDirect(_videoTee, 0, _reshaperSub, 0))
    return recordFailure(Unexpected, "Connect: VideoInfPinTee->ReshaperformSub");
  _graphManager->addFilter(_videoExtract2);
  if (!_graphManager->connectFilterDirect(_videoTee, 1, _videoExtract2, 0))
    return recordFailure(Unexpected, "Connect: VideoInfPinTee->VideoExtract2");
  _graphManager->addFilter(_videoRender);
  if (!connectLocalView(_drawFrame3, 2, "DrawFrame3")) return false;
  if (main && sub) {
    _graphManager->addFilter(main);
    _graphManager->addFilter(sub);
    _graphManager->addFilter(_videoSenderMain);
    _graphManager->addFilter(_videoSenderSub);
    if (!_graphManager->connectFilterDirect(_reshaperSub, 0, main, 0)) return refuseVideoEncoder("Video Main");
    if (!_graphManager->connectFilterDirect(main, 0, _videoSenderMain, 0))
      return recordFailure(Unexpected, "Connect: [VideoEncoder]Main->VideoSenderMain");
    if (!_graphManager->connectFilterDirect(_videoExtract2, 0, sub, 0)) return refuseVideoEncoder("Video Context");
    if (!_graphManager->connectFilterDirect(sub, 0, _videoSenderSub, 0))
      return recordFailure(Unexpected, "Connect: [VideoEncoder]Sub->VideoSenderSub");
  } else {
    _graphManager->addFilter(_videoSenderMain);
    _graphManager->addFilter(_videoSenderSub);
    if (!_graphManager->connectFilterDirect(_reshaperSub, 0, _videoSenderMain, 0))
      return recordFailure(Unexpected, "Connect: ReshaperformSub->VideoSenderMain");
    if (!_graphManager->connectFilterDirect(_videoExtract2, 0, _videoSenderSub, 0))
      return recordFailure(Unexpected, "Connect: VideoExtract2->VideoSenderSub");
  }
  _graphManager->addFilter(_pointerReceiver1);
  if (!_graphManager->connectFilterDirect(_pointerReceiver1, 0, _videoExtract2, 1))
    return recordFailure(Unexpected, "Connect: PointerReceiver1->VideoExtract2");
  return connectPointerSender();
}

// The status announces audio once the audio sender is connected.
bool Orrin::buildAudioGraph() {
  if (_playVideoClip && buildClipAudioGraph()) {
    _status.audioOn = 1;
    return true;
  }
  if (!inRange(_audioSources, _audioSource)) return true;  // no audio path
  if (!inRange(_audioEncoders, _audioEncoder))
    return recordFailure(WrongEncoder, "Audio Encoder: index out of range");
  vzFilter* source = entry(_audioSources, _audioSource);
  vzFilter* encoder = entry(_audioEncoders, _audioEncoder);
  _graphManager->addFilter(source);
  if (_playSoundFile) {
    _graphManager->addFilter(_soundmerge);
    if (!_graphManager->connectFilterIndirect(source, 0, _soundmerge, 0)) return recordFailure(WrongCapture, "Audio");
    _graphManager->addFilter(_loudmeter);
    if (!_graphManager->connectFilterDirect(_soundmerge, 0, _loudmeter, 0))
      return recordFailure(Unexpected, "Connect: Soundmerge->Loudmeter");
    _graphManager->addFilter(_asyncReader);
    if (!_graphManager->connectFilterIndirect(_asyncReader, 0, _soundmerge, 1))
      return recordFailure(Unexpected, "Connect: AsyncReader->>Soundmerge");
  } else {
    _graphManager->addFilter(_loudmeter);
    if (!_graphManager->connectFilterIndirect(source, 0, _loudmeter, 0)) return recordFailure(WrongCapture, "Audio");
  }
  _graphManager->addFilter(_audioSender);
  if (encoder) {
    _graphManager->addFilter(encoder);
    if (!_graphManager->connectFilterIndirect(_loudmeter, 0, encoder, 0)) return recordFailure(WrongEncoder, "Audio");
    if (!_graphManager->connectFilterDirect(encoder, 0, _audioSender, 0))
      return recordFailure(Unexpected, "Connect: [AudioEncoder]->AudioSender");
  } else if (!_graphManager->connectFilterDirect(_loudmeter, 0, _audioSender, 0)) {
    return recordFailure(Unexpected, "Connect: Loudmeter->AudioSender");
  }
  _status.audioOn = 1;
  return true;
}

// The sound of a playing clip: the first free output of the splitter behind
// the file source whose whole chain connects. Records nothing.
bool Orrin::buildClipAudioGraph() {
  if (!_asyncReader) return false;
  const koObjectPtr<vzFilter> splitter = _asyncReader->getDownStreamFilter(0);
  if (!splitter) return false;
  vzFilter* encoder = entry(_audioEncoders, _audioEncoder);
  _graphManager->addFilter(encoder);
  _graphManager->addFilter(_loudmeter);
  _graphManager->addFilter(_audioSender);
  const unsigned pins = splitter->getNumOutputPins();
  for (unsigned i = 0; i < pins; ++i) {
    if (splitter->isOutputConnected(i)) continue;
    if (!_graphManager->connectFilterIndirect(splitter, i, _loudmeter, 0)) continue;
    const bool chained = encoder ? _graphManager->connectFilterDirect(_loudmeter, 0, encoder, 0) &&
                                       _graphManager->connectFilterDirect(encoder, 0, _audioSender, 0)
                                 : _graphManager->connectFilterDirect(_loudmeter, 0, _audioSender, 0);
    if (chained) return true;
  }
  _graphManager->removeFilter(_audioSender);
  _graphManager->removeFilter(encoder);
  return false;
}

bool Orrin::buildGraph() {
  bool result = true;
  _status.audioOn = 0;  // until an audio path connects
  _videoEncoderRefused = false;
  if (_directVideoModeOn && _dvInterleavedModeOn) {
    result = buildDVInterleavedGraph();
  } else if (_directVideoModeOn) {
    const bool video = buildDirectVideoGraph();
    result = buildAudioGraph() && video;
  } else {
    bool video = true;
    switch (_focusDisplay) {
      case flat::FocusDisplayNone: video = buildNoneGraph(); break;
      case flat::FocusDisplayPartialZoom: video = buildPartialZoomGraph(); break;
      case flat::FocusDisplayBulgelens: video = buildBulgelensGraph(); break;
      case flat::FocusDisplayImageCompound: video = buildImageCompoundGraph(); break;
      default: break;  // the setter refuses other values; audio only
    }
    result = buildAudioGraph() && video;
  }
  _graphManager->setVideoWindowOwner(_ownerWindow);
  _graphManager->setVideoWindowVisible(true);
  if (_ownerWindow) _graphManager->setVideoWindowStyle(kChildWindowStyle);
  _valid = result;
  return result;
}

bool Orrin::stopForChange() {
  if (_frozen) return true;
  if (!awaitGraph()) return false;
  changeGraphState(false);
  tearDownGraph();
  return true;
}

// Runs right after stopForChange, the lock held throughout: nobody else
// touched the graph in between. A stopping engine builds nothing more.
void Orrin::rebuildAfterChange() {
  if (!_frozen && !_stopping) buildAndRun();
}

// An encoder chosen (by any path: a setter, a settings file, a remote
// control) that does not take the picture, its codec not opening at the
// size, leaves the one before it sending: the failure stays counted for the
// remote control's error window, and the log names both.
void Orrin::buildAndRun() {
  bool built = buildGraph();
  if (!built && _videoEncoderRefused && _sendingVideoEncoder >= 0 && _sendingVideoEncoder != _videoEncoder &&
      inRange(_videoEncodersMain, _sendingVideoEncoder)) {
    const koString refused = getVideoEncoderFriendlyName(_videoEncoder);  // copies: one answer buffer
    const koString before = getVideoEncoderFriendlyName(_sendingVideoEncoder);
    koNotify::post(koNotify::Warn, "Video encoder %s does not take the picture (%s): back to %s", refused.c_str(),
                   _errorMessage.c_str(), before.c_str());
    _videoEncoder = _sendingVideoEncoder;
    tearDownGraph();
    built = buildGraph();
  }
  if (built) _sendingVideoEncoder = _videoEncoder;
  noteMainResolution();
  changeGraphState(built && _start);
  platform::releaseFreedMemory();
}

// Known only once the main format transformer is joined to its source (a
// size that keeps the source's): a graph that did not get so far, or a torn
// down one, leaves the record as it was. A size in no entry of the table goes
// as it is, beside the nearest entry's code for viewers that know only the table.
void Orrin::noteMainResolution() {
  if (_focusDisplay != flat::FocusDisplayImageCompound || !_reshaperMain) return;
  int width = 0, height = 0;
  _reshaperMain->getActualOutputVideoSize(width, height);
  if (width <= 0 || height <= 0) return;
  const int actual = _reshaperMain->getActualOutputVideoResolution();
  const bool inTable = actual != orrin::kVideoResolutionThrough;
  _status.imageCompoundMainVideoResolution = inTable ? actual : orrin::nearestResolution(width, height);
  _status.imageCompoundMainVideoWidth = inTable ? 0 : width;
  _status.imageCompoundMainVideoHeight = inTable ? 0 : height;
}

template <typename T>
bool Orrin::changeGraphSetting(T& field, T value) {
  if (field == value || !stopForChange()) return false;
  field = value;
  rebuildAfterChange();
  return true;
}

template bool Orrin::changeGraphSetting<int>(int&, int);
template bool Orrin::changeGraphSetting<bool>(bool&, bool);

// A remote caller's freeze ends by itself after the remote freeze limit:
// its thaw may be lost on the way. One of the engine's own (the settings
// file, under the lock throughout) is its caller's to end.
void Orrin::freeze(bool on) {
  auto guard = lock();
  if (on != _frozen && _graphManager && awaitGraph()) {
    if (on) {
      changeStatusSender([](HeraldaSender& s) { s.setTransmissionOn(false); });
      stopForChange();
      _frozen = true;
    } else {
      _frozen = false;
      rebuildAfterChange();
      changeStatusSender([](HeraldaSender& s) { s.setTransmissionOn(true); });
    }
  }
  _remoteFreeze.follow(on, _frozen);
}

bool Orrin::isFrozen() const {
  auto guard = lock();
  return _frozen;
}

void Orrin::endRemoteFreeze() {
  auto guard = lock();
  if (_stopping) return;
  _remoteFreeze.end([this] {
    freeze(false);
    return _frozen;
  });
}

void Orrin::graphEventProc(int kind, void* param1, void* param2, void* user) {
  static_cast<Orrin*>(user)->onGraphEvent(kind, param1, param2);
}

void Orrin::filtersAddedProc(const koObjectPtr<vzFilter>* filters, unsigned count, void* user) {
  static_cast<Orrin*>(user)->onFiltersAdded(filters, count);
}

// A played clip reached its end: back to the live source. Every renderer of
// the clip's graph reports its own completion; only the first, while the
// clip still plays, rebuilds.
void Orrin::onGraphEvent(int kind, void*, void*) {
  auto guard = lock();
  if (_stopping || kind != GraphStreamComplete || !_playVideoClip || !stopForChange()) return;
  _playVideoClip = false;
  rebuildAfterChange();
  computeVideoWindow();
}

// Every DV decoder an indirect connection inserts decodes at full size.
void Orrin::onFiltersAdded(const koObjectPtr<vzFilter>* filters, unsigned count) {
  for (unsigned i = 0; i < count; ++i) {
    IBaseFilter* filter = filters[i] ? filters[i]->getBaseFilter() : nullptr;
    if (!filter) continue;
    IIPDVDec* decoder = nullptr;
    if (SUCCEEDED(filter->QueryInterface(IID_IIPDVDec, reinterpret_cast<void**>(&decoder))) && decoder) {
      decoder->put_IPDisplay(kDvResolutionFull);
      decoder->Release();
    }
  }
}
