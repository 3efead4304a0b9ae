// The filter set: created once at start, configured with fixed defaults and
// kept for the engine's life; only the pointer receivers are made again
// (pellam_pointers.cpp).
#include "Pellam.h"
#include "audio_renderer_choice.h"
#include "engine_start.h"
#include "koFile.h"
#include "pellam_filters.h"

using namespace pellam;

namespace {

// Builds the engine's filter set and looks filters up by name. createFilters makes every filter,
// checks each one and reports all missing required ones in a single message. configureFilters must
// follow a successful createFilters: it dereferences every filter except the audio renderer and DV
// splitter, the two that may be null. It gives the receivers and the pointer sender the starting
// group and their ports, and adds the bitmap pointer shapes. releaseFilters drops every reference,
// pointer receivers included.
constexpr int kPointerMediaType = 2;  // MediaTypePreset: the pointer stream
// Put in front of each missing filter's line in the message.
constexpr const char* kBullet = "\xE3\x83\xBB";

// The pointer bitmaps beside the program, added after the six drawn
// shapes as shapes 6 to 11, with their hot spots.
const struct {
  const char* file;
  int x, y;
} kPointerBitmaps[] = {{"pencil.bmp", 0, 32}, {"fountainpen.bmp", 5, 32}, {"brush.bmp", 0, 29},
                       {"paa.bmp", -16, 0},   {"tyoki.bmp", -16, 0},      {"guu.bmp", -16, 0}};

}  // namespace

bool Pellam::createFilters() {
  _videoRender = new vzVideoRenderFilter("VideoRender");
  _audioRender = engines::findAudioRenderer();
  _videoReceiverMain = new vzInfluxFilter("VideoReceiver(Main)");
  _videoReceiverSub = new vzInfluxFilter("VideoReceiver(Sub)");
  _audioReceiver = new vzInfluxFilter("AudioReceiver");
  _pointerFocusReceiver = new vzInfluxFilter("PointerFocusReceiver");
  _pointerSender = new vzOutfluxFilter("PointerSender");
  _reshaper1 = new vzReshaperFilter("Reshaper1");
  _reshaper2 = new vzReshaperFilter("Reshaper2");
  _layerblend = new vzLayerblendFilter("Layerblend");
  _bulgelens = new vzBulgelensFilter("Bulgelens");
  _pointerMixer = new vzPointerMixerFilter("PointerMixer");
  _cursorpin = new vzCursorpinFilter("Cursorpin");
  _dvSplitter = new vzDVSplitterFilter("DVSplitter");
  _loudmeter = new vzLoudmeterFilter("Loudmeter");
  _drawCaption = new vzDrawCaptionFilter("DrawCaption");

  koString missing;
  bool fatal = false;
  // Every check runs, so the message lists all failed filters at once, optional ones included;
  // fatal becomes true only when a required filter fails.
  const auto check = [&](bool valid, const char* line, bool required) {
    if (valid) return;
    missing += kBullet;
    missing += line;
    missing += "\n";
    fatal = fatal || required;
  };
  check(_videoRender->isValid(), "Video Renderer", true);
  // findAudioRenderer may give no renderer; a missing renderer is listed but is not fatal.
  check(_audioRender && _audioRender->isValid(), "Audio Renderer", false);
  check(_videoReceiverMain->isValid() && _videoReceiverSub->isValid() && _audioReceiver->isValid() &&
            _pointerFocusReceiver->isValid(),
        "Multicast Receiver", true);
  check(_pointerSender->isValid(), "Multicast Sender", true);
  check(_reshaper1->isValid() && _reshaper2->isValid(), "Format Transform", true);
  check(_layerblend->isValid(), "Image Compound", true);
  check(_bulgelens->isValid(), "Non-Linear Zoom", true);
  check(_pointerMixer->isValid(), "Pointer Mixer", true);
  check(_cursorpin->isValid(), "Pointer Position", true);
  check(_dvSplitter->isValid(), "DV-Splitter", false);
  check(_loudmeter->isValid(), "Volume Indicator", true);
  check(_drawCaption->isValid(), "Draw Caption", true);

  // Optional filters that failed are set to null, so later code tells whether they exist by
  // testing the pointer.
  if (_audioRender && !_audioRender->isValid()) _audioRender = nullptr;
  if (!_dvSplitter->isValid()) _dvSplitter = nullptr;
  // The message appears only when a required filter is missing; failures of optional filters alone
  // show nothing and still return true.
  if (fatal) showMessage(engines::missingFiltersMessage(koString("The following DirectShow Filter was not found.\n\n") + missing));
  return !fatal;
}

void Pellam::configureFilters() {
  const struct {
    vzInfluxFilter* receiver;
    unsigned short port;
  } kReceivers[] = {{_videoReceiverMain, engines::MainVideoPort},
                    {_videoReceiverSub, engines::SubVideoPort},
                    {_audioReceiver, engines::AudioPort},
                    {_pointerFocusReceiver, engines::PointerFocusPort}};
  // Each of the four receivers gets the starting group, time to live 1 and its own port. Only the
  // pointer focus receiver does not connect by the received media type; it is given a fixed
  // pointer media type below instead.
  for (const auto& r : kReceivers) {
    r.receiver->setAddress(_options.group);
    r.receiver->setTimeToLive(1);
    r.receiver->setPort(r.port);
    r.receiver->setEnableConnectReceiveMediaType(r.receiver != _pointerFocusReceiver);
  }
  _pointerFocusReceiver->setMediaType(kPointerMediaType);

  _pointerSender->setAddress(_options.group);
  _pointerSender->setPort(UnmediatedPointerPort);
  _pointerSender->setTimeToLive(1);
  _pointerSender->setMaximumTransmissionRate(1048576);
  _pointerSender->setTransmissionCount(1);
  _pointerSender->setMaximumPacketSize(1024);

  for (vzReshaperFilter* reshaper : {_reshaper1.get(), _reshaper2.get()}) {
    reshaper->setOutputVideoResolution(0);
    reshaper->setInputVideoColor(3);  // RGB24
  }
  _layerblend->setFrameRate(25);

  // The bitmaps are numbered after the shapes already there. If getNumPointerShape returns 6, the
  // pencil becomes shape 6 and the last bitmap shape 11, and each hot spot is set by that same
  // index.
  const unsigned firstAdded = _pointerMixer->getNumPointerShape();
  for (unsigned i = 0; i < std::size(kPointerBitmaps); ++i) {
    _pointerMixer->addPointerShape(koFile::findProgramFile(kPointerBitmaps[i].file));
    _pointerMixer->setPointerShapeOrigin(firstAdded + i, kPointerBitmaps[i].x, kPointerBitmaps[i].y);
  }

  _cursorpin->setDrawLocusOn(false);
  _cursorpin->setShowPhraseOn(true);
  _cursorpin->setNumPhrases(kSlots);
  _cursorpin->setOutputMinimumPeriod(50);
  _cursorpin->setLocusWidth(1);
  _cursorpin->setLocusEdgingOn(true);

  _drawCaption->setFontSize(16);
}

void Pellam::releaseFilters() {
  _audioRender = nullptr;
  _videoRender = nullptr;
  _videoReceiverMain = nullptr;
  _videoReceiverSub = nullptr;
  _audioReceiver = nullptr;
  _pointerFocusReceiver = nullptr;
  // Pointer receivers are held in an array and may be made again elsewhere, so they are emptied
  // here rather than reset one by one.
  _pointerReceivers.removeAll();
  _pointerSender = nullptr;
  _reshaper1 = nullptr;
  _reshaper2 = nullptr;
  _layerblend = nullptr;
  _bulgelens = nullptr;
  _pointerMixer = nullptr;
  _cursorpin = nullptr;
  _dvSplitter = nullptr;
  _loudmeter = nullptr;
  _drawCaption = nullptr;
}

// Takes the engine lock, so it can be called from any thread. Pointer receivers are searched
// first, by the name each one carries.
vzFilter* Pellam::filter(const char* name) const {
  auto guard = _lock.hold();
  const koString wanted(name);
  for (unsigned i = 0; i < _pointerReceivers.getSize(); ++i)
    if (_pointerReceivers[i]->getName() == wanted) return _pointerReceivers[i].get();
  // The audio renderer comes from findAudioRenderer rather than being named here, so it is matched
  // by this fixed name; the result is null when the engine has none.
  if (wanted == "AudioRender") return _audioRender.get();
  vzFilter* const named[] = {_videoRender.get(),  _videoReceiverMain.get(), _videoReceiverSub.get(),
                             _audioReceiver.get(), _pointerFocusReceiver.get(), _pointerSender.get(),
                             _reshaper1.get(),     _reshaper2.get(),        _layerblend.get(),
                             _bulgelens.get(),     _pointerMixer.get(),     _cursorpin.get(),
                             _dvSplitter.get(),    _loudmeter.get(),        _drawCaption.get()};
  // Null entries, such as a DV splitter that failed or filters already released, are skipped; an
  // unknown name gives null.
  for (vzFilter* f : named)
    if (f && f->getName() == wanted) return f;
  return nullptr;
}
