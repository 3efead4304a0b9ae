// The engine's filters: the five device and codec lists, the 25 named
// filters with their defaults, the missing-filter report, and the caption
// carried as user data of the main video.
#include <cstdlib>
#include <future>
#include <string>
#include <vector>

#include "Orrin.h"
#include "audio_renderer_choice.h"
#include "engine_start.h"
#include "koFile.h"
#include "orrin_rules.h"
#include "orrin_filters.h"
#include "vzFilterEnumerator.h"
#include "wire_protocol.h"

namespace {

// Every sender and both pointer receivers are set to this one group; they differ only by port.
constexpr const char* kGroup = "234.5.6.7";
// The starting rate and packet size of each sender until the channel settings are changed.
constexpr unsigned kDefaultRate = 1048576;
constexpr unsigned kDefaultPacketSize = 1024;
constexpr int kPointerMediaType = 2;
constexpr int kResolutionThrough = 16;
constexpr int kResolutionSQCIF = 0;
constexpr int kResolutionQCIF = 1;
constexpr int kResolution320x240 = 4;
constexpr int kColourRGB24 = 3;
constexpr int kStillPictureFit = 3;

// Appends every device or codec of a category.
void enumerate(vzFilterEnumerator::CategoryEnum category, Orrin::FilterList& list) {
  koObjectPtr<vzFilterEnumerator> enumerator(new vzFilterEnumerator(category));
  koObjectPtr<vzFilter> filter;
  while (enumerator->nextFilter(filter)) list.append(filter);
}

// Compares the exact class, so a subclass of the given type does not match; a null filter gives
// false.
bool isExactly(const vzFilter* filter, const std::type_info& type) {
  return filter && filter->getClassType() == type;
}

// A time to live of 1 keeps the multicast datagrams on the local link, and each message is sent
// once.
void configureSender(vzOutfluxFilter& sender, unsigned short port) {
  sender.setAddress(kGroup);
  sender.setPort(port);
  sender.setTimeToLive(1);
  sender.setMaximumTransmissionRate(kDefaultRate);
  sender.setTransmissionCount(1);
  sender.setMaximumPacketSize(kDefaultPacketSize);
}

// The port matches the pointer sender's, and the receive media type is set here with the
// connect-time one turned off.
void configurePointerReceiver(vzInfluxFilter& receiver) {
  receiver.setAddress(kGroup);
  receiver.setPort(engines::PointerFocusPort);
  receiver.setTimeToLive(1);
  receiver.setEnableConnectReceiveMediaType(false);
  receiver.setMediaType(kPointerMediaType);
}

// A pointer receiver waits for its group when it is made and again when it
// moves to the pointer port: each is made and set up on a thread of its own
// while the other filters are made.
std::future<koObjectPtr<vzInfluxFilter>> makePointerReceiver(const char* name) {
  // The lambda keeps only the name pointer, so `name` must outlive the task; both callers pass
  // string literals.
  return std::async(std::launch::async, [name] {
    koObjectPtr<vzInfluxFilter> receiver(new vzInfluxFilter(name));
    configurePointerReceiver(*receiver);
    return receiver;
  });
}

void configureFrame(vzDrawFrameFilter& frame, unsigned char r, unsigned char g, unsigned char b, unsigned width,
                    unsigned height) {
  frame.setThickness(2);
  frame.setColor(r, g, b);
  frame.setSize(width, height);
  frame.setFrameType(0);
}

}  // namespace

// Returns false only when a required filter is missing. The two receiver threads start first so
// that their waits overlap the enumeration and construction below.
bool Orrin::createFilters() {
  auto pointerReceiver1 = makePointerReceiver("PointerReceiver1");
  auto pointerReceiver2 = makePointerReceiver("PointerReceiver2");
  enumerate(vzFilterEnumerator::VideoInputDeviceCategory, _videoSources);
  enumerate(vzFilterEnumerator::AudioInputDeviceCategory, _audioSources);
  // Each encoder list starts with a null entry ahead of the enumerated codecs, so the first codec
  // sits at index 1.
  _videoEncodersMain.append(nullptr);
  enumerate(vzFilterEnumerator::VideoCompressorCategory, _videoEncodersMain);
  _videoEncodersSub.append(nullptr);
  enumerate(vzFilterEnumerator::VideoCompressorCategory, _videoEncodersSub);
  _audioEncoders.append(nullptr);
  enumerate(vzFilterEnumerator::AudioCompressorCategory, _audioEncoders);

  _videoRender = new vzVideoRenderFilter("VideoRender");
  // This may be null, and it is checked before the report.
  _audioRender = engines::findAudioRenderer();
  _videoSenderMain = new vzOutfluxFilter("VideoSender(Main)");
  _videoSenderSub = new vzOutfluxFilter("VideoSender(Sub)");
  _audioSender = new vzOutfluxFilter("AudioSender");
  _pointerSender = new vzOutfluxFilter("PointerSender");
  _reshaperMain = new vzReshaperFilter("Reshaperform(Main)");
  _reshaperSub = new vzReshaperFilter("Reshaperform(Sub)");
  _videoExtract1 = new vzVideoExtractFilter("VideoExtract1");
  _videoExtract2 = new vzVideoExtractFilter("VideoExtract2");
  _cursorpin = new vzCursorpinFilter("Cursorpin");
  _drawFrame1 = new vzDrawFrameFilter("DrawFrame1");
  _drawFrame2 = new vzDrawFrameFilter("DrawFrame2");
  _drawFrame3 = new vzDrawFrameFilter("DrawFrame3");
  _stillPicture = new vzStillPictureFilter("StillPictureFilter");
  _digitalClock = new vzDigitalClockFilter("DigitalClockFilter");
  _dvSplitter = new vzDVSplitterFilter("DVSplitter");
  _loudmeter = new vzLoudmeterFilter("Loudmeter");
  _soundmerge = new vzSoundmergeFilter("Soundmerge");
  _asyncReader = new vzAsyncReaderFilter("AsyncReader");
  _smartTee = new vzSmartTeeFilter("SmartTee");
  _videoTee = new vzInfPinTeeFilter("VideoInfinitePinTee");
  _audioTee = new vzInfPinTeeFilter("AudioInfinitePinTee");

  // get() blocks until each receiver thread has finished, so both receivers are set up before any
  // validity check below.
  _pointerReceiver1 = pointerReceiver1.get();
  _pointerReceiver2 = pointerReceiver2.get();

  // These are appended after the devices and only when valid, so a machine with no capture device
  // still has video sources, and the list's size decides the first report line.
  if (_stillPicture->isValid()) _videoSources.append(_stillPicture.get());
  if (_digitalClock->isValid()) _videoSources.append(_digitalClock.get());

  // What is missing, in the report's order; an optional holder is emptied.
  koString text("The following DirectShow Filter was not found.\n\n");
  // Any missing filter marked required sets this; an optional one only adds its line to the text.
  bool stop = false;
  auto missing = [&](bool isMissing, const char* line, bool required) {
    if (!isMissing) return;
    text += line;
    stop = stop || required;
  };
  missing(_videoSources.getSize() == 0, "・Video Source (AnalogCapture, StillPicture etc..)\n", true);
  missing(_audioSources.getSize() == 0, "・Audio Source (SoundDevice etc..)\n", false);
  missing(!_videoRender->isValid(), "・Video Renderer\n", true);
  // An invalid optional filter is released here, so later code tests it for null instead of
  // calling isValid.
  if (_audioRender && !_audioRender->isValid()) _audioRender = nullptr;
  missing(!_audioRender, "・Audio Renderer\n", false);
  missing(!_videoSenderMain->isValid() || !_videoSenderSub->isValid() || !_audioSender->isValid() ||
              !_pointerSender->isValid(),
          "・Multicast Sender\n", true);
  missing(!_pointerReceiver1->isValid() || !_pointerReceiver2->isValid(), "・Multicast Receiver\n", true);
  missing(!_reshaperMain->isValid() || !_reshaperSub->isValid(), "・Format Transform\n", true);
  missing(!_videoExtract1->isValid() || !_videoExtract2->isValid(), "・Image Extract\n", true);
  missing(!_cursorpin->isValid(), "・Pointer Position\n", true);
  missing(!_drawFrame1->isValid() || !_drawFrame2->isValid() || !_drawFrame3->isValid(), "・Draw Frame\n", true);
  if (!_dvSplitter->isValid()) _dvSplitter = nullptr;
  missing(!_dvSplitter, "・DV-Splitter\n", false);
  missing(!_loudmeter->isValid(), "・Volume Indicator\n", true);
  missing(!_soundmerge->isValid(), "・Audio Mixer\n", true);
  if (!_asyncReader->isValid()) _asyncReader = nullptr;
  missing(!_asyncReader, "・Async Reader\n", false);
  missing(!_smartTee->isValid(), "・Smart Tee\n", true);
  missing(!_videoTee->isValid() || !_audioTee->isValid(), "・Infinite Pin Tee\n", true);
  // The message appears only when something required is missing; when only optional filters are
  // missing, their lines are built but never shown.
  if (stop) showMessage(engines::missingFiltersMessage(text).c_str());

  // Only filters that are exactly vzCaptureFilter and have at least one output pin get these
  // allocator settings; other audio sources keep their own.
  for (unsigned i = 0; i < _audioSources.getSize(); ++i) {
    vzFilter* source = _audioSources[i];
    if (isExactly(source, vzCaptureFilter::getStaticClassType()) && source->getNumOutputPins() > 0)
      static_cast<vzCaptureFilter*>(source)->setAllocatorProperties(0, 6, 5821, 4, 0);
  }
  // The filters stay made even on false, and releaseFilters drops them.
  return !stop;
}

// Needs createFilters to have run, since each filter is dereferenced unchecked; it touches none of
// the optional filters that may be null.
void Orrin::configureFilters() {
  configureSender(*_videoSenderMain, engines::MainVideoPort);
  const unsigned char none = 0;
  // The main video carries one zero byte of user data until writeCaptionUserData replaces it.
  _videoSenderMain->setUserData(&none, 1);
  configureSender(*_videoSenderSub, engines::SubVideoPort);
  configureSender(*_audioSender, engines::AudioPort);
  configureSender(*_pointerSender, engines::PointerFocusPort);
  _reshaperMain->setOutputVideoResolution(kResolutionThrough);
  _reshaperMain->setInputVideoColor(kColourRGB24);
  _reshaperSub->setOutputVideoResolution(kResolutionSQCIF);
  _reshaperSub->setInputVideoColor(kColourRGB24);
  _videoExtract1->setOutputVideoResolution(kResolutionQCIF);
  _videoExtract2->setOutputVideoResolution(kResolutionQCIF);
  _cursorpin->setOutputMinimumPeriod(50);
  _stillPicture->setFilename(koFile::findProgramFile("stillpicture.bmp"));
  _stillPicture->setOutputVideoResolution(kResolution320x240);
  _stillPicture->setOutputMode(kStillPictureFit);
  _digitalClock->setHeaderString("Kestova");
  _digitalClock->setFooterString("Varzelソフトウェア");
  // Red and blue frames at 176 x 144 and a green one at 160 x 120, all with thickness 2.
  configureFrame(*_drawFrame1, 255, 0, 0, 176, 144);
  configureFrame(*_drawFrame2, 0, 255, 0, 160, 120);
  configureFrame(*_drawFrame3, 0, 0, 255, 176, 144);
}

// Drops the engine's references to every filter and empties all five lists; after this,
// writeCaptionUserData does nothing.
void Orrin::releaseFilters() {
  _videoSources.removeAll();
  _audioSources.removeAll();
  _videoEncodersMain.removeAll();
  _videoEncodersSub.removeAll();
  _audioEncoders.removeAll();
  _videoRender = nullptr;
  _audioRender = nullptr;
  _videoSenderMain = nullptr;
  _videoSenderSub = nullptr;
  _audioSender = nullptr;
  _pointerSender = nullptr;
  _pointerReceiver1 = nullptr;
  _pointerReceiver2 = nullptr;
  _reshaperMain = nullptr;
  _reshaperSub = nullptr;
  _videoExtract1 = nullptr;
  _videoExtract2 = nullptr;
  _cursorpin = nullptr;
  _drawFrame1 = nullptr;
  _drawFrame2 = nullptr;
  _drawFrame3 = nullptr;
  _stillPicture = nullptr;
  _digitalClock = nullptr;
  _dvSplitter = nullptr;
  _loudmeter = nullptr;
  _soundmerge = nullptr;
  _asyncReader = nullptr;
  _smartTee = nullptr;
  _videoTee = nullptr;
  _audioTee = nullptr;
}

// Callers hold the lock. A null main sender leaves nothing to write, and the block is built from
// both the switch and the text.
void Orrin::writeCaptionUserData() {
  if (!_videoSenderMain) return;
  const orrin::CaptionUserData block = orrin::captionUserData(_captionOn, _caption);
  _videoSenderMain->setUserData(block.data(), static_cast<unsigned>(block.size()));
}

// The block is rewritten even when captions are switched off, so the sender's user data follows
// the switch.
void Orrin::setCaptionOn(bool value) {
  auto guard = lock();
  _captionOn = value;
  writeCaptionUserData();
}

bool Orrin::getCaptionOn() const {
  auto guard = lock();
  return _captionOn;
}

// A caption that takesCaption rejects is ignored, and the previous caption and user data stay as
// they were.
void Orrin::setCaption(const koString& caption) {
  auto guard = lock();
  if (!orrin::takesCaption(caption)) return;
  _caption = caption;
  writeCaptionUserData();
}
