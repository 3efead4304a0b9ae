// The graph layouts: one per announced focus display, the DV layout and the
// audio layout, the rebuild procedure, the graph's state changes without
// the lock and the validity rule. Every function here runs with the engine
// lock held by its caller.
//
// A build is a fixed sequence of steps; the first that fails records its
// category and text and ends the build, leaving what was added in the graph
// until the next tear-down. "->" joins two pins directly, "->>" lets the
// graph insert filters between them. Each filter joins the graph just
// before its first connection.
#include <chrono>

#include "Pellam.h"
#include "freed_memory.h"
#include "pellam_filters.h"
#include "vzGraphManager.h"

using namespace pellam;

namespace {
constexpr long kChildWindowStyle = 0x46000000;  // WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN
// How long an entrant waits for another thread's graph state change; what
// tests look at waits longer (a first start on a loaded machine).
constexpr auto kGraphWait = std::chrono::seconds(2);
constexpr auto kGraphLook = std::chrono::seconds(10);
}  // namespace

bool Pellam::recordFailure(int category, const koString& text) {
  ++_error.count;
  _error.category = category;
  _error.text = text;
  return false;
}

bool Pellam::connect(const vzFilter* up, unsigned out, const vzFilter* down, unsigned in, int category,
                     const char* text) {
  return _graphManager->connectFilterDirect(up, out, down, in) || recordFailure(category, text);
}

bool Pellam::connectIndirect(const vzFilter* up, unsigned out, const vzFilter* down, unsigned in, int category,
                             const char* text) {
  return _graphManager->connectFilterIndirect(up, out, down, in) || recordFailure(category, text);
}

void Pellam::tearDownGraph() {
  _valid = true;
  _playable = true;
  _graphManager->setVideoWindowVisible(false);
  _graphManager->setVideoWindowOwner(0);
  _graphManager->removeAllFilters();
}

// A state change in progress is awaited: it answers how it ended.
bool Pellam::isGraphRunning() const {
  auto guard = _lock.hold();
  return _graphManager && _lock.awaitIdle(kGraphLook) &&
         _graphManager->getStatus() == vzGraphManager::StatusRunning;
}

bool Pellam::awaitGraph() { return _lock.awaitIdle(kGraphWait) || recordFailure(Unexpected, "Graph: busy"); }

// Every other use of the graph manager waits in awaitGraph while this runs,
// and shutdown until it ended; the caller waited there before.
void Pellam::changeGraphState(bool run) {
  vzGraphManager* graph = _graphManager.get();
  const std::function<void(bool)> hook = _graphStateHook;
  _lock.busyWithout([&] {
    run ? graph->start() : graph->stop();
    if (hook) hook(run);
  });
}

void Pellam::setGraphStateHook(std::function<void(bool run)> hook) {
  auto guard = _lock.hold();
  _graphStateHook = std::move(hook);
}

bool Pellam::stopGraph() {
  if (!awaitGraph()) return false;
  changeGraphState(false);
  tearDownGraph();
  return true;
}

void Pellam::rebuild() {
  if (_frozen || !stopGraph()) return;
  buildAndRun();
}

// A failed audio layout does not keep the picture from showing, nor a
// failed video layout the sound from playing: both stay counted and make
// the engine invalid. Right after stopGraph the lock was held throughout;
// otherwise the graph is awaited first. A stopping engine builds nothing.
void Pellam::buildAndRun() {
  if (_stopping || !awaitGraph()) return;
  buildGraph();
  changeGraphState(_playable && _start);
  platform::releaseFreedMemory();
}

// Every participant's pointer into the mixer, the mixer through the caption
// to the renderer, and the own pointer out.
bool Pellam::buildCommonTail() {
  for (unsigned i = 0; i < _pointerReceivers.getSize(); ++i) {
    vzInfluxFilter* receiver = _pointerReceivers[i];
    _graphManager->addFilter(receiver);
    if (!_graphManager->connectFilterDirect(receiver, 0, _pointerMixer, i + 1))
      return recordFailure(Unexpected, koString("Connect: PointerReceiver[") + koString(static_cast<int>(i)) +
                                           "]->PointerMixer");
  }
  _graphManager->addFilter(_drawCaption);
  if (!connect(_pointerMixer, 0, _drawCaption, 0, Unexpected, "Connect: PointerMixer->DrawCaption")) return false;
  _graphManager->addFilter(_videoRender);
  if (!connectIndirect(_drawCaption, 0, _videoRender, 0, WrongMediaType, "Connect: DrawCaption->>VideoRenderer"))
    return false;
  _graphManager->addFilter(_cursorpin);
  _graphManager->addFilter(_pointerSender);
  return connect(_cursorpin, 0, _pointerSender, 0, Unexpected, "Connect: Cursorpin->PointerSender");
}

bool Pellam::buildNoneGraph() {
  _graphManager->addFilter(_videoReceiverMain);
  _graphManager->addFilter(_pointerMixer);
  return connectIndirect(_videoReceiverMain, 0, _pointerMixer, 0, DecoderNotFound, "Video") && buildCommonTail();
}

bool Pellam::buildPartialZoomGraph() {
  _graphManager->addFilter(_videoReceiverMain);
  _graphManager->addFilter(_reshaper1);
  if (!connectIndirect(_videoReceiverMain, 0, _reshaper1, 0, DecoderNotFound, "Video")) return false;
  _graphManager->addFilter(_pointerMixer);
  return connect(_reshaper1, 0, _pointerMixer, 0, Unexpected, "Connect: Reshaperform1->PointerMixer") &&
         buildCommonTail();
}

bool Pellam::buildBulgelensGraph() {
  _graphManager->addFilter(_videoReceiverMain);
  _graphManager->addFilter(_bulgelens);
  if (!connectIndirect(_videoReceiverMain, 0, _bulgelens, 0, DecoderNotFound, "Video")) return false;
  _graphManager->addFilter(_pointerFocusReceiver);
  if (!connect(_pointerFocusReceiver, 0, _bulgelens, 1, Unexpected, "Connect: PointerFocusReceiver->Bulgelens"))
    return false;
  _graphManager->addFilter(_pointerMixer);
  return connect(_bulgelens, 0, _pointerMixer, 0, Unexpected, "Connect: Bulgelens->PointerMixer") &&
         buildCommonTail();
}

bool Pellam::buildImageCompoundGraph() {
  _graphManager->addFilter(_videoReceiverMain);
  _graphManager->addFilter(_reshaper2);
  if (!connectIndirect(_videoReceiverMain, 0, _reshaper2, 0, DecoderNotFound, "Video Main")) return false;
  _graphManager->addFilter(_videoReceiverSub);
  _graphManager->addFilter(_layerblend);
  if (!connectIndirect(_videoReceiverSub, 0, _layerblend, 1, DecoderNotFound, "Video Context")) return false;
  if (!connect(_reshaper2, 0, _layerblend, 0, Unexpected, "Connect: Reshaperform2->Layerblend")) return false;
  _graphManager->addFilter(_pointerFocusReceiver);
  if (!connect(_pointerFocusReceiver, 0, _layerblend, 2, Unexpected, "Connect: PointerFocusReceiver->Layerblend"))
    return false;
  _graphManager->addFilter(_pointerMixer);
  return connect(_layerblend, 0, _pointerMixer, 0, Unexpected, "Connect: Layerblend->PointerMixer") &&
         buildCommonTail();
}

bool Pellam::buildDVGraph() {
  _graphManager->addFilter(_videoReceiverMain);
  _graphManager->addFilter(_dvSplitter);
  _graphManager->addFilter(_pointerMixer);
  if (!connect(_videoReceiverMain, 0, _dvSplitter, 0, Unexpected, "Connect: VideoReceiverMain->DVSplitter"))
    return false;
  // The graph inserts the DV decoder (onFiltersAdded sets its resolution).
  if (!connectIndirect(_dvSplitter, 0, _pointerMixer, 0, DecoderNotFound, "DV VideoDecoder")) return false;
  if (!buildCommonTail()) return false;
  if (!_audioRender) return true;
  _graphManager->addFilter(_audioRender);
  return connectIndirect(_dvSplitter, 1, _audioRender, 0, Unexpected, "Connect: DVSplitter->>AudioRender");
}

// Nothing to build without a renderer, or while the sender announces no audio.
bool Pellam::buildAudioGraph() {
  if (!_audioRender || !_senderAudioOn) return true;
  _graphManager->addFilter(_audioReceiver);
  _graphManager->addFilter(_loudmeter);
  if (!connectIndirect(_audioReceiver, 0, _loudmeter, 0, DecoderNotFound, "Audio")) return false;
  _graphManager->addFilter(_audioRender);
  return connect(_loudmeter, 0, _audioRender, 0, Unexpected, "Connect: Loudmeter->AudioRender");
}

bool Pellam::buildGraph() {
  bool built = true;
  bool playable = true;
  if (_directVideoModeOn && _dvInterleavedModeOn) {
    built = playable = buildDVGraph();
  } else {
    bool video = true;
    if (_directVideoModeOn) {
      video = buildNoneGraph();
    } else {
      switch (_focusDisplay) {
        case flat::FocusDisplayNone:
          video = buildNoneGraph();
          break;
        case flat::FocusDisplayPartialZoom:
          video = buildPartialZoomGraph();
          break;
        case flat::FocusDisplayBulgelens:
          video = buildBulgelensGraph();
          break;
        case flat::FocusDisplayImageCompound:
          video = buildImageCompoundGraph();
          break;
        default:
          break;  // the status checks keep other values out
      }
    }
    // The audio layout is built even when the video layout failed.
    const bool audio = buildAudioGraph();
    built = video && audio;
    playable = video || audio;
  }
  _graphManager->setVideoWindowOwner(_owner);
  _graphManager->setVideoWindowVisible(true);
  if (_owner != 0) _graphManager->setVideoWindowStyle(kChildWindowStyle);
  ++_builds;
  // A receiver that hears no sender never reports itself invalid.
  _valid = !senderPresent(now(), _lastStatusTime, _options.statusLifetimeMs) || built;
  _playable = _valid || playable;
  return _valid;
}
